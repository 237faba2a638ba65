// Calls into secondary scenes, their placement, registration and the acting scene.
#include "scriptapi/data/calls.h"

#include <string.h>  // Required for: memcpy, strcmp

#include "foundation/globals.h"  // Required for: Camera, Target, MVIEW, ROLL, SCENEMODULE
#include "render/api.h"          // Required for: Render
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/secondaryscene.h"
#include "script/execute.h"     // Required for: function_in_execution
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/data/datahooks.h"
#include "scriptapi/data/running.h"  // Required for: SECONDARY_NESTING
#include "scriptapi/script_scenes.h"
#include "scriptapi/view.h"  // Required for: TAG_VARIABLE_VR, ScriptResolveView(), SCRIPT_VIEW_HOOKS

namespace {

const char kParametersInvalid[] = "Parameters Invalid.";
const char kMainThread[] = "Calling main function already in main thread.";

// The record of a filled slot, or null with "Parameters not initialized.".
SecondaryScene* Slot(int scn, const char* name) {
  if (scn < 0 || scn >= SECONDARY_SCENES || !SCENES[scn]) {
    ScriptRefuse(name, kScriptNotInitialized);
    return nullptr;
  }
  return SCENES[scn];
}

// The records a variable-list call was given: those with a type.
int Passed(const Variable* args) {
  int n = 0;
  while (n < MAX_PARAMETERS && args[n].type != 0) ++n;
  return n;
}

// The user function at position index of the program's list, or at the name.
Fonction* UserFunction(const Program* p, const char* name, int index, int* position) {
  int k = 0;
  for (Fonction* f = p ? p->functions : nullptr; f; f = f->next, ++k) {
    const bool match = name ? (f->name && f->name[0] == name[0] && strcmp(f->name, name) == 0) : k == index;
    if (!match) continue;
    if (f->builtin) return nullptr;  // a built-in's stub is no function of the script
    if (position) *position = k;
    return f;
  }
  return nullptr;
}

int FunctionCount(const Program* p) {
  int k = 0;
  for (const Fonction* f = p ? p->functions : nullptr; f; f = f->next) ++k;
  return k;
}

// The arguments from record first on, lent to the callee's parameters for one
// run and taken back after; the caller's data is shared, never owned twice.
class LentArguments {
 public:
  LentArguments(Fonction* callee, Variable* args, int first, int passed) : callee_(callee) {
    n_ = callee->nparams < 0 ? 0 : callee->nparams > MAX_PARAMETERS ? MAX_PARAMETERS : callee->nparams;
    memcpy(static_cast<void*>(saved_), static_cast<const void*>(callee->params), sizeof(Variable) * size_t(n_));
    ok_ = passed - first >= n_;
    for (int i = 0; ok_ && i < n_; ++i) ok_ = Lend(callee->params[i], args[first + i]);
    if (!ok_) Restore();
  }
  ~LentArguments() {
    if (ok_) Restore();
  }
  LentArguments(const LentArguments&) = delete;
  LentArguments& operator=(const LentArguments&) = delete;
  bool ok() const { return ok_; }

