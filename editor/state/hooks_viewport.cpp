// The view's hook slots, empty until the program installs them.
#include "editor/state/hooks_viewport.h"

#include "mesh/object/object3d.h"  // Required for: CObject3D::Calculate
#include "scene/qel.h"             // Required for: Scene

ViewStepFunction DrawGridHook = nullptr;
ViewObjectFunction AltDOFrameHook = nullptr;
ViewQueryFunction MapperWindowInHook = nullptr;

void DrawGridThroughHook() {
  if (DrawGridHook) DrawGridHook();
}

int AltDOFrameThroughHook(int n) {
  if (AltDOFrameHook) return AltDOFrameHook(n);
  if (n < 0 || n >= Scene.nbWorld || n >= SCENE_OBJECTS || !Scene.World[n]) return 0;
  Scene.World[n]->Calculate();
  return 0;
}

ObjectRegionDrawFunction DrawObjectsFromVoidLassoHook = nullptr;
ObjectRegionDrawFunction DrawSelectedObjectQuadHook = nullptr;
ObjectRegionSelectFunction SelectObjectsFromVoidLassoHook = nullptr;
ObjectRegionSelectFunction SelectObjectsFromVoidHook = nullptr;

void DrawObjectsFromVoidLassoThroughHook(int a, int b, int x, int y) {
  if (DrawObjectsFromVoidLassoHook) DrawObjectsFromVoidLassoHook(a, b, x, y);
}

void DrawSelectedObjectQuadThroughHook(int x1, int y1, int x2, int y2) {
  if (DrawSelectedObjectQuadHook) DrawSelectedObjectQuadHook(x1, y1, x2, y2);
}

bool SelectObjectsFromVoidLassoThroughHook(int a, int b, int x, int y) {
  return SelectObjectsFromVoidLassoHook ? SelectObjectsFromVoidLassoHook(a, b, x, y) : false;
}

bool SelectObjectsFromVoidThroughHook(int x1, int y1, int x2, int y2) {
  return SelectObjectsFromVoidHook ? SelectObjectsFromVoidHook(x1, y1, x2, y2) : false;
}

bool MapperWindowInThroughHook() { return MapperWindowInHook ? MapperWindowInHook() : false; }

ViewStepFunction OrbitCameraHook = nullptr;

void OrbitCameraThroughHook() {
  if (OrbitCameraHook) OrbitCameraHook();
}
