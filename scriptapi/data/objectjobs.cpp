// Object sleep jobs and object methods for scripts.
#include "scriptapi/data/objectjobs.h"

#include <string.h>

#include "foundation/runtime.h"  // Required for: ResetAddedMethodsHook
#include "scene/qel.h"
#include "scene/secondaryscene.h"  // Required for: SCENES
#include "script/expression.h"     // Required for: SCRIPT_RUNTIME_ERROR
#include "script/stop.h"           // Required for: ScriptCheckStop()
#include "scriptapi/builtin.h"
#include "scriptapi/script_jobs.h"

namespace {

const char* const kJobNames[] = {"",          "AddedAwake", "AddedSleep", "AddedPack",
                                 "WorldAwake", "WorldSleep", "WorldPack"};
const char* const kSecondaryNames[] = {"",
                                       "secondarySceneAddedAwake",
                                       "secondarySceneAddedSleep",
                                       "secondarySceneAddedPack",
                                       "secondarySceneWorldAwake",
                                       "secondarySceneWorldSleep",
                                       "secondarySceneWorldPack"};

bool Added(int mode) { return mode <= SPA_PACK_ADDED; }

int Job(Variable* args, int mode) {
  const char* name = kJobNames[mode];
  if (ScriptRefuseOnScriptThread(name)) return 0;
  const int n = ArgInt(args, 0);
  if (!(Added(mode) ? AddedIndexOk(ActualScene, n, name) : WorldIndexOk(ActualScene, n, name))) return 0;
  AddToProcess(ActualScene, n, mode);
  return 0;
}

// The wait of the built-ins: the executors' stop check runs while it waits.
void Wait() {
  while (ScriptJobsBusy()) {
    ScriptCheckStop();
    if (SCRIPT_RUNTIME_ERROR) return;
    ScriptJobYield();
  }
  WaitWorkTerminated();
}

int SecondaryJobs(Variable* args, int mode) {
  const char* name = kSecondaryNames[mode];
  if (ScriptRefuseOnScriptThread(name)) return 0;
  const int scn = ArgInt(args, 0);
  if (scn < 0 || scn >= SECONDARY_SCENES) {
    ScriptRefuseOverbounds(name, scn, SECONDARY_SCENES);
    return 0;
  }
  QEL* scene = SCENES[scn] ? SCENES[scn]->scene : nullptr;
  if (!scene) return 0;
  const int count = Added(mode) ? scene->nbAdded : scene->nbWorld;
  for (int i = 0; i < count && i < SCENE_OBJECTS; ++i) AddToProcess(scene, i, mode);
  Wait();
  return 0;
}

// The function a method name gives: clear for "null", keep for a name of no
// script function.
bool MethodNamed(const Variable* args, Fonction** method) {
  const char* fn = ArgText(args, 1);
  if (strcmp(fn, "null") == 0) {
    *method = nullptr;
    return true;
  }
  Fonction* f = ScriptFunctionByName(fn);
  if (f) *method = f;
  return f != nullptr;
}

using MethodTable = Fonction* (QEL::*)[SCENE_OBJECTS];

int SetMethod(Variable* args, MethodTable table, const char* name) {
  // The acting scene a script thread would write into may be switched under it.
  if (ScriptRefuseOnScriptThread(name)) return -1;
  const int n = ArgInt(args, 0);
  if (n < 0 || n >= SCENE_OBJECTS) {
    ScriptRefuseOverbounds(name, n, SCENE_OBJECTS);
    return -1;
  }
  if (ActualScene) MethodNamed(args, &(ActualScene->*table)[n]);
  return 0;
}

}  // namespace

int script_actual_scene_awake(Variable* args) { return Job(args, SPA_AWAKE_ADDED); }
int script_actual_scene_sleep(Variable* args) { return Job(args, SPA_SLEEP_ADDED); }
int script_actual_scene_pack(Variable* args) { return Job(args, SPA_PACK_ADDED); }
int script_actual_scene_awake_world(Variable* args) { return Job(args, SPA_AWAKE_WORLD); }
int script_actual_scene_sleep_world(Variable* args) { return Job(args, SPA_SLEEP_WORLD); }
int script_actual_scene_pack_world(Variable* args) { return Job(args, SPA_PACK_WORLD); }

int script_snd_scene_awake(Variable* args) { return SecondaryJobs(args, SPA_AWAKE_ADDED); }
int script_snd_scene_sleep(Variable* args) { return SecondaryJobs(args, SPA_SLEEP_ADDED); }
int script_snd_scene_pack(Variable* args) { return SecondaryJobs(args, SPA_PACK_ADDED); }
int script_snd_scene_awake_world(Variable* args) { return SecondaryJobs(args, SPA_AWAKE_WORLD); }
int script_snd_scene_sleep_world(Variable* args) { return SecondaryJobs(args, SPA_SLEEP_WORLD); }
int script_snd_scene_pack_world(Variable* args) { return SecondaryJobs(args, SPA_PACK_WORLD); }

int script_waitworks(Variable*) {
  if (ScriptRefuseOnScriptThread("waitWorks")) return 0;
  Wait();
  return 0;
}

int script_set_added_method(Variable* args) { return SetMethod(args, &QEL::AddedMethods, "registerMethod"); }
int script_set_added_method2(Variable* args) { return SetMethod(args, &QEL::AddedMethods, "registerAddedMethod"); }
int script_set_world_method(Variable* args) { return SetMethod(args, &QEL::WorldMethods, "registerWorldMethod"); }

int script_set_clone_method(Variable* args) {
  if (ScriptRefuseOnScriptThread("registerCloneMethod")) return -1;
  const int clone = ArgInt(args, 0);
  const int count = ActualScene ? ActualScene->nbClones : 0;
  if (clone < 0 || clone >= count || clone >= SCENE_CLONES) {
    ScriptRefuseOverbounds("registerCloneMethod", clone, count);
    return -1;
  }
  MethodNamed(args, &ActualScene->Clones[clone].Method);
  return 0;
}

int script_toggle_added_methods(Variable* args) {
  if (ScriptRefuseOnScriptThread("toggleMethods") || !ActualScene) return 0;
  ActualScene->MethodsOn[0] = ArgInt(args, 0);
  ActualScene->MethodsOn[2] = ArgInt(args, 1);
  return 0;
}

int script_toggle_world_methods(Variable* args) {
  if (ScriptRefuseOnScriptThread("toggleWorldMethods") || !ActualScene) return 0;
  ActualScene->MethodsOn[1] = ArgInt(args, 0);
  ActualScene->MethodsOn[3] = ArgInt(args, 1);
  return 0;
}

int script_toggle_clone_methods(Variable* args) {
  if (!ScriptRefuseOnScriptThread("toggleCloneMethods") && ActualScene) ActualScene->CloneMethodsOn = ArgInt(args, 0);
  return 0;
}

int script_reset_added_methods(Variable*) {
  ResetAddedMethods(ActualScene);
  return 0;
}

int script_clone_or_added_methods(Variable*) { return tag_clone_or_added; }

void InstallObjectMethodHooks() {
  ResetAddedMethodsHook = [] {
    QEL* acting = ActualScene;
    ActualScene = &Scene;
    ResetAddedMethods(&Scene);
    ActualScene = acting;
  };
}