 private:
  static bool Lend(Variable& p, const Variable& a) {
    switch (p.type) {
      case VAR_INT:
        if (a.type != VAR_INT && a.type != VAR_FLOAT) return false;
        p.ival = a.ival;  // a number of a variable-list call carries both values
        p.fval = float(p.ival);
        return true;
      case VAR_FLOAT:
        if (a.type != VAR_INT && a.type != VAR_FLOAT) return false;
        p.fval = a.type == VAR_FLOAT ? a.fval : float(a.ival);
        p.ival = int(p.fval);
        return true;
      case VAR_STRING:
        if (a.type != VAR_STRING || !a.text) return false;
        p.text = a.text;
        p.size = a.size;
        p.owns = 0;
        p.literal = a.literal;
        return true;
      case VAR_STRUCT:
        if (a.type != VAR_STRUCT || !a.fdata || (a.struct_type != p.struct_type && a.size != p.size)) return false;
        p.idata = a.idata;
        p.fdata = a.fdata;
        p.size = a.size;
        p.init_len = a.init_len;
        p.owns = 0;
        p.literal = 0;
        return true;
      default:
        return false;
    }
  }
  void Restore() {
    memcpy(static_cast<void*>(callee_->params), static_cast<const void*>(saved_), sizeof(Variable) * size_t(n_));
  }
  Fonction* callee_;
  Variable saved_[MAX_PARAMETERS];
  int n_ = 0;
  bool ok_ = false;
};

// The view the call sets up inside a scene for a stereo eye.
void EyeView(QEL* q, bool focus) {
  if (focus && SCRIPT_VIEW_HOOKS.FocusObject) SCRIPT_VIEW_HOOKS.FocusObject();
  ScriptResolveView();
  TMP_Camera = Camera;
  TMP_Target = Target;
  q->Camera = Camera;
  q->Target = Target;
  ScriptRebuildView(Camera, Target, ROLL, true);
}

// What a call into a slot gives: the function's int or float result.
struct CallResult {
  int i = 0;
  float f = 0;
};

// A call into slot scn's function (by name, or at index when name is null),
// the arguments from record first on; how: 0 no arguments and no result, 1
// int, 2 float.
int CallInto(Variable* args, const char* builtin, const char* name, int index, int first, int how,
             CallResult* out) {
  SecondaryScene* s = Slot(ArgInt(args, 0), builtin);
  if (!s) return -1;
  if (ScriptRefuseOnScriptThread(builtin)) return -1;
  Program* p = s->program;
  if (!p || !s->scene) return 0;
  JoinSecondaryCompile(p);
  if (!name) {
    const int count = FunctionCount(p);
    if (index >= count) {
      ScriptRefuseOverbounds(builtin, index, count);
      return -1;
    }
    if (index < 0) return 0;
  }
  Fonction* callee = UserFunction(p, name, index, nullptr);
  if (!callee) return 0;
  if (nstackSecondaries >= SECONDARY_NESTING) {
    ScriptRefuseOverbounds(builtin, SECONDARY_NESTING, SECONDARY_NESTING);
    return -1;
  }
  const int passed = how ? Passed(args) : first;
  LentArguments lent(callee, args, first, passed);
  if (!lent.ok()) {
    ScriptRefuse(builtin, kParametersInvalid);
    return -1;
  }
  Fonction* const running = function_in_execution;
  QEL* const acting = ActualScene;
  const int toggle = TOGGLE_ADDED;
  SelectSecondaryContainers(s);
  popDataClones(s);
  if (TAG_VARIABLE_VR && acting) s->scene->EyeMatrix = acting->EyeMatrix;
  stackSecondaries[nstackSecondaries++] = s->index;
  ActualScene = s->scene;
  TOGGLE_ADDED = s->toggleAdded;
  if (TAG_VARIABLE_VR) EyeView(s->scene, how == 2);
  function_in_execution = p->loop ? p->loop : callee;
  if (how == 2)
    out->f = callee->floatExecute(nullptr, nullptr);
  else
    out->i = callee->intExecute(nullptr, nullptr);
  if (SCRIPT_RUNTIME_ERROR) MarkSecondaryError(s->scene);
  s->toggleAdded = TOGGLE_ADDED;
  ActualScene = acting;
  TOGGLE_ADDED = toggle;
  --nstackSecondaries;
  pushDataClones(s);
  KeepSecondaryLightmapList(s);
  SelectDefaultContainers();
  function_in_execution = running;
  return how == 0 ? 0 : out->i;
}

int CallIntoInt(Variable* args, const char* builtin, bool byIndex) {
  CallResult r;
  const char* name = byIndex ? nullptr : ArgText(args, 1);
  return CallInto(args, builtin, name, byIndex ? ArgInt(args, 1) : 0, 2, 1, &r);
}

float CallIntoFloat(Variable* args, const char* builtin, bool byIndex) {
  CallResult r;
  const char* name = byIndex ? nullptr : ArgText(args, 1);
  const int status = CallInto(args, builtin, name, byIndex ? ArgInt(args, 1) : 0, 2, 2, &r);
  return status < 0 ? -1.0f : r.f;
}

// A function of program p by name run with the arguments from record 1 on.
int RunWithArguments(Variable* args, const char* builtin, Program* p, bool* refused) {
  Fonction* callee = UserFunction(p, ArgText(args, 0), 0, nullptr);
  if (!callee) return 0;
  LentArguments lent(callee, args, 1, Passed(args));
  if (!lent.ok()) {
    ScriptRefuse(builtin, kParametersInvalid);
    *refused = true;
    return -1;
  }
  return callee->intExecute(nullptr, nullptr);
}

int SetVector(Variable* args, CVector SecondaryScene::*field) {
  SecondaryScene* s = Slot(ArgInt(args, 0), field == &SecondaryScene::savedTranslation
                                                 ? "secondarySceneSetTranslation"
                                                 : "secondarySceneSetRotation");
  if (!s) return -1;
  if (s->scene) (s->*field).Init(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3));
  return 0;
}

