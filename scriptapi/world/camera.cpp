#include "scriptapi/world/camera.h"

#include <math.h>   // Required for: tan(), sinf(), cosf(), fabsf(), isfinite()
#include <stdio.h>  // Required for: snprintf()

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/debuglog.h"    // Required for: Logg()
#include "foundation/globals.h"     // Required for: Camera, Target, MVIEW, ROLL, CameraPosition
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"  // Required for: WY
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scriptapi/builtin.h"
#include "scriptapi/script_anim.h"  // Required for: BAKMVIEW
#include "scriptapi/view.h"

CVector TMP_Camera666 = {0, 0, 0}, TMP_Target666 = {0, 0, 0};
CVector BAKCamera = {0, 0, 0}, BAKTarget = {0, 0, 0}, ACBAKCamera = {0, 0, 0}, ACBAKTarget = {0, 0, 0};
CVector Camera_old = {0, 0, 0}, Target_old = {0, 0, 0};
float FRONT = 0.01f, BACK = 6666.0f;
Fonction* function_singleeye_draw = nullptr;
int EYE_TYPE_VR = 0;

namespace {

// 4096ths of a turn to radians, and degrees to 4096ths.
constexpr float kOrbitStep = 0.0015339808f;
constexpr float kDegreesToSteps = 11.377778f;

CVector VectorOf(const float* v) { return CVector{v[0], v[1], v[2]}; }

void Write(float* out, const CVector& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Rebuilds MVIEW from the eye and target with the roll, times the eye matrix,
// and loads it; an eye on its target keeps the last view.
void RebuildAndLoad(float roll) {
  if (ScriptRebuildView(Camera, Target, roll, true)) Render.LoadViewMatrix(MVIEW);
}

// The focal distance, unless it would be zero, negative or infinite: such a
// focal would stay with the renderer after play and break every projection.
void SetFocal(double focal, const char* name) {
  if (isfinite(focal) && focal > 0) {
    Render.focal = float(focal);
    return;
  }
  char line[160];
  snprintf(line, sizeof line, "%s: focal distance %g not kept", name, focal);
  Logg("script", line);
}

const CObject3D* AddedOrNull(int n) {
  const QEL* q = ActualScene;
  if (!q || n < 0 || n >= q->nbAdded || n >= SCENE_OBJECTS) return nullptr;
  return q->Added[n];
}

// The rotation of added object add (identity turned by its angles in degrees).
bool AddedRotation(int add, const char* name, CMatrix* r) {
  const CObject3D* o = ScriptAddedObject(add, name);
  if (!o) return false;
  r->Id();
  r->RotationDegre(o->Rot);
  return true;
}

// Tracking one unit behind added object add along its axis k.
int TrackAdded(Variable* args, int k, const char* name) {
  const int add = ArgInt(args, 0);
  CMatrix r;
  if (!AddedRotation(add, name, &r)) return 0;
  const CVector t = r.row(3);
  zobie = CVector{t.x - r.m[4 * k], t.y - r.m[4 * k + 1], t.z - r.m[4 * k + 2]};
  ZOBIOS = 0;
  TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = -1;
  TOGGLE_ADDED = 1;
  ActualScene->Focus = add;
  TAG_CAMERA = 1;
  return 0;
}

// Axis k of added object add into the vector argument.
int AddedAxis(Variable* args, int k, const char* name) {
  CMatrix r;
  if (!AddedRotation(ArgInt(args, 0), name, &r)) return 0;
  float* dir = ArgVector(args, 1, name);
  if (!dir) return 0;
  Write(dir, CVector{r.m[4 * k], r.m[4 * k + 1], r.m[4 * k + 2]});
  return 0;
}

}  // namespace

Fonction* ScriptFunctionNamed(Fonction* f, const char* name) {
  if (!f || !name) return nullptr;
  const int n = f->QuelleFonction(name);
  if (n < 0) return nullptr;
  Fonction* g = f->list_head;
  for (int k = 0; g && k < n; k++) g = g->next;
  return g;
}

int script_setcameratarget(Variable*) {
  ScriptResolveView();
  TMP_Camera = Camera;
  TMP_Target = Target;
  RebuildAndLoad(ROLL);
  return 0;
}

int script_setCT(Variable* args) {
  const float* camera = ArgVector(args, 0, "setOwnView");
  const float* target = camera ? ArgVector(args, 1, "setOwnView") : nullptr;
  if (!target) return 0;
  TMP_Camera = Camera;
  TMP_Target = Target;
  Camera = VectorOf(camera);
  Target = VectorOf(target);
  if (ActualScene) ActualScene->SetCamera(Camera, Target);
  RebuildAndLoad(ArgFloat(args, 2));
  return 0;
}

int script_setcamera(Variable* args) {
  Camera = CVector{ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)};
  RebuildAndLoad(ROLL);
  return 0;
}

