// The motion pose dialogs and their pose matrices.
#include "editor/dialogs/poses.h"

#include <math.h>   // Required for: sinf(), cosf()
#include <stdio.h>  // Required for: snprintf()

#include "editor/dialogs/bridges.h"  // Required for: getIntFromTextField(), getFloatFromTextField()
#include "editor/dialogs/controller.h"
#include "editor/state/messages.h"  // Required for: POK_NOTHING()
#include "foundation/globals.h"     // Required for: KEYFRAMER_KEYNUM
#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "foundation/random.h"      // Required for: staticrandom()
#include "mesh/object/object3d.h"
#include "modelling/bones/poses.h"      // Required for: CalculatePosesHazard()
#include "modelling/bones/walk.h"       // Required for: DoFrameWalkRunJump()
#include "modelling/scene/boneposes.h"  // Required for: CalculatePosesWind(), CalculatePosesWind2()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

int REGARDSTOWINDMORPH = 0;
int Tree_elbow_L = -1, Tree_elbow_R = -1, Tree_knee_L = -1, Tree_knee_R = -1;
int quadriped = 0;

namespace {

float Angle(int draw) { return (float)((draw % 1000) * 2) * 0.003141593f; }

}  // namespace

std::vector<CMatrix> PoseMatrices(int mode, int count, int alter) {
  if (count < 0) count = 0;
  if (count > POSE_COUNT_MAX) count = POSE_COUNT_MAX;
  std::vector<CMatrix> m((size_t)count + 1);
  for (CMatrix& k : m) k.Id();
  if (mode == 1 || mode == 2) {
    // 64 bits: a + 1 stays positive for any typed alter.
    const long long a = alter >= 3 ? alter : 2, h = a / 2;
    for (int k = 1; k <= count; k++) {
      const long long d1 = staticrandom(), d2 = staticrandom(), d3 = staticrandom();
      m[k].RotationDegre((float)(d1 % (a + 1) - h), (float)(d2 % (a + 1) - h), (float)(d3 % (a + 1) - h));
    }
    return m;
  }
  const float s = (float)alter * 100 * 0.0001f;
  for (int k = 1; k <= count; k++) {
    const float t1 = Angle(staticrandom()), t2 = Angle(staticrandom()), t3 = Angle(staticrandom());
    m[k].Translation(sinf(t1) * s, 0, cosf(t3) * sinf(t2) * s);
  }
  return m;
}

int WalkCycles(int nb) { return nb >= 3 ? nb : 2; }

void AppGen::awakeFromNib() {
  SetFieldText(count, "2");
  SetFieldText(alter, "20");
}

int ApplyPoseMatrices(QEL* scene, int mode, std::vector<CMatrix>& m) {
  const int n = (int)m.size();
  int posed = 0;
  auto pose = [&](CObject3D* o) {
    if (!o) return;
    if (mode == 1)
      CalculatePosesWind(o, m.data(), n);
    else if (mode == 2)
      CalculatePosesWind2(o, m.data(), n);
    else
      CalculatePosesHazard(o, m.data(), n);
    o->Modified = 1;
    posed++;
  };
  // Wind poses always go to added objects.
  const bool added = mode == 1 || mode == 2 || TOGGLE_ADDED;
  const int count = added ? scene->nbAdded : scene->nbWorld;
  CObject3D** table = added ? scene->Added : scene->World;
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < count && i < SCENE_OBJECTS; i++)
      if (WorldObjectSelected[i]) pose(table[i]);
  } else if (scene->Focus >= 0 && scene->Focus < count && scene->Focus < SCENE_OBJECTS) {
    pose(table[scene->Focus]);
  }
  return posed;
}

void AppGen::doOk() {
  int n = 2, a = 20;
  getIntFromTextField(count, &n);
  getIntFromTextField(alter, &a);
  std::vector<CMatrix> matrices = PoseMatrices(REGARDSTOWINDMORPH, n, a);
  if (ApplyPoseMatrices(&Scene, REGARDSTOWINDMORPH, matrices) == 0) POK_NOTHING();
  dialogs::CloseDialog(window);
}

