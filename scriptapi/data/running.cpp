// Running secondary scenes and class scenes.
#include "scriptapi/data/running.h"

#include <stdio.h>   // Required for: snprintf
#include <string.h>  // Required for: memset, strcmp

#include "foundation/globals.h"  // Required for: Camera, Target, ANIM_DT, SCENEMODULE, VECTOR_MULTI
#include "foundation/text.h"     // Required for: str_cmp_match
#include "mesh/object/object3d.h"
#include "scene/anim.h"        // Required for: anim_class
#include "scene/properties.h"  // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/secondaryscene.h"
#include "script/execute.h"     // Required for: function_in_execution
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "script/refuse.h"
#include "script/registryvars.h"  // Required for: VAR_NB_WORLD, VAR_NB_ADDED
#include "scriptapi/builtin.h"
#include "scriptapi/data/datahooks.h"
#include "scriptapi/data/loads.h"
#include "scriptapi/script_jobs.h"     // Required for: AddToProcess(), WaitWorkTerminated()
#include "scriptapi/script_lights.h"   // Required for: PUSH_LIGHTS(), POP_LIGHTS()
#include "scriptapi/script_methods.h"  // Required for: ProcessAddedMethods(), ResetAddedMethods()
#include "scriptapi/script_scenes.h"
#include "scriptapi/view.h"  // Required for: SetViewMatrix(), ScriptResolveView(), SCRIPT_VIEW_HOOKS

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// The slot's record for OPEN, LOOP, CLOSE and UnloadClass: null, with the
// built-in's refusal, for an empty slot, one outside the table, a nesting past
// the stack or a script thread.
SecondaryScene* RunnableSlot(int slot, const char* name) {
  if (slot < 0 || slot >= SECONDARY_SCENES || !SCENES[slot] || !SCENES[slot]->scene) {
    ScriptRefuse(name, kScriptNotInitialized);
    return nullptr;
  }
  if (nstackSecondaries >= SECONDARY_NESTING) {
    ScriptRefuseOverbounds(name, SECONDARY_NESTING, SECONDARY_NESTING);
    return nullptr;
  }
  if (ScriptRefuseOnScriptThread(name)) return nullptr;
  return SCENES[slot];
}

// A slot entered: its containers and placement current, its scene acting with
// its TOGGLE_ADDED and counts; everything put back when left.
class Entered {
 public:
  explicit Entered(SecondaryScene* s)
      : s_(s), acting_(ActualScene), toggle_(TOGGLE_ADDED), world_(VAR_NB_WORLD), added_(VAR_NB_ADDED),
        running_(function_in_execution) {
    SelectSecondaryContainers(s);
    popDataClones(s);
    ActualScene = s->scene;
    TOGGLE_ADDED = s->toggleAdded;
    VAR_NB_WORLD = s->scene->nbWorld;
    VAR_NB_ADDED = s->scene->nbAdded;
  }
  ~Entered() {
    s_->toggleAdded = TOGGLE_ADDED;
    ActualScene = acting_;
    TOGGLE_ADDED = toggle_;
    VAR_NB_WORLD = world_;
    VAR_NB_ADDED = added_;
    pushDataClones(s_);
    KeepSecondaryLightmapList(s_);
    SelectDefaultContainers();
    function_in_execution = running_;
  }
  Entered(const Entered&) = delete;
  Entered& operator=(const Entered&) = delete;

 private:
  SecondaryScene* s_;
  QEL* acting_;
  int toggle_, world_, added_;
  Fonction* running_;
};

// Runs one function of the slot's program with the slot on the stack; a pending
// error afterwards names the slot's scene file.
void CallSlot(SecondaryScene* s, Fonction* f) {
  if (!f) return;
  if (nstackSecondaries < 0 || nstackSecondaries >= SECONDARY_STACK) {  // every caller's nesting is bounded here
    ScriptRefuseOverbounds(f->name ? f->name : "", nstackSecondaries, SECONDARY_STACK);
    return;
  }
  function_in_execution = f;
  stackSecondaries[nstackSecondaries++] = s->index;
  f->floatExecute(nullptr, nullptr);
  --nstackSecondaries;
  if (SCRIPT_RUNTIME_ERROR) MarkSecondaryError(s->scene);
}

