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

bool MapperWindowInThroughHook() { return MapperWindowInHook ? MapperWindowInHook() : false; }
