#include "scriptapi/world/cloneshaders.h"

#include <string.h>  // Required for: strcmp()

#include "scene/qel.h"
#include "scene/scenehooks.h"     // Required for: SceneRunFunctionHook
#include "scene/secondaryscene.h"  // Required for: SCENES
#include "script/expression.h"     // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/world/clones.h"
#include "scriptapi/world/shaders.h"

namespace {

const int kNoShader = -1;
const int kPolling = -666;

// A refusal's result: -1, or 0 when an error was already pending.
int Refused(const char* name, const char* message) {
  const bool pending = SCRIPT_RUNTIME_ERROR != nullptr;
  ScriptRefuse(name, message);
  return pending ? 0 : -1;
}

Fonction* Named(Variable* args, int k) { return ScriptFunctionByName(ArgText(args, k)); }

// Clone argument 0 given shader argument 1 and the function f: stored into the
// shader or the shadowed shader.
int SetShader(Variable* args, Fonction* f, bool shadowed, const char* name) {
  Clone* c = ScriptClone(ArgInt(args, 0), name);
  if (!c) return -1;
  const int ns = ArgInt(args, 1);
  const bool pending = SCRIPT_RUNTIME_ERROR != nullptr;
  if (!ScriptShaderSlotOk(ns, name)) return pending ? 0 : -1;
  if (!f) return Refused(name, kScriptNotReferenced);
  if (shadowed) {
    c->ShadowShaderIndex = static_cast<short>(ns);
    c->ShadowShaderFunction = f;
  } else {
    c->ShaderIndex = static_cast<short>(ns);
    c->ShaderFunction = f;
  }
  return 0;
}

int SetPreShader(Variable* args, Fonction* f, Fonction* Clone::*field, const char* name) {
  Clone* c = ScriptClone(ArgInt(args, 0), name);
  if (!c) return -1;
  if (!f) return Refused(name, kScriptNotReferenced);
  c->*field = f;
  return 0;
}

int RunShaderFunction(Variable* args, Fonction* Clone::*field, const char* name) {
  const Clone* c = ScriptClone(ArgInt(args, 0), name);
  if (!c) return -1;
  if (Fonction* f = c->*field) f->intExecute(nullptr, nullptr);
  return 0;
}

int SetParam(Variable* args, CVector4 Clone::*field, const char* name) {
  Clone* c = ScriptClone(ArgInt(args, 0), name);
  if (!c) return -1;
  c->*field = CVector4{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4)};
  return 0;
}

int SetParamV(Variable* args, CVector4 Clone::*field, const char* name) {
  Clone* c = ScriptClone(ArgInt(args, 0), name);
  if (!c) return -1;
  const float* v = ArgVector(args, 1, name);
  if (!v) return -1;
  c->*field = CVector4{v[0], v[1], v[2], ArgFloat(args, 2)};
  return 0;
}

// Records clone to clone + nb - 1, stopping at the table's end.
int SetParamRun(Variable* args, CVector4 Clone::*field, const char* name) {
  const int first = ArgInt(args, 0);
  if (!ScriptClone(first, name)) return -1;
  const float* v = ArgVector(args, 2, name);
  if (!v) return -1;
  const CVector4 p{v[0], v[1], v[2], ArgFloat(args, 3)};
  const long long end = static_cast<long long>(first) + ArgInt(args, 1);
  for (long long k = first; k < end && k < SCENE_CLONES; ++k) ActualScene->Clones[k].*field = p;
  return 0;
}

float GetParam(Variable* args, CVector4 Clone::*field, const char* name) {
  const Clone* c = ScriptClone(ArgInt(args, 0), name);
  if (!c) return -1.0f;
  const CVector4& p = c->*field;
  switch (ArgInt(args, 1)) {
    case 0:
      return p.x;
    case 1:
      return p.y;
    case 2:
      return p.z;
    case 3:
      return p.w;
    default:
      return 0.0f;
  }
}

// A scene hook takes the named function; a name no function bears leaves it.
int SetHook(Variable* args, Fonction* QEL::*hook) {
  Fonction* f = Named(args, 0);
  if (f && ActualScene) ActualScene->*hook = f;
  return 0;
}

int Light(int kind) { return globalActualLight == kind ? 1 : 0; }

}  // namespace

