#include "scriptapi/world/contexts.h"

#include "mesh/object/object3d.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/sceneobjects.h"  // Required for: ScriptReleaseObject()
#include "scriptapi/world/shaderparams.h"  // Required for: ScriptShaderEffect()

namespace {

enum { CONTEXTS = 9, AMBIENT_OFF = 666, MATERIAL_KIND = 77, MATERIAL_SLOTS = 448 };
enum { DEPTH = 0, DEPTH_MAPPING = 1, EDGES = 2 };
enum Table { WORLD, ADDED };

// The kind number each lighting context gives the effect placed in it.
const int kKinds[CONTEXTS] = {1, 1, 1, 1, 3, 2, 1, 1, 1};
const char kTextureOut[] = "Texture out of bounds.";

// The registered names, by table and context.
const char* const kNames[2][CONTEXTS] = {
    {"setWorldShaderContextAmbient", "setWorldShaderContextLight", "setWorldShaderContextLightSpotMapping",
     "setWorldShaderContextDaylight", "setWorldShaderContextLightAndAmbient", "setWorldShaderContextLightShadowOne",
     "setWorldShaderContextLightShadowFourty", "setWorldShaderContextLightShadowSpotlight",
     "setWorldShaderContextLightShadowSpot"},
    {"setAddedShaderContextAmbient", "setAddedShaderContextLight", "setAddedShaderContextLightSpotMapping",
     "setAddedShaderContextDaylight", "setAddedShaderContextLightAndAmbient", "setAddedShaderContextLightShadowOne",
     "setAddedShaderContextLightShadowFourty", "setAddedShaderContextLightShadowSpotlight",
     "setAddedShaderContextLightShadowSpot"}};
const char* const kMaterialNames[CONTEXTS] = {
    "setMaterialShaderContextAmbient",          "setMaterialShaderContextLight",
    "setMaterialShaderContextLightSpotMapping", "setMaterialShaderContextDaylight",
    "setMaterialShaderContextLightAndAmbient",  "setMaterialShaderContextLightShadowOne",
    "setMaterialShaderContextLightShadowFourty", "setMaterialShaderContextLightShadowSpotlight",
    "setMaterialShaderContextLightShadowSpot"};

CObject3D* Object(Table t, int n, const char* name) {
  return t == WORLD ? ScriptWorldObject(n, name) : ScriptAddedObject(n, name);
}

void Place(CObject3D* o, int context, int shd, CVertexBuffer* fx) {
  o->PassContexts[context] = fx;
  o->PassValues[context] = short(shd);
  fx->effectNumber = kKinds[context];
}

int Context(Variable* args, Table t, int context) {
  const char* name = kNames[t][context];
  CObject3D* o = Object(t, ArgInt(args, 0), name);
  if (!o) return 0;
  const int shd = ArgInt(args, 1);
  CVertexBuffer* fx = ScriptShaderEffect(shd, name);
  if (!fx) return -1;
  Place(o, context, shd, fx);
  return 0;
}

// Texture slot m's material object, made empty when missing; null, refused,
// outside the texture slots.
CObject3D* Material(int m, const char* name) {
  if (m < 0 || m >= MATERIAL_SLOTS || !ActualScene) {
    ScriptRefuse(name, kTextureOut);
    return nullptr;
  }
  CObject3D*& o = ActualScene->MaterialObjects[m];
  if (!o) o = new CObject3D;
  return o;
}

int MaterialContext(Variable* args, int context) {
  const char* name = kMaterialNames[context];
  const int shd = ArgInt(args, 1);
  CVertexBuffer* fx = ScriptShaderEffect(shd, name);
  if (!fx) return -1;
  CObject3D* o = Material(ArgInt(args, 0), name);
  if (!o) return -1;
  Place(o, context, shd, fx);
  return 0;
}

void SetPass(CObject3D* o, int pass, CVertexBuffer* fx) {
  if (pass == EDGES) o->EdgeEffect = fx;
  else o->PassVB[pass] = fx;
}

// A negative shd gives the pass its built-in effect back.
int Pass(Variable* args, Table t, int pass, const char* name) {
  CObject3D* o = Object(t, ArgInt(args, 0), name);
  if (!o) return 0;
  const int shd = ArgInt(args, 1);
  if (shd < 0) {
    SetPass(o, pass, nullptr);
    return 0;
  }
  CVertexBuffer* fx = ScriptShaderEffect(shd, name);
  if (!fx) return -1;
  SetPass(o, pass, fx);
  return 0;
}

int MaterialPass(Variable* args, int pass, const char* name) {
  CVertexBuffer* fx = ScriptShaderEffect(ArgInt(args, 1), name);
  if (!fx) return -1;
  CObject3D* o = Material(ArgInt(args, 0), name);
  if (!o) return -1;
  SetPass(o, pass, fx);
  fx->effectNumber = MATERIAL_KIND;
  return 0;
}

int AmbientNull(Variable* args, Table t, const char* name) {
  if (CObject3D* o = Object(t, ArgInt(args, 0), name)) {
    o->PassContexts[0] = nullptr;
    o->PassValues[0] = AMBIENT_OFF;
  }
  return 0;
}

void ClearContexts(CObject3D* o) {
  for (int k = 0; k < CONTEXTS; ++k) o->PassContexts[k] = nullptr, o->PassValues[k] = -1;
}

int Reset(Variable* args, Table t, const char* name) {
  if (CObject3D* o = Object(t, ArgInt(args, 0), name)) {
    ClearContexts(o);
    o->PassVB[DEPTH] = o->PassVB[DEPTH_MAPPING] = nullptr;
    o->EdgeEffect = nullptr;
  }
  return 0;
}

int Params(Variable* args, Table t, bool vertex, const char* name) {
  if (CObject3D* o = Object(t, ArgInt(args, 0), name)) {
    CVector4& p = vertex ? o->VSParam : o->PSParam;
    p.Init(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4));
  }
  return 0;
}

