// The editor camera: the camera rules that place the eye and the look-at point,
// the view matrix, the catch-up step and one stereo eye.
#include "editor/viewport/camera.h"

#include "editor/state/extra_drawing.h"  // Required for: TAG_CAMERA, TAG_ATTACH_*, zobie, ZOBIOS, TMP_*, FRONT, BACK
#include "editor/state/extra_vframe.h"   // Required for: AnimationStepHook, TAG_VARIABLE_VR, EYE_TYPE_VR
#include "editor/text/editinput.h"       // Required for: RENDERX, RENDERY
#include "editor/toolkit/toolkit.h"      // Required for: PROCESS_WINDOWING
#include "foundation/globals.h"          // Required for: ANIM, Camera, Target, MVIEW, ROLL
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "script/program.h"  // Required for: Fonction::floatExecute

#include <math.h>  // Required for: fabsf()

namespace {

int AddedCount() { return Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded; }

const CObject3D* AddedAt(int n) { return n >= 0 && n < AddedCount() ? Scene.Added[n] : nullptr; }

void PlacePoints(bool singleEye) {
  if (TAG_CAMERA == 666) {
    Camera = Scene.Camera;
    Target = Scene.Target;
    return;
  }
  if (const CObject3D* o = AddedAt(TAG_ATTACH_CAMERA)) Camera = o->Coo;
  if (singleEye)
    if (const CObject3D* o = AddedAt(Scene.Focus)) Target = o->Coo;
  if (TAG_ATTACH_TARGET >= 0) {
    if (const CObject3D* o = AddedAt(TAG_ATTACH_TARGET)) Target = o->Coo;
  } else if (TAG_ATTACH_TARGET < -1) {
    // Scripts store any clone number they are given.
    const long long clone = -2LL - TAG_ATTACH_TARGET;
    if (clone < SCENE_CLONES) {
      Target = Scene.Clones[clone].Position;
      Camera = Target + zobie;
    }
  }
  if (ZOBIOS) {
    Target = zobie2;
    Camera = Target + zobie;
  }
  if (TAG_CAMERA == 1) Camera = Target + zobie;
}

}  // namespace

void EditorCameraRules(bool singleEye) {
  PlacePoints(singleEye);
  TMP_Camera = Camera;
  TMP_Target = Target;
  // An eye on its target has no view direction: keep the last view.
  if ((Target - Camera).Norme() < 1e-6f) return;
  MVIEW.Id();
  MVIEW.View(Camera, Target - Camera, ROLL);
  MVIEW = MVIEW * Scene.EyeMatrix;
}

void Process() {
  EditorCameraRules(false);
  if (!ANIM) return;
  if (AnimationStepHook) AnimationStepHook();
  ScenePlayMarker = 15;
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
}

void SingleEyeRender(CMatrix eye) {
  TAG_VARIABLE_VR = 1;
  Scene.EyeMatrix = eye;
  if (ActualScene && ActualScene != &Scene) ActualScene->EyeMatrix = eye;
  EditorCameraRules(true);
  if (ANIM) {
    ScenePlayMarker = 15;
    Render.BEGIN();
    Render.SetProjection(RENDERX, RENDERY);
    Render.LoadViewMatrix(MVIEW);
    secondary_rendertarget = 13;
    if (function_singleeye_draw) {
      Render.SetParams(1, 1);
      Render.ClearVideoAndZBuffer();
      Render.zNear = FRONT;
      Render.zFar = BACK;
      if (ActualScene) ActualScene->SetCamera(Camera, Target);
      function_singleeye_draw->floatExecute(nullptr, nullptr);
      EYE_TYPE_VR += 1;
    }
    // The in-view windows once per eye, shifted apart by the projection's skew.
    if (STEREO_VR_PROCESS_WINDOWING > 0) {
      const float d = (float)(int)(fabsf(Render.proj.m[8]) * 1000 + 10);
      if (STEREO_VR_PROCESS_WINDOWING == 2) {
        Render.quadDecal[0] = d;
        PROCESS_WINDOWING(-1);
        Render.quadDecal[0] = 0;
      }
      if (STEREO_VR_PROCESS_WINDOWING == 1) {
        Render.quadDecal[0] = -d;
        PROCESS_WINDOWING(1);
        Render.quadDecal[0] = 0;
      }
      STEREO_VR_PROCESS_WINDOWING -= 1;
    }
    Render.END();
  }
  Scene.EyeMatrix.Id();
  TAG_VARIABLE_VR = 0;
}
