#include "scriptapi/view.h"

#include <string.h>  // Required for: memcpy()

#include "foundation/globals.h"  // Required for: Camera, Target, MVIEW, ROLL
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/script_anim.h"  // Required for: WORLD_VIEW and the other products

int TAG_CAMERA = 0;
int TAG_ATTACH_CAMERA = -1;
int TAG_ATTACH_TARGET = -1;
int ZOBIOS = 0;
CVector zobie = {0, 0, 0}, zobie2 = {0, 0, 0};
CVector TMP_Camera = {0, 0, 0}, TMP_Target = {0, 0, 0};
ScriptViewHooks SCRIPT_VIEW_HOOKS = {nullptr, nullptr};
Fonction* executeqelfunc = nullptr;
int TAG_VARIABLE_VR = 0;
int n_lights_save = 0;
CLight3D lights_save[RENDER_LIGHTS];

namespace {

const CObject3D* Added(int n) {
  const QEL* q = ActualScene;
  if (!q || n < 0 || n >= q->nbAdded || n >= SCENE_OBJECTS) return nullptr;
  return q->Added[n];
}

// The clone -n - 2 that a target attachment at -2 and below names; null outside
// the clone table.
const Clone* AttachedClone(int n) {
  const long long k = -2LL - n;
  if (!ActualScene || k < 0 || k >= SCENE_CLONES) return nullptr;
  return &ActualScene->Clones[k];
}

// The camera state a tab keeps, in the order of its block.
struct ViewState {
  int tag_camera, attach_camera, attach_target, zobios;
  CVector zobie, zobie2, tmp_camera, tmp_target;
  int n_lights_save;
};

}  // namespace

bool ScriptRebuildView(const CVector& eye, const CVector& target, float roll, bool eyeMatrix) {
  const CVector dir = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
  if (!(dir.Norme() >= kScriptViewDegenerate)) return false;
  MVIEW.Id();
  MVIEW.View(eye, dir, roll);
  if (eyeMatrix && ActualScene) MVIEW = MVIEW * ActualScene->EyeMatrix;
  return true;
}

void ScriptResolveView() {
  QEL* q = ActualScene;
  if (!q) return;
  if (TAG_CAMERA == 666) {
    Camera = q->Camera;
    Target = q->Target;
    return;
  }
  if (const CObject3D* o = Added(TAG_ATTACH_CAMERA)) Camera = o->Coo;
  if (const CObject3D* o = Added(q->Focus)) Target = o->Coo;
  if (TAG_ATTACH_TARGET >= 0) {
    if (const CObject3D* o = Added(TAG_ATTACH_TARGET)) Target = o->Coo;
  } else if (TAG_ATTACH_TARGET <= -2) {
    if (const Clone* c = AttachedClone(TAG_ATTACH_TARGET)) {
      Target = c->Position;
      Camera = Target + zobie;
    }
  }
  if (ZOBIOS) {
    Target = zobie2;
    Camera = Target + zobie;
  }
  if (TAG_CAMERA == 1) Camera = Target + zobie;
}

void SetViewMatrix() {
  if (SCRIPT_VIEW_HOOKS.OrbitEye) SCRIPT_VIEW_HOOKS.OrbitEye();
  if (SCRIPT_VIEW_HOOKS.FocusObject) SCRIPT_VIEW_HOOKS.FocusObject();
  ScriptResolveView();
  TMP_Camera = Camera;
  TMP_Target = Target;
  if (ActualScene) {
    ActualScene->Camera = Camera;
    ActualScene->Target = Target;
  }
  if (ScriptRebuildView(Camera, Target, ROLL, true)) Render.LoadViewMatrix(MVIEW);
  WORLD_VIEW = Render.world * Render.view;
  WORLD_VIEW_PROJ = WORLD_VIEW * Render.proj;
  WORLD_VIEW_PROJ_VIEWPORT = WORLD_VIEW_PROJ * Render.screen;
  VIEW_PROJ = Render.view * Render.proj;
  VIEW_PROJ_VIEWPORT = VIEW_PROJ * Render.screen;
}

long ViewTabBytes() { return long(sizeof(ViewState) + sizeof lights_save); }

void SaveViewTab(void* block) {
  const ViewState s = {TAG_CAMERA, TAG_ATTACH_CAMERA, TAG_ATTACH_TARGET, ZOBIOS, zobie,
                       zobie2,     TMP_Camera,        TMP_Target,        n_lights_save};
  memcpy(block, &s, sizeof s);
  memcpy(static_cast<char*>(block) + sizeof s, lights_save, sizeof lights_save);
}

void LoadViewTab(const void* block, int flag) {
  ViewState s = {0, -1, -1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0};
  if (flag) memcpy(&s, block, sizeof s);
  TAG_CAMERA = s.tag_camera;
  TAG_ATTACH_CAMERA = s.attach_camera;
  TAG_ATTACH_TARGET = s.attach_target;
  ZOBIOS = s.zobios;
  zobie = s.zobie;
  zobie2 = s.zobie2;
  TMP_Camera = s.tmp_camera;
  TMP_Target = s.tmp_target;
  n_lights_save = s.n_lights_save;
  if (flag) memcpy(lights_save, static_cast<const char*>(block) + sizeof s, sizeof lights_save);
  else memset(lights_save, 0, sizeof lights_save);
}