int script_settarget(Variable* args) {
  Target = CVector{ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)};
  RebuildAndLoad(ROLL);
  return 0;
}

int script_retrieve(Variable*) {
  TAG_CAMERA = 0;
  Camera = TMP_Camera;
  Target = TMP_Target;
  if (ActualScene) ActualScene->SetCamera(Camera, Target);
  RebuildAndLoad(ROLL);
  return 0;
}

int script_retrieve2(Variable*) {
  TAG_CAMERA = 0;
  Camera = TMP_Camera666;
  Target = TMP_Target666;
  RebuildAndLoad(ROLL);
  return 0;
}

int script_set_value_camera(Variable* args) {
  const float* v = ArgVector(args, 0, "setCameraV");
  if (!v || !ActualScene) return 0;
  TMP_Camera666 = Camera;
  TAG_CAMERA = 666;
  ActualScene->Camera = VectorOf(v);
  return 0;
}

int script_set_value_target(Variable* args) {
  const float* v = ArgVector(args, 0, "setTargetV");
  if (!v || !ActualScene) return 0;
  TMP_Target666 = Target;
  TAG_CAMERA = 666;
  ActualScene->Target = VectorOf(v);
  return 0;
}

int script_get_camera(Variable* args) {
  float* v = ArgVector(args, 0, "getCamera");
  if (v && ActualScene) Write(v, ActualScene->Camera);
  return 0;
}

int script_get_target(Variable* args) {
  float* v = ArgVector(args, 0, "getTarget");
  if (v && ActualScene) Write(v, ActualScene->Target);
  return 0;
}

int script_get_camera_gen(Variable* args) {
  if (float* v = ArgVector(args, 0, "getCameraBasic")) Write(v, Camera);
  return 0;
}

int script_get_target_gen(Variable* args) {
  if (float* v = ArgVector(args, 0, "getTargetBasic")) Write(v, Target);
  return 0;
}

int script_get_camera_intrinsics(Variable* args) {
  float* out = ArgVector(args, 1, "getCameraIntrinsics");
  if (!out || !ActualScene) return 0;
  CVector d = ActualScene->Target - ActualScene->Camera;
  d.Normalise();
  CVector base;
  Write(out, base.Base(d, ArgInt(args, 0)));
  return 0;
}

int script_get_vector_intrinsics(Variable* args) {
  const float* dir = ArgVector(args, 1, "getVectorIntrinsics");
  float* out = dir ? ArgVector(args, 2, "getVectorIntrinsics") : nullptr;
  if (!out) return 0;
  CVector d = VectorOf(dir);
  d.Normalise();
  CVector base;
  Write(out, base.Base(d, ArgInt(args, 0)));
  return 0;
}

int script_set_roll(Variable* args) {
  ROLL = ArgFloat(args, 0);
  return 0;
}

int script_restore_rendering(Variable*) {
  Camera = Camera_old;
  Target = Target_old;
  if (ActualScene) {
    ActualScene->Camera = Camera_old;
    ActualScene->Target = Target_old;
  }
  ScriptRebuildView(Camera, Target, ROLL, false);
  return 0;
}

int script_set_view_for_rendering(Variable* args) {
  const float* cam = ArgVector(args, 0, "setViewForRendering");
  const float* targ = cam ? ArgVector(args, 1, "setViewForRendering") : nullptr;
  if (!targ) return 0;
  Camera = VectorOf(cam);
  Target = VectorOf(targ);
  if (ActualScene) {
    ActualScene->Camera = Camera;
    ActualScene->Target = Target;
  }
  ScriptRebuildView(Camera, Target, ArgFloat(args, 2), false);
  return 0;
}