void AppGen::doForget() { dialogs::CloseDialog(window); }

void AppWalk::awakeFromNib() {
  for (kit::TextField* f : {sh_L, sh_R, hip_L, hip_R}) SetFieldText(f, "0");
  SetFieldText(NB, "3");
  SetFieldText(step, "1.0");
  SetFieldText(angle, "2.5");
  SetFieldText(sexy, "0.0");
}

void AppWalk::set() {
  SetFieldInt(sh_L, Tree_elbow_L);
  SetFieldInt(sh_R, Tree_elbow_R);
  SetFieldInt(hip_L, Tree_knee_L);
  SetFieldInt(hip_R, Tree_knee_R);
}

void (*WalkNodesStoredHook)() = nullptr;

void AppWalk::doOk() {
  getIntFromTextField(sh_L, &Tree_elbow_L);
  getIntFromTextField(sh_R, &Tree_elbow_R);
  getIntFromTextField(hip_L, &Tree_knee_L);
  getIntFromTextField(hip_R, &Tree_knee_R);
  if (WalkNodesStoredHook) WalkNodesStoredHook();
  int nb = 3;
  float s = 1, a = 2.5f, x = 0;
  getIntFromTextField(NB, &nb);
  getFloatFromTextField(step, &s);
  getFloatFromTextField(angle, &a);
  getFloatFromTextField(sexy, &x);
  const int i = Scene.Focus;
  CTree* tree = i >= 0 && i < Scene.nbWorld && i < SCENE_OBJECTS ? Scene.WorldTrees[i] : nullptr;
  if (!tree) {
    POK_NOTHING();
  } else if (DoFrameWalkRunJump(tree, quadriped, KEYFRAMER_KEYNUM, WalkCycles(nb), Tree_elbow_L, Tree_elbow_R, s, a, x,
                                Tree_knee_L, Tree_knee_R) < 0) {
    POK_INFO("Knees and elbows must be defined correctly.");
  }
  dialogs::CloseDialog(window);
}

void AppWalk::doForget() { dialogs::CloseDialog(window); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;


bool GenOutlet(void* p, const char* o, void* object) {
  AppGen* c = (AppGen*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "count", &c->count, object) ||
         Connect(o, "alter", &c->alter, object);
}
const NamedAction kGenActions[] = {
    DIALOG_ACTION(AppGen, "doOk:", doOk),
    DIALOG_ACTION(AppGen, "doForget:", doForget),
};

bool WalkOutlet(void* p, const char* o, void* object) {
  AppWalk* c = (AppWalk*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "sh_L", &c->sh_L, object) ||
         Connect(o, "sh_R", &c->sh_R, object) || Connect(o, "hip_L", &c->hip_L, object) ||
         Connect(o, "hip_R", &c->hip_R, object) || Connect(o, "NB", &c->NB, object) ||
         Connect(o, "step", &c->step, object) || Connect(o, "angle", &c->angle, object) ||
         Connect(o, "sexy", &c->sexy, object);
}
const NamedAction kWalkActions[] = {
    DIALOG_ACTION(AppWalk, "set", set),
    DIALOG_ACTION(AppWalk, "doOk:", doOk),
    DIALOG_ACTION(AppWalk, "doForget:", doForget),
};


}  // namespace

void RegisterPoseDialogs() {
  dialogs::Register<AppGen>(
      "AppGen", GenOutlet, [](const char* n) { return dialogs::FindAction(kGenActions, n); },
      [](void* t) { ((AppGen*)t)->awakeFromNib(); });
  dialogs::Register<AppWalk>(
      "AppWalk", WalkOutlet, [](const char* n) { return dialogs::FindAction(kWalkActions, n); },
      [](void* t) { ((AppWalk*)t)->awakeFromNib(); });
}