// A reference number of the scene's table, 0 to 127; refused otherwise.
bool ReferenceOk(int ref, const char* name) {
  if (ref >= 0 && ref < SCENE_EFFECT_NUMBERS) return true;
  ScriptRefuseOverbounds(name, ref, SCENE_EFFECT_NUMBERS - 1);
  return false;
}

}  // namespace

int script_world_ambient_shader(Variable* args) { return Context(args, WORLD, 0); }
int script_world_light_shader(Variable* args) { return Context(args, WORLD, 1); }
int script_world_spotm_shader(Variable* args) { return Context(args, WORLD, 2); }
int script_world_daylight_shader(Variable* args) { return Context(args, WORLD, 3); }
int script_world_lightandamb_shader(Variable* args) { return Context(args, WORLD, 4); }
int script_world_one_shader(Variable* args) { return Context(args, WORLD, 5); }
int script_world_fourty_shader(Variable* args) { return Context(args, WORLD, 6); }
int script_world_spotlight_shader(Variable* args) { return Context(args, WORLD, 7); }
int script_world_spot_shader(Variable* args) { return Context(args, WORLD, 8); }
int script_added_ambient_shader(Variable* args) { return Context(args, ADDED, 0); }
int script_added_light_shader(Variable* args) { return Context(args, ADDED, 1); }
int script_added_spotm_shader(Variable* args) { return Context(args, ADDED, 2); }
int script_added_daylight_shader(Variable* args) { return Context(args, ADDED, 3); }
int script_added_lightandamb_shader(Variable* args) { return Context(args, ADDED, 4); }
int script_added_one_shader(Variable* args) { return Context(args, ADDED, 5); }
int script_added_fourty_shader(Variable* args) { return Context(args, ADDED, 6); }
int script_added_spotlight_shader(Variable* args) { return Context(args, ADDED, 7); }
int script_added_spot_shader(Variable* args) { return Context(args, ADDED, 8); }
int script_mat_ambient_shader(Variable* args) { return MaterialContext(args, 0); }
int script_mat_light_shader(Variable* args) { return MaterialContext(args, 1); }
int script_mat_spotm_shader(Variable* args) { return MaterialContext(args, 2); }
int script_mat_daylight_shader(Variable* args) { return MaterialContext(args, 3); }
int script_mat_lightandamb_shader(Variable* args) { return MaterialContext(args, 4); }
int script_mat_one_shader(Variable* args) { return MaterialContext(args, 5); }
int script_mat_fourty_shader(Variable* args) { return MaterialContext(args, 6); }
int script_mat_spotlight_shader(Variable* args) { return MaterialContext(args, 7); }
int script_mat_spot_shader(Variable* args) { return MaterialContext(args, 8); }