int script_set_matrix_view_for_rendering(Variable* args) {
  if (const float* m = ArgMatrix(args, 0, "setMatrixViewForRendering")) CMatrixFromScriptMatrix(&MVIEW, m);
  return 0;
}

int script_reset_view_for_rendering(Variable*) {
  Camera = BAKCamera;
  Target = BAKTarget;
  if (ActualScene) {
    ActualScene->Camera = ACBAKCamera;
    ActualScene->Target = ACBAKTarget;
  }
  MVIEW = BAKMVIEW;
  return 0;
}

int script_setfov(Variable* args) {
  SetFocal(RENDERY * 0.5 / tan(double(ArgFloat(args, 0)) * 0.008726647), "setFov");
  return 0;
}

int script_setfovbase(Variable* args) {
  const int h = Render.IsPrimarySurface() ? RENDERY : Render.GetHeight();
  SetFocal(h * 0.5 / tan(double(ArgFloat(args, 0)) * 0.008726647), "setFovBase");
  return 0;
}

int script_setdistance(Variable* args) {
  SetFocal(ArgFloat(args, 0), "setDistanceToScreen");
  return 0;
}

float script_getdistance(Variable*) { return Render.focal; }

int script_set_distance(Variable* args) {
  float d = ArgFloat(args, 0);
  if (d < 0) d = 768.0f;
  SetFocal(WY * 0.0009259259 * d, "setDistancePerspective");
  return 0;
}

int script_setnearfar(Variable* args) {
  Render.zNear = ArgFloat(args, 0);
  Render.zFar = ArgFloat(args, 1);
  return 0;
}

int script_set_frontback(Variable* args) {
  FRONT = ArgFloat(args, 0);
  BACK = ArgFloat(args, 1);
  Render.zNear = FRONT;
  Render.zFar = BACK;
  return 0;
}

int script_set_draw_singleeye(Variable* args) {
  function_singleeye_draw = ScriptFunctionNamed(ScriptCallingFunction(), ArgText(args, 0));
  return 0;
}

int script_get_stereodecals(Variable*) { return int(fabsf(Render.proj.m[8]) * 1000 + 10); }

int script_get_eye(Variable*) { return EYE_TYPE_VR; }

int script_render_vr_x(Variable*) { return 0; }

int script_render_vr_y(Variable*) { return 0; }

int script_set_execute_qel(Variable* args) {
  executeqelfunc = ScriptFunctionNamed(ScriptCallingFunction(), ArgText(args, 0));
  return 0;
}

int script_camera_focus(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!WorldIndexOk(ActualScene, n, "focus")) return 0;
  TOGGLE_ADDED = 0;
  ActualScene->Focus = n;
  return 0;
}

int script_camera_focus_added(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, "focusAdded")) return 0;
  ZOBIOS = 0;
  TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = -1;
  TOGGLE_ADDED = 1;
  TAG_CAMERA = 0;
  ActualScene->Focus = n;
  return 0;
}

int script_camera_focus_clone(Variable* args) {
  const int n = ArgInt(args, 0);
  if (n < 0 || n >= SCENE_CLONES) {
    ScriptRefuseOverbounds("focusClone", n, SCENE_CLONES - 1);
    return 0;
  }
  ZOBIOS = 0;
  TAG_ATTACH_TARGET = -n - 2;
  return 0;
}

int script_camera_focus_xyz(Variable* args) {
  ZOBIOS = 1;
  TAG_ATTACH_TARGET = -1;
  zobie2 = CVector{ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)};
  return 0;
}

int script_camera_follow_clone(Variable* args) {
  zobie = CVector{ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)};
  return 0;
}

int script_camera_added(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, "cameraAdded")) return 0;
  ZOBIOS = 0;
  TAG_ATTACH_CAMERA = n;
  return 0;
}

int script_target_added(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, "targetAdded")) return 0;
  ZOBIOS = 0;
  TAG_ATTACH_TARGET = n;
  return 0;
}

int script_camera_track(Variable* args) {
  TAG_CAMERA = 1;
  zobie = CVector{ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)};
  return 0;
}