void InstallSceneFunctionRunner() {
  SceneRunFunctionHook = [](void* f) { static_cast<Fonction*>(f)->intExecute(nullptr, nullptr); };
}

void ForgetSceneHooks(QEL* q) {
  if (!q) return;
  q->PreShaderExterior = q->PreShaderLighting = q->PreShaderDynamic = nullptr;
  q->aftershaderExterior = q->aftershaderLight = q->aftershaderDynamic = nullptr;
  q->preshaderTime = q->preshaderClones = nullptr;
  q->reflectionHook = nullptr;
}

void ForgetAllSceneHooks() {
  ForgetSceneHooks(&Scene);
  for (SecondaryScene* s : SCENES)
    if (s) ForgetSceneHooks(s->scene);
}

int script_set_clone_shader(Variable* args) {
  return SetShader(args, Named(args, 2), false, "setCloneShader");
}

int script_set_clone_shader_p(Variable* args) {
  return SetShader(args, ScriptFunctionByReference(ArgInt(args, 2)), false, "setCloneShaderPtr");
}

int script_set_clone_shader_shadowed(Variable* args) {
  return SetShader(args, Named(args, 2), true, "setCloneShaderShadowed");
}

int script_set_clone_shader_shadowed_p(Variable* args) {
  return SetShader(args, ScriptFunctionByReference(ArgInt(args, 2)), true, "setCloneShaderShadowedPtr");
}

int script_set_clone_shader2(Variable* args) {
  const char* name = "setClonePolling";
  Clone* c = ScriptClone(ArgInt(args, 0), name);
  if (!c) return -1;
  const char* text = ArgText(args, 1);
  if (strcmp(text, "VOID") == 0) {
    c->ShaderFunction = nullptr;
    c->ShaderIndex = kNoShader;
    return 0;
  }
  Fonction* f = ScriptFunctionByName(text);
  if (!f) return Refused(name, kScriptNotReferenced);
  c->ShaderFunction = f;
  c->ShaderIndex = kPolling;
  return 0;
}

int script_set_clone_shader2_p(Variable* args) {
  const char* name = "setClonePollingPtr";
  Clone* c = ScriptClone(ArgInt(args, 0), name);
  if (!c) return -1;
  const int reference = ArgInt(args, 1);
  if (reference == -1) {
    c->ShaderFunction = nullptr;
    c->ShaderIndex = kNoShader;
    return 0;
  }
  Fonction* f = ScriptFunctionByReference(reference);
  if (!f) return Refused(name, kScriptNotReferenced);
  c->ShaderFunction = f;
  c->ShaderIndex = kPolling;
  return 0;
}

int script_get_clone_ns(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneShader");
  return c ? c->ShaderIndex : -1;
}

int script_get_clone_nsshd(Variable* args) {
  const Clone* c = ScriptClone(ArgInt(args, 0), "getCloneShaderShadow");
  return c ? c->ShadowShaderIndex : -1;
}

int script_run_clone_ns(Variable* args) { return RunShaderFunction(args, &Clone::ShaderFunction, "execCloneShaderFn"); }

int script_run_clone_nsshd(Variable* args) {
  return RunShaderFunction(args, &Clone::ShadowShaderFunction, "execCloneShaderShadowFn");
}

int script_set_clone_preshader(Variable* args) {
  return SetPreShader(args, Named(args, 1), &Clone::PreShader, "setClonePreShader");
}

int script_set_clone_preshader_shd(Variable* args) {
  return SetPreShader(args, Named(args, 1), &Clone::PreShaderShadows, "setClonePreShaderShadows");
}

int script_set_clone_preshader_p(Variable* args) {
  return SetPreShader(args, ScriptFunctionByReference(ArgInt(args, 1)), &Clone::PreShader, "setClonePreShaderPtr");
}

int script_set_clone_preshader_shd_p(Variable* args) {
  return SetPreShader(args, ScriptFunctionByReference(ArgInt(args, 1)), &Clone::PreShaderShadows,
                      "setClonePreShaderShadowsPtr");
}

// A reference naming no function of the program leaves the pre-shader; param is stored.
int script_set_clone_preshader_pP(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setClonePreShaderPtrParam");
  if (!c) return -1;
  if (Fonction* f = ScriptFunctionByReference(ArgInt(args, 1))) c->PreShader = f;
  c->Param = ArgInt(args, 2);
  return 0;
}