int GetVector(Variable* args, CVector SecondaryScene::*field, const char* name) {
  SecondaryScene* s = Slot(ArgInt(args, 0), name);
  if (!s) return -1;
  float* v = ArgVector(args, 1, name);
  if (!v || !s->scene) return 0;
  const CVector& c = s->*field;
  v[0] = c.x, v[1] = c.y, v[2] = c.z;
  return 0;
}

int GetActualVector(Variable* args, CVector QEL::*field, const char* name) {
  float* v = ArgVector(args, 0, name);
  QEL* q = ActualScene ? ActualScene : &Scene;
  if (!v) return 0;
  const CVector& c = q->*field;
  v[0] = c.x, v[1] = c.y, v[2] = c.z;
  return 0;
}

// A slot for sceneSet and sceneSetContainers: null, with the message, for one
// outside the table or an empty one.
SecondaryScene* SwitchSlot(int scn, const char* name) {
  if (scn < 0 || scn >= SECONDARY_SCENES) {
    ScriptRefuseOverbounds(name, scn, SECONDARY_SCENES);
    return nullptr;
  }
  if (!SCENES[scn] || !SCENES[scn]->scene) {
    ScriptRefuse(name, kScriptNotInitialized);
    return nullptr;
  }
  return SCENES[scn];
}

SecondaryScene* Module() { return static_cast<SecondaryScene*>(SCENEMODULE); }

}  // namespace

int script_execute_secondary_function(Variable* args) {
  CallResult r;
  return CallInto(args, "secondarySceneExecute", ArgText(args, 1), 0, 2, 0, &r);
}

int script_execute_secondary_getmethodindex(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "secondarySceneGetMethod");
  if (!s) return -1;
  int position = -1;
  return s->program && UserFunction(s->program, ArgText(args, 1), 0, &position) ? position : -1;
}

int script_execute_secondary_method(Variable* args) {
  return CallIntoInt(args, "secondarySceneExecuteMethod", false);
}
float script_execute_secondary_method_float(Variable* args) {
  return CallIntoFloat(args, "secondarySceneExecuteMethodFloat", false);
}
int script_execute_secondary_method_ptr(Variable* args) {
  return CallIntoInt(args, "secondarySceneExecuteMethodPtr", true);
}
float script_execute_secondary_method_float_ptr(Variable* args) {
  return CallIntoFloat(args, "secondarySceneExecuteMethodFloatPtr", true);
}

int script_execute_function(Variable* args) {
  Fonction* running = function_in_execution;
  bool refused = false;
  const int result = RunWithArguments(args, "executeFunction", running ? running->program : nullptr, &refused);
  function_in_execution = running;
  return result;
}

