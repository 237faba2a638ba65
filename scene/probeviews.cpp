// The view that probes save and restore, one off-screen view drawn from a point,
// reflections into texture slots and shots of one mesh.
#include "foundation/globals.h"
#include "render/api.h"
#include "scene/probes.h"
#include "scene/qel.h"
#include "scene/renderscene.h"
#include "scene/scenehooks.h"

namespace {

C3DAPIBASE* ProbeApi() { return ActualScene ? ActualScene->Renderer : nullptr; }

}  // namespace

ProbeSavedView ProbeSaveView() {
  ProbeSavedView s;
  s.roll = ROLL;
  s.camera = Camera;
  s.target = Target;
  C3DAPIBASE* api = ProbeApi();
  if (!api) return s;
  s.view = api->view;
  s.surface = api->getState(74);
  if (s.surface == RENDER_UNSET) s.surface = RENDER_TARGET_WINDOW;
  s.focal = api->focal;
  s.projSize[0] = api->projSize[0];
  s.projSize[1] = api->projSize[1];
  s.displayScale = api->displayScale;
  api->displayScale = 1.0f;
  return s;
}

void ProbeRestoreView(const ProbeSavedView& s) {
  ROLL = s.roll;
  Camera = s.camera;
  Target = s.target;
  C3DAPIBASE* api = ProbeApi();
  if (!api) return;
  api->displayScale = s.displayScale;
  api->focal = s.focal;
  // The way back to the surface sizes its projection from these.
  api->projSize[0] = s.projSize[0];
  api->projSize[1] = s.projSize[1];
  ActualScene->BackToDrawingSurface(s.surface);
  api->LoadViewMatrix(s.view);
}

void ProbeRenderView(int surface, int w, int h, float focal, const CVector& eye, const CVector& dir,
                     void* function) {
  C3DAPIBASE* api = ProbeApi();
  if (!api) return;
  api->SetParams(9, surface);
  api->SetParams(8, 37);
  api->SetViewport(0, 0, w, h);
  api->SetParams(1, 1);
  api->SetParams(6, 0);
  api->ClearVideoAndZBuffer();
  api->SetViewport(0, 0, w, h);
  api->focal = focal;
  api->projSize[0] = w;
  api->projSize[1] = h;
  api->SetProjection(w, h);
  Camera = eye;
  Target = eye + dir;
  ActualScene->SetCamera(Camera, Target);
  ROLL = 0;
  MVIEW.Id();
  MVIEW.View(Camera, Target - Camera, 0);
  api->LoadViewMatrix(MVIEW);
  if (function)
    SceneRunFunction(function);
  else
    RenderScene(true);
}

// Placeholders until the stage lands.
ProbeTextureFunction CreateNewTextureProbeHook = nullptr;
int CreateNewTextureProbe(int, const CVector&, void*) { return -1; }
int CreateNewTextureReflection(int, const CVector&, const CVector&, void*, int) { return -1; }
void CreateNewTextureFromObjectSingle(CObject3D*, IMAGE_DATAS*, const CVector&, const CVector&, int, int) {}
void DrawSingleObject(CObject3D*, int, float) {}
void BoxCalcC(CObject3D*, CVector&, CVector&) {}
int ProbeOrientationFace(const char*) { return 0; }
void ProbeParams(const CVector&, CMatrix*, int, int*, int*, int*, int*, CVector*, CVector*) {}
CVertexBuffer* vbshot1 = nullptr;
CVertexBuffer* vbshot = nullptr;