// The first added object of the acting scene named exactly format % n, or -1.
int SearchNavigation(QEL* q, const char* format, int n) {
  char name[32];
  snprintf(name, sizeof name, format, n);
  for (int j = 0; j < Count(q->nbAdded); ++j)
    if (q->Added[j] && strcmp(q->Added[j]->Name, name) == 0) return j;
  return -1;
}

void LocalBox(CObject3D* o) {
  if (!o->Vertices || o->nVertices <= 0) return;
  CVector lo, hi;
  lo.Init(1000000.0f, 1000000.0f, 1000000.0f);
  hi.Init(-1000000.0f, -1000000.0f, -1000000.0f);
  for (int v = 0; v < o->nVertices; ++v) {
    const CVector& p = o->Vertices[v].Stok;
    lo.x = p.x < lo.x ? p.x : lo.x, lo.y = p.y < lo.y ? p.y : lo.y, lo.z = p.z < lo.z ? p.z : lo.z;
    hi.x = p.x > hi.x ? p.x : hi.x, hi.y = p.y > hi.y ? p.y : hi.y, hi.z = p.z > hi.z ? p.z : hi.z;
  }
  o->Mini = lo - o->Coo;
  o->Maxi = hi - o->Coo;
}

// The added-object boxes again when a call changed the count.
void BoxesAfter(QEL* q, int before) {
  if (q->nbAdded == before) return;
  PUSH_LIGHTS(q);
  q->BoxesAdded(before);
  POP_LIGHTS();
  q->SetRadiusCalc();
}

// The opening sequence; wait joins a compile thread first.
void Open(SecondaryScene* s) {
  QEL* q = s->scene;
  Entered entered(s);
  TOGGLE_ADDED = s->toggleAdded;
  const int nw = Count(q->nbWorld), na = Count(q->nbAdded);
  if (anim_class* a = q->anim) {
    for (int j = 0; j < na; ++j)
      if (q->Added[j]) a->startPositionAdded[j] = q->Added[j]->Coo, a->startRotationAdded[j] = q->Added[j]->Rot;
    for (int i = 0; i < nw; ++i)
      if (q->World[i]) a->startPosition[i] = q->World[i]->Coo, a->startRotation[i] = q->World[i]->Rot;
  }
  q->SetFrame();
  memset(q->AddedOnlyShadows, 0, sizeof q->AddedOnlyShadows);
  memset(q->WorldOnlyShadows, 0, sizeof q->WorldOnlyShadows);
  for (int i = 0; i < nw; ++i) {
    CObject3D* o = q->World[i];
    q->WorldVisible[i] = 1;
    if (!o) continue;
    o->NavLink = SearchNavigation(q, "NAV%d", i);
    o->Radius = o->CalculateRadius();
  }
  for (int j = 0; j < na; ++j) {
    CObject3D* o = q->Added[j];
    q->AddedVisible[j] = 1;
    if (!o) continue;
    o->NavLink = SearchNavigation(q, "NAVADD%d", j);
    FSM_Execute(q, j);
    o->Radius = o->CalculateRadius();
  }
  for (int i = 0; i < nw; ++i)
    if (q->World[i]) q->World[i]->Calculate();
  for (int j = 0; j < na; ++j) {
    CObject3D* o = q->Added[j];
    if (!o) continue;
    q->AddedVisible[j] = strcmp(o->Name, "TAG") == 0 || str_cmp_match(o->Name, "NAV") ? 0 : 1;
    o->Calculate();
    LocalBox(o);
  }
  PUSH_LIGHTS(q);
  q->Boxes();
  POP_LIGHTS();
  memset(q->AddedOnlyShadows, 0, sizeof q->AddedOnlyShadows);
  memset(q->WorldOnlyShadows, 0, sizeof q->WorldOnlyShadows);
  q->BaseAddedCount = q->nbAdded;
  if (Program* p = s->program) {
    for (int i = 0; i < nw + na; ++i) {
      CObject3D* o = i < nw ? q->World[i] : q->Added[i - nw];
      if (o && (i < nw || (o->NavLink < 0 && strcmp(o->Name, "NOCOLLIDE") != 0))) PrecalcObjCoef1(o);
    }
    ResetAddedMethods(q);
    ResetNbTexsScene(q);
    for (int i = 0; i < nw + na; ++i)
      if (CObject3D* o = i < nw ? q->World[i] : q->Added[i - nw]) o->OptimizedOcc();
    q->StartTreePropsDuplicates();
    s->openCamera = q->Camera;
    s->openTarget = q->Target;
    s->openCamX = q->CamXDep;
    s->openCamY = q->CamYDep;
    s->openZoom = q->CamZoom;
    JoinSecondaryCompile(p);  // a program still compiling is waited for
    q->TreesCenters();
    for (auto& c : p->parallel_running) c.store(0);
    q->SetRadiusCalc();
    const int before = q->nbAdded;
    CallSlot(s, p->open);
    BoxesAfter(q, before);
  }
  Target.Init(0, 0, 0);
  q->Target.Init(0, 0, 0);
  s->animStep = 0;
}