int script_set_clone_gen(Variable* args) {
  Clone* c = ScriptClone(ArgInt(args, 0), "setCloneGenerate");
  if (!c) return -1;
  if (Fonction* f = Named(args, 1)) c->GenerateFunction = f;
  return 0;
}

int script_set_clone_VSParam(Variable* args) { return SetParam(args, &Clone::VSParam, "setCloneVSParam"); }
int script_set_clone_PSParam(Variable* args) { return SetParam(args, &Clone::PSParam, "setClonePSParam"); }
int script_set_clone_VSParamQ(Variable* args) { return SetParamV(args, &Clone::VSParam, "setCloneVSParamV"); }
int script_set_clone_PSParamQ(Variable* args) { return SetParamV(args, &Clone::PSParam, "setClonePSParamV"); }

int script_set_clone_VSParamQNB(Variable* args) {
  return SetParamRun(args, &Clone::VSParam, "setCloneVSParamVNB");
}

int script_set_clone_PSParamQNB(Variable* args) {
  return SetParamRun(args, &Clone::PSParam, "setClonePSParamVNB");
}

float script_get_clone_VSParam(Variable* args) { return GetParam(args, &Clone::VSParam, "getCloneVSParam"); }
float script_get_clone_PSParam(Variable* args) { return GetParam(args, &Clone::PSParam, "getClonePSParam"); }

int script_set_preshader_exterior(Variable* args) { return SetHook(args, &QEL::PreShaderExterior); }
int script_set_preshader_light(Variable* args) { return SetHook(args, &QEL::PreShaderLighting); }
int script_set_preshader_dynamic(Variable* args) { return SetHook(args, &QEL::PreShaderDynamic); }
int script_set_aftershader_exterior(Variable* args) { return SetHook(args, &QEL::aftershaderExterior); }
int script_set_aftershader_light(Variable* args) { return SetHook(args, &QEL::aftershaderLight); }
int script_set_aftershader_dynamic(Variable* args) { return SetHook(args, &QEL::aftershaderDynamic); }
int script_set_preshader_time(Variable* args) { return SetHook(args, &QEL::preshaderTime); }
int script_set_preshader_clones(Variable* args) { return SetHook(args, &QEL::preshaderClones); }

// After-shader dynamic stays.
int script_reset_preshader(Variable*) {
  if (QEL* q = ActualScene) {
    q->PreShaderExterior = q->PreShaderLighting = q->PreShaderDynamic = nullptr;
    q->preshaderTime = q->preshaderClones = nullptr;
    q->aftershaderExterior = q->aftershaderLight = nullptr;
  }
  return 0;
}

int script_reset_aftershader(Variable*) {
  if (QEL* q = ActualScene) q->aftershaderExterior = q->aftershaderLight = q->aftershaderDynamic = nullptr;
  return 0;
}

int script_get_preshader_light(Variable*) { return ActualScene ? ActualScene->preshaderLightValue : 0; }
int script_get_preshader_shadowing(Variable*) { return ActualScene ? ActualScene->preshaderShadowing : 0; }
int script_get_preshader_details(Variable*) { return ActualScene ? ActualScene->preshaderDetails : 0; }
int script_get_preshader_type(Variable*) { return ActualScene ? ActualScene->preshaderType : 0; }

int script_set_clone_donotdraw(Variable*) {
  if (ActualScene) ActualScene->actualCloneDraw = 0;
  return 0;
}

int script_set_temp_wo_clone(Variable* args) {
  if (ActualScene) ActualScene->actualCloneSource = ArgInt(args, 0);
  return 0;
}

int script_is_while_draw_refl(Variable*) { return ActualScene ? ActualScene->inverseCulling : 0; }
int script_is_while_drawing_amb(Variable*) { return Light(0); }
int script_is_while_drawing_exterior(Variable*) { return Light(-666); }
int script_is_while_drawing_light(Variable*) { return Light(1); }
int script_is_while_drawing_dyn(Variable*) { return Light(-1); }
int script_is_while_drawing_spot(Variable*) { return Light(-2); }
int script_is_while_drawing_spotmap(Variable*) { return Light(-3); }
int script_is_while_drawing_lightextern(Variable*) { return Light(2); }
int script_is_while_drawing_dyn_snd(Variable*) { return Light(3); }