int script_world_ambient_shader_null(Variable* args) {
  return AmbientNull(args, WORLD, "setWorldShaderContextAmbientNull");
}
int script_added_ambient_shader_null(Variable* args) {
  return AmbientNull(args, ADDED, "setAddedShaderContextAmbientNull");
}

int script_world_shaderzbuffer(Variable* args) { return Pass(args, WORLD, DEPTH, "setWorldShaderContextZBuffer"); }
int script_added_shaderzbuffer(Variable* args) { return Pass(args, ADDED, DEPTH, "setAddedShaderContextZBuffer"); }
int script_world_shaderzbuffermapping(Variable* args) {
  return Pass(args, WORLD, DEPTH_MAPPING, "setWorldShaderContextZBufferMapping");
}
int script_added_shaderzbuffermapping(Variable* args) {
  return Pass(args, ADDED, DEPTH_MAPPING, "setAddedShaderContextZBufferMapping");
}
int script_added_shaderedgesdg(Variable* args) { return Pass(args, ADDED, EDGES, "setAddedShaderContextEdgesDG"); }
int script_mat_shaderzbuffer(Variable* args) { return MaterialPass(args, DEPTH, "setMaterialShaderContextZBuffer"); }
int script_mat_shaderzbuffermapping(Variable* args) {
  return MaterialPass(args, DEPTH_MAPPING, "setMaterialShaderContextZBufferMapping");
}
int script_mat_shaderedgesdg(Variable* args) { return MaterialPass(args, EDGES, "setMaterialShaderContextEdgesDG"); }

int script_world_reset_shaders(Variable* args) { return Reset(args, WORLD, "resetWorldShaderContext"); }
int script_added_reset_shaders(Variable* args) { return Reset(args, ADDED, "resetAddedShaderContext"); }

int script_mat_reset_shaders(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ActualScene || n < 0 || n >= SCENE_MATERIALS || !ActualScene->MaterialObjects[n]) return -1;
  ClearContexts(ActualScene->MaterialObjects[n]);
  return 0;
}

int script_mat_reset_shader(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ActualScene || n < 0 || n >= SCENE_MATERIALS) return 0;
  CObject3D*& o = ActualScene->MaterialObjects[n];
  ScriptReleaseObject(ActualScene, -1, -1, o);
  o = nullptr;
  return 0;
}

int script_world_paramVS(Variable* args) { return Params(args, WORLD, true, "setWorldVSParam"); }
int script_added_paramVS(Variable* args) { return Params(args, ADDED, true, "setAddedVSParam"); }
int script_world_paramPS(Variable* args) { return Params(args, WORLD, false, "setWorldPSParam"); }
int script_added_paramPS(Variable* args) { return Params(args, ADDED, false, "setAddedPSParam"); }

int script_reference_shader(Variable* args) {
  const char* name = "setShaderReference";
  const int ref = ArgInt(args, 0), shd = ArgInt(args, 1);
  if (!ScriptShaderEffect(shd, name) || !ReferenceOk(ref, name)) return -1;
  return ActualScene->SetShaderReference(ref, shd);
}

int script_restore_reference_shader(Variable* args) {
  const int ref = ArgInt(args, 0);
  if (!ReferenceOk(ref, "restoreShaderReference") || !ActualScene) return -1;
  return ActualScene->RestoreShaderReference(ref);
}