int script_execute_mainclass_function(Variable* args) {
  static const char kName[] = "executeMainClassFunction";
  Fonction* const running = function_in_execution;
  const Program* calling = running ? running->program : nullptr;
  SecondaryScene* s = nullptr;
  for (SecondaryScene* r : SCENES)  // the last match wins
    if (r && calling && r->program == calling) s = r;
  Program* main = SCRIPT_DATA_HOOKS.MainProgram ? SCRIPT_DATA_HOOKS.MainProgram() : nullptr;
  if (!s || !main || !s->scene) {
    const bool pending = SCRIPT_RUNTIME_ERROR != nullptr;
    ScriptRefuse(kName, kMainThread);
    return pending ? 0 : -1;
  }
  if (ScriptRefuseOnScriptThread(kName)) return -1;
  if (!UserFunction(main, ArgText(args, 0), 0, nullptr)) return 0;
  QEL* const acting = ActualScene;
  function_in_execution = main->loop ? main->loop : running;
  ActualScene = &Scene;
  SelectDefaultContainers();
  bool refused = false;
  const int result = RunWithArguments(args, kName, main, &refused);
  SelectSecondaryContainers(s);
  ActualScene = refused ? acting : s->scene;
  function_in_execution = running;
  return result;
}

int script_secondary_camera(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "secondarySceneCamera");
  if (!s) return -1;
  if (s->scene) {
    s->scene->Camera = Camera;
    s->scene->Target = Target;
  }
  return 0;
}

int script_get_nb_secondarystack(Variable*) { return nstackSecondaries; }

int script_get_secondarystack(Variable* args) {
  const int n = ArgInt(args, 0);
  if (n < 0 || n >= SECONDARY_STACK) {
    ScriptRefuseOverbounds("stackSecondaryScene", n, SECONDARY_STACK);
    return -1;
  }
  return stackSecondaries[n];
}

int script_snd_scene_push(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "secondaryScenePush");
  if (!s) return -1;
  pushDataClones(s);
  return 0;
}

int script_snd_scene_pop(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "secondaryScenePop");
  if (!s) return -1;
  popDataClones(s);
  return 0;
}

int script_snd_scene_set_coo(Variable* args) { return SetVector(args, &SecondaryScene::savedTranslation); }
int script_snd_scene_set_rot(Variable* args) { return SetVector(args, &SecondaryScene::savedRotation); }

int script_snd_scene_set_matrix(Variable* args) {
  static const char kName[] = "secondarySceneSetMatrix";
  SecondaryScene* s = Slot(ArgInt(args, 0), kName);
  if (!s) return -1;
  const float* m = ArgMatrix(args, 1, kName);
  if (m && s->scene) CMatrixFromScriptMatrix(&s->savedMatrix, m);
  return 0;
}

int script_snd_scene_get_coo2(Variable* args) {
  return GetVector(args, &SecondaryScene::savedTranslation, "secondarySceneGetBaseTranslation");
}
int script_snd_scene_get_rot2(Variable* args) {
  return GetVector(args, &SecondaryScene::savedRotation, "secondarySceneGetBaseRotation");
}

int script_snd_scene_get_matrix2(Variable* args) {
  static const char kName[] = "secondarySceneGetBaseMatrix";
  SecondaryScene* s = Slot(ArgInt(args, 0), kName);
  if (!s) return -1;
  float* m = ArgMatrix(args, 1, kName);
  if (m && s->scene) ScriptMatrixFromCMatrix(m, s->savedMatrix);
  return 0;
}

int script_snd_scene_get_coo(Variable* args) {
  return GetActualVector(args, &QEL::placementTranslation, "secondarySceneGetActualBaseTranslation");
}
int script_snd_scene_get_rot(Variable* args) {
  return GetActualVector(args, &QEL::placementRotation, "secondarySceneGetActualBaseRotation");
}