// LOOP with the play view resolved (camera), the editor's orbit first
// (setCamera), and the key frames advanced (anim).
int Loop(SecondaryScene* s, bool camera, bool setCamera, bool anim) {
  QEL* q = s->scene;
  if (s->program) JoinSecondaryCompile(s->program);
  QEL* acting = ActualScene;
  const int toggle = TOGGLE_ADDED;
  ActualScene = q;
  TOGGLE_ADDED = s->toggleAdded;
  if (setCamera) {
    if (SCRIPT_VIEW_HOOKS.OrbitEye) SCRIPT_VIEW_HOOKS.OrbitEye();
    if (SCRIPT_VIEW_HOOKS.FocusObject) SCRIPT_VIEW_HOOKS.FocusObject();
  }
  if (camera) {
    if (SCRIPT_VIEW_HOOKS.FocusObject) SCRIPT_VIEW_HOOKS.FocusObject();
    ScriptResolveView();
    TMP_Camera = Camera;
    TMP_Target = Target;
    q->Camera = Camera;
    q->Target = Target;
    ScriptRebuildView(Camera, Target, ROLL, false);
  }
  ActualScene = acting;
  TOGGLE_ADDED = toggle;
  int result = 0;
  {
    Entered entered(s);
    const float dt = ANIM_DT;
    ANIM_DT = s->animStep;
    if (Program* p = s->program) {
      const int before = q->nbAdded;
      CallSlot(s, p->loop);
      ProcessAddedMethods(q);
      BoxesAfter(q, before);
    }
    if (SCRIPT_RUNTIME_ERROR) MarkSecondaryError(q);
    if (anim && SCRIPT_DATA_HOOKS.PlayActual) result = SCRIPT_DATA_HOOKS.PlayActual();
    s->animStep = ANIM_DT;
    ANIM_DT = dt;
  }
  return result;
}

void Close(SecondaryScene* s) {
  QEL* q = s->scene;
  if (s->program) JoinSecondaryCompile(s->program);
  Entered entered(s);
  WaitWorkTerminated();
  if (Program* p = s->program) {
    p->WaitParallels();
    ResetAddedMethods(q);
    CallSlot(s, p->close);
  }
  if (SCRIPT_RUNTIME_ERROR) MarkSecondaryError(q);
  q->ResetTreePropsDuplicates();
  q->Camera = s->openCamera;
  q->Target = s->openTarget;
  q->CamXDep = s->openCamX;
  q->CamYDep = s->openCamY;
  q->CamZoom = s->openZoom;
  if (!s->borrowedObjects) {  // a borrowing scene's objects are the lender's to wake
    for (int i = 0; i < Count(q->nbWorld); ++i) AddToProcess(q, i, 4);
    for (int j = 0; j < Count(q->nbAdded); ++j) AddToProcess(q, j, 1);
  }
  WaitWorkTerminated();
  q->resetClones();
}

int LoopBuiltin(Variable* args, const char* name, int mode) {
  SecondaryScene* s = RunnableSlot(ArgInt(args, 0), name);
  if (!s) return -1;
  if (mode == 0) return Loop(s, s->scene->LoadedAsSecondary != 0, true, true);
  if (mode == 1) return Loop(s, false, false, true);
  Loop(s, false, false, false);
  return 0;
}