int script_no_camera_tack(Variable*) {
  TAG_CAMERA = 0;
  return 0;
}

int script_camera_track_added_x(Variable* args) { return TrackAdded(args, 0, "camerAddedX"); }
int script_camera_track_added_y(Variable* args) { return TrackAdded(args, 1, "camerAddedY"); }
int script_camera_track_added_z(Variable* args) { return TrackAdded(args, 2, "camerAddedZ"); }

int script_camera_track_camera_x(Variable* args) { return AddedAxis(args, 0, "cameraObjectX"); }
int script_camera_track_camera_y(Variable* args) { return AddedAxis(args, 1, "cameraObjectY"); }
int script_camera_track_camera_z(Variable* args) { return AddedAxis(args, 2, "cameraObjectZ"); }

int script_camera_getx(Variable*) { return ActualScene ? ActualScene->CamXDep : 0; }
int script_camera_gety(Variable*) { return ActualScene ? ActualScene->CamYDep : 0; }
float script_camera_getzoom(Variable*) { return ActualScene ? ActualScene->CamZoom : 0.0f; }

int script_camera_xy(Variable* args) {
  if (!ActualScene) return 0;
  ActualScene->CamXDep = ArgInt(args, 0);
  ActualScene->CamYDep = ArgInt(args, 1);
  return 0;
}

int script_camera_zoom(Variable* args) {
  if (ActualScene) ActualScene->CamZoom = ArgFloat(args, 0);
  return 0;
}

int script_camera_rotation(Variable* args) {
  if (!ActualScene) return 0;
  ActualScene->CamXDep = ArgInt(args, 0);
  ActualScene->CamYDep = ArgInt(args, 1);
  ActualScene->CamZoom = float(ArgInt(args, 2));
  return 0;
}

int script_camera_rotation2(Variable* args) {
  CameraPosition = 1;
  XCameraPosition = ArgFloat(args, 0) * kDegreesToSteps;
  YCameraPosition = ArgFloat(args, 1) * kDegreesToSteps;
  ZoomCameraPosition = ArgFloat(args, 2);
  ROLL = ArgFloat(args, 3);
  return 0;
}

int script_camera_normal(Variable*) {
  CameraPosition = 0;
  return 0;
}

int script_view_update(Variable*) {
  QEL* q = ActualScene;
  if (!q) return 0;
  if (q->CamZoom < 0.5f) q->CamZoom = 0.5f;
  float a, b, r;
  if (CameraPosition) {
    a = XCameraPosition * kOrbitStep;
    b = YCameraPosition * kOrbitStep;
    r = ZoomCameraPosition;
  } else {
    a = float(q->CamXDep) * kOrbitStep;
    b = float(q->CamYDep) * kOrbitStep;
    r = q->CamZoom;
  }
  Camera = CVector{sinf(a) * cosf(b) * r, sinf(b) * r, cosf(a) * cosf(b) * r};
  if (TAG_CAMERA == 666) {
    Camera = q->Camera;
    Target = q->Target;
  } else {
    if (TAG_ATTACH_CAMERA >= 0)
      if (const CObject3D* o = AddedOrNull(TAG_ATTACH_CAMERA)) Camera = o->Coo;
    if (TAG_ATTACH_TARGET == -1) {
      if (const CObject3D* o = AddedOrNull(q->Focus)) Target = o->Coo;
      Camera = Camera + Target;
    } else if (TAG_ATTACH_TARGET <= -2) {
      const long long clone = -2LL - TAG_ATTACH_TARGET;
      if (clone < SCENE_CLONES) {
        Target = q->Clones[clone].Position;
        Camera = zobie + Target;
      }
    } else if (const CObject3D* o = AddedOrNull(TAG_ATTACH_TARGET)) {
      Target = o->Coo;
    }
    if (ZOBIOS) {
      Target = zobie2;
      Camera = zobie + zobie2;
    }
    if (TAG_CAMERA == 1) Camera = zobie + Target;
  }
  TMP_Camera = Camera;
  TMP_Target = Target;
  const bool view = ScriptRebuildView(Camera, Target, ROLL, true);
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  if (view) Render.LoadViewMatrix(MVIEW);
  return 0;
}