int script_snd_scene_get_matrix(Variable* args) {
  float* m = ArgMatrix(args, 0, "secondarySceneGetActualBaseMatrix");
  if (m) ScriptMatrixFromCMatrix(m, (ActualScene ? ActualScene : &Scene)->placementMatrix);
  return 0;
}

int script_set_afterbefore(Variable* args) {
  const int scn = ArgInt(args, 0);
  if (scn < 0 || scn >= SECONDARY_SCENES) {
    ScriptRefuseOverbounds("secondarySceneDrawTime", scn, SECONDARY_SCENES);
    return 0;
  }
  if (SCENES[scn]) SCENES[scn]->drawnAfter = ArgInt(args, 1) == 1 ? 1 : 0;
  return 0;
}

int script_snd_scene_dup_clones(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "secondarySceneDuplicateClones");
  if (!s) return -1;
  s->duplicateClones = ArgInt(args, 1) ? 1 : 0;
  return 0;
}

int script_snd_scene_register(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "secondarySceneRegister");
  if (!s) return -1;
  if (s->scene && ActualScene) ActualScene->registerSecondaryScene(s);
  return 0;
}

int script_snd_scene_delete(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "secondarySceneUnregister");
  if (!s) return -1;
  if (s->scene && ActualScene) ActualScene->deleteSecondaryScene(s);
  return 0;
}

int script_snd_scene_register_asmain(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "secondarySceneRegisterAsMain");
  if (!s) return -1;
  if (s->scene && ActualScene) {
    s->scene->LoadedAsSecondary = 0;
    ActualScene->registerSecondaryScene(s);
  }
  return 0;
}

int script_snd_scene_delete_asmain(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "secondarySceneUnregisterAsMain");
  if (!s) return -1;
  if (s->scene && ActualScene) {
    s->scene->LoadedAsSecondary = 1;
    ActualScene->deleteSecondaryScene(s);
  }
  return 0;
}

int script_snd_scene_unregisterall(Variable*) {
  if (ActualScene) ActualScene->SecondaryScenes.Free();
  return 0;
}

int script_snd_scene_switch_to_parent(Variable*) {
  if (ScriptRefuseOnScriptThread("secondarySceneSwitchParent")) return -1;
  BackSwitch = ActualScene;
  ActualScene = &Scene;
  return 0;
}

int script_snd_scene_switch_back(Variable*) {
  if (ScriptRefuseOnScriptThread("secondarySceneSwitchBack")) return -1;
  if (BackSwitch) ActualScene = BackSwitch;
  BackSwitch = nullptr;
  return 0;
}

int script_scene_set(Variable* args) {
  static const char kName[] = "sceneSet";
  const int scn = ArgInt(args, 0);
  if (ScriptRefuseOnScriptThread(kName)) return -1;
  if (scn == -666 && Module() && Module()->scene) {
    ActualScene = Module()->scene;
  } else if (scn == -1 || scn == -666) {
    ActualScene = &Scene;
  } else if (SecondaryScene* s = SwitchSlot(scn, kName)) {
    ActualScene = s->scene;
  } else {
    return -1;
  }
  return 0;
}

int script_scene_get(Variable*) {
  if (Module() && Module()->scene && ActualScene == Module()->scene) return -666;
  if (ActualScene == &Scene) return -1;
  for (int k = 0; k < SECONDARY_SCENES; ++k)
    if (SCENES[k] && SCENES[k]->scene == ActualScene) return k;
  return 111111;
}

int script_scene_set_containers(Variable* args) {
  static const char kName[] = "sceneSetContainers";
  const int scn = ArgInt(args, 0);
  if (ScriptRefuseOnScriptThread(kName)) return -1;
  if (scn == -666 && Module()) {
    SelectSecondaryContainers(Module());
  } else if (scn == -1 || scn == -666) {
    SelectDefaultContainers();
  } else if (SecondaryScene* s = SwitchSlot(scn, kName)) {
    SelectSecondaryContainers(s);
  } else {
    return -1;
  }
  return 0;
}