// Opens a freshly loaded class slot and registers it with the acting scene.
int OpenClass(int slot) {
  SecondaryScene* s = SCENES[slot];
  if (!s || !s->scene) return -1;
  Open(s);
  if (ActualScene) ActualScene->registerSecondaryScene(s);
  s->savedRotation.Init(0, 0, 0);
  s->savedTranslation.Init(0, 0, 0);
  return 0;
}

// The class forms over the acting scene's objects: a record in use is refused;
// an occupied one is freed first, as secondarySceneFree would.
int ClassOverActing(Variable* args, const char* name, bool given) {
  const int slot = ArgInt(args, 0);
  if (slot >= 0 && slot < SECONDARY_SCENES && SCENES[slot]) {
    if (SecondarySceneInUse(slot)) {
      ScriptRefuse(name, kScriptNotInitialized);
      return -1;
    }
    if (ScriptRefuseOnScriptThread(name)) return -1;
    freeSecondaryScene(slot);
  }
  const int loaded = given ? SecondarySceneFromText(name, slot, ArgText(args, 1), true)
                           : SecondarySceneFromActing(name, slot, ArgInt(args, 1), true);
  return loaded == 0 ? OpenClass(slot) : -1;
}

}  // namespace

int script_snd_scene_open(Variable* args) {
  SecondaryScene* s = RunnableSlot(ArgInt(args, 0), "secondarySceneOPEN");
  if (!s) return -1;
  Open(s);
  return 0;
}

int script_snd_scene_loop(Variable* args) { return LoopBuiltin(args, "secondarySceneLOOP", 0); }
int script_snd_scene_loop_not(Variable* args) { return LoopBuiltin(args, "secondarySceneLOOPNoCamera", 1); }
int script_snd_scene_loop_not_not(Variable* args) { return LoopBuiltin(args, "secondarySceneLOOPNoCameraNoAnim", 2); }

int script_snd_scene_close(Variable* args) {
  SecondaryScene* s = RunnableSlot(ArgInt(args, 0), "secondarySceneCLOSE");
  if (!s) return -1;
  Close(s);
  return 0;
}

int script_snd_scene_unloadclass(Variable* args) {
  SecondaryScene* s = RunnableSlot(ArgInt(args, 0), "secondarySceneUnloadClass");
  if (!s) return -1;
  Close(s);
  if (ActualScene) ActualScene->deleteSecondaryScene(s);
  return 0;
}

int script_snd_scene_load_class(Variable* args) {
  const int slot = ArgInt(args, 0);
  bool lent = false;
  if (SecondarySceneLoadClassFile(slot, ArgText(args, 1), &lent) != 0) return -1;
  return lent ? 0 : OpenClass(slot);
}

int script_snd_scene_class_from_script(Variable* args) {
  return ClassOverActing(args, "secondarySceneClassFromScript", false);
}

int script_snd_scene_class_from_script2(Variable* args) {
  return ClassOverActing(args, "secondarySceneClassFromString", true);
}

int script_snd_scene_actual_getid(Variable*) {
  for (int k = 0; k < SECONDARY_SCENES; ++k)
    if (SCENES[k] && SCENES[k]->scene == ActualScene) return k;
  return -1;
}

int script_snd_scene_index(Variable*) {
  if (ActualScene == &Scene) return -1;
  if (SCENEMODULE && static_cast<SecondaryScene*>(SCENEMODULE)->scene == ActualScene) return -666;
  for (int k = 0; k < SECONDARY_SCENES; ++k)
    if (SCENES[k] && SCENES[k]->scene == ActualScene) return k;
  return -666;
}

int script_snd_scene_actual_textures(Variable* args) {
  if (ScriptRefuseOnScriptThread("secondarySceneActualTextures")) return 0;
  if (ArgInt(args, 0) != 1) {
    SelectDefaultContainers();
    return 0;
  }
  for (int k = SECONDARY_SCENES - 1; k >= 0; --k)
    if (SCENES[k] && SCENES[k]->scene == ActualScene) {
      SelectSecondaryContainers(SCENES[k]);
      break;
    }
  return 0;
}

int script_camera_set(Variable*) {
  SetViewMatrix();
  return 0;
}
