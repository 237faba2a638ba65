#include "scriptapi/world/shaderparams.h"

#include <string.h>  // Required for: strlen(), memcpy()

#include "editor/text/editinput.h"    // Required for: RENDERX, RENDERY
#include "editor/text/publicvalues.h"  // Required for: AddShaderVariablePublic() and its kin
#include "foundation/globals.h"       // Required for: TIME_WATER
#include "render/api.h"               // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_anim.h"    // Required for: saREFLECTION
#include "scriptapi/world/shaders.h"  // Required for: ScriptShaderSlotOk()

int PUBLIC_VARIABLES = 0;

namespace {

enum { SECONDARY1 = 50038, SECONDARY21 = 50058, SHADER_ARRAY = 256 };

// Sets a matrix parameter of slot args 0's effect, named by args 1.
int NamedMatrix(Variable* args, const char* name, const CMatrix& m) {
  CVertexBuffer* fx = ScriptShaderEffect(ArgInt(args, 0), name);
  if (!fx) return -1;
  fx->setMatrix(ArgText(args, 1), m);
  return 0;
}

// The same with one of the effect's own matrix setters.
int EffectMatrix(Variable* args, const char* name, void (CVertexBuffer::*set)(const char*)) {
  CVertexBuffer* fx = ScriptShaderEffect(ArgInt(args, 0), name);
  if (!fx) return -1;
  (fx->*set)(ArgText(args, 1));
  return 0;
}

int Texture(Variable* args, const char* name, bool vertex) {
  CVertexBuffer* fx = ScriptShaderEffect(ArgInt(args, 0), name);
  if (!fx) return -1;
  const int nt = ScriptTextureNumber(ArgInt(args, 2));
  if (vertex) fx->setTextureVS(ArgText(args, 1), nt);
  else fx->setTexture(ArgText(args, 1), nt);
  return 0;
}

// Parameter args 1 of slot args 0 set to (x, y, z[, w]); published when asked.
int Vector(Variable* args, const char* name, const float* v, int components, bool publish) {
  CVertexBuffer* fx = ScriptShaderEffect(ArgInt(args, 0), name);
  if (!fx) return -1;
  const char* param = ArgText(args, 1);
  if (components == 1) fx->setFloat(param, v[0]);
  else if (components == 3) fx->setVector(param, CVector{v[0], v[1], v[2]});
  else fx->setVector4(param, CVector4{v[0], v[1], v[2], v[3]});
  if (publish || PUBLIC_VARIABLES) {
    const float w = components == 4 ? v[3] : 0.0f;
    if (components == 1) AddShaderVariablePublic(ArgInt(args, 0), param, v[0], v[0], v[0], 0);
    else AddShaderVariablePublic(ArgInt(args, 0), param, v[0], v[1], v[2], w);
  }
  return 0;
}

int Float(Variable* args, const char* name, bool publish) {
  const float f = ArgFloat(args, 2);
  return Vector(args, name, &f, 1, publish);
}

int VectorArg(Variable* args, const char* name, bool publish) {
  if (!ScriptShaderEffect(ArgInt(args, 0), name)) return -1;
  const float* v = ArgVector(args, 2, name);
  return v ? Vector(args, name, v, 3, publish) : -1;
}

int XYZ(Variable* args, const char* name, bool publish) {
  const float v[3] = {ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4)};
  return Vector(args, name, v, 3, publish);
}

int XYZW(Variable* args, const char* name, bool publish) {
  const float v[4] = {ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4), ArgFloat(args, 5)};
  return Vector(args, name, v, 4, publish);
}

// Element index of an effect's array, 0 to 255; refused otherwise.
bool ArrayIndexOk(int index, const char* name) {
  if (index >= 0 && index < SHADER_ARRAY) return true;
  ScriptRefuseOverbounds(name, index, SHADER_ARRAY - 1);
  return false;
}

// The running program's global variable of that name, or null.
Variable* Global(const char* name) {
  Fonction* f = ScriptCallingFunction();
  if (!f || !f->globals) return nullptr;
  const int i = f->QuelleVariableGlobale(name);
  return i >= 0 && i < f->nglobals ? &f->globals[i] : nullptr;
}

}  // namespace

int ScriptTextureNumber(int nt) { return nt >= SECONDARY1 && nt <= SECONDARY21 ? -(nt - SECONDARY1 + 1) : nt; }

CVertexBuffer* ScriptShaderEffect(int n, const char* name) {
  return ScriptShaderSlotOk(n, name) ? ActualScene->ScriptShaders[n] : nullptr;
}

const char* ScriptPublicEffectName(int slot) {
  if (!ActualScene || slot < 0 || slot >= SCENE_SCRIPT_SHADERS || !ActualScene->ScriptShaders[slot]) return nullptr;
  return ActualScene->ScriptShaderNames[slot];
}

void ScriptPublicEffectSetVector(int slot, const char* name, const float* xyzw) {
  if (!ScriptPublicEffectName(slot) || !name || !xyzw) return;
  ActualScene->ScriptShaders[slot]->setVector4(name, CVector4{xyzw[0], xyzw[1], xyzw[2], xyzw[3]});
}

int script_overclass_by_shader(Variable* args) {
  CVertexBuffer* fx = ScriptShaderEffect(ArgInt(args, 0), "setQuadShader");
  if (!fx) return -1;
  Render.SetOverClassQuadEffect(fx);
  return 0;
}

int script_overclass_by_shader_null(Variable*) {
  Render.Flush();
  Render.SetOverClassQuadEffect(nullptr);
  return 0;
}

int script_set_shaders_texture(Variable* args) { return Texture(args, "setShaderTexture", false); }
int script_set_shaders_texture_vs(Variable* args) { return Texture(args, "setVertexShaderTexture", true); }

int script_set_shaders_texture_shd(Variable* args) {
  CVertexBuffer* fx = ScriptShaderEffect(ArgInt(args, 0), "setShaderTextureShadowMap");
  if (!fx) return -1;
  fx->setTexture(ArgText(args, 1), ActualScene->shadowMappingPrecision ? -14 : -9);
  return 0;
}

int script_set_shaders_float(Variable* args) { return Float(args, "setFloat", false); }
int script_set_shaders_vector(Variable* args) { return VectorArg(args, "setVector", false); }
int script_set_shaders_vectorxyz(Variable* args) { return XYZ(args, "setVectorXYZ", false); }
int script_set_shaders_vectorxyzw(Variable* args) { return XYZW(args, "setVectorXYZW", false); }
int script_set_shaders_float_public(Variable* args) { return Float(args, "setFloat", true); }
int script_set_shaders_vector_public(Variable* args) { return VectorArg(args, "setVector", true); }
int script_set_shaders_vectorxyz_public(Variable* args) { return XYZ(args, "setVectorXYZ", true); }
int script_set_shaders_vectorxyzw_public(Variable* args) { return XYZW(args, "setVectorXYZW", true); }

int script_set_shaders_matrix(Variable* args) {
  const char* name = "setMatrix";
  if (!ScriptShaderEffect(ArgInt(args, 0), name)) return -1;
  const float* m = ArgMatrix(args, 2, name);
  if (!m) return -1;
  CMatrix c;
  CMatrixFromScriptMatrix(&c, m);
  return NamedMatrix(args, name, c);
}

int script_set_shaders_vector_array(Variable* args) {
  const char* name = "setArrayVector";
  CVertexBuffer* fx = ScriptShaderEffect(ArgInt(args, 0), name);
  if (!fx) return -1;
  const int index = ArgInt(args, 2);
  if (!ArrayIndexOk(index, name)) return -1;
  const float* v = ArgVector(args, 3, name);
  if (!v) return -1;
  fx->setVectorArrayElement(ArgText(args, 1), index, CVector{v[0], v[1], v[2]});
  return 0;
}

int script_set_shaders_matrix_array(Variable* args) {
  const char* name = "setArrayMatrix";
  CVertexBuffer* fx = ScriptShaderEffect(ArgInt(args, 0), name);
  if (!fx) return -1;
  const int index = ArgInt(args, 2);
  if (!ArrayIndexOk(index, name)) return -1;
  const float* m = ArgMatrix(args, 3, name);
  if (!m) return -1;
  CMatrix c;
  CMatrixFromScriptMatrix(&c, m);
  fx->setMatrixArrayElement(ArgText(args, 1), index, c);
  return 0;
}

int script_set_shaders_matrix_world_view_proj(Variable* args) {
  return EffectMatrix(args, "setWorldViewProj", &CVertexBuffer::setMatrixWorldViewProj);
}
int script_set_shaders_matrix_world(Variable* args) {
  return EffectMatrix(args, "setWorld", &CVertexBuffer::setMatrixWorld);
}
int script_set_shaders_matrix_viewproj(Variable* args) {
  return EffectMatrix(args, "setViewProj", &CVertexBuffer::setMatrixViewProj);
}
int script_set_shaders_matrix_viewprojtex(Variable* args) {
  return EffectMatrix(args, "setViewProjTex", &CVertexBuffer::setMatrixViewProjTex);
}
int script_set_shaders_matrix_view(Variable* args) { return NamedMatrix(args, "setView", Render.view); }
int script_set_shaders_matrix_invview(Variable* args) {
  return NamedMatrix(args, "setInverseView", Render.view.Inverse4x4());
}
int script_set_shaders_matrix_invviewproj(Variable* args) {
  return NamedMatrix(args, "setInverseViewProj", (Render.view * Render.proj).Inverse4x4());
}
int script_set_shaders_matrix_viewport(Variable* args) { return NamedMatrix(args, "setViewport", Render.screen); }
int script_set_shaders_matrix_proj2d(Variable* args) { return NamedMatrix(args, "setOrthoProj", Render.proj2D); }
int script_set_shaders_matrix_reflection(Variable* args) {
  return NamedMatrix(args, "setReflection", saREFLECTION);
}
int script_load_shaders_matrix_reflection(Variable* args) {
  return NamedMatrix(args, "setProcessReflection", Render.reflection);
}

int script_set_shaders_vector_aspect(Variable* args) {
  // The water's aspect is set before the slot is looked at.
  const int w = Render.GetWidth(), h = Render.GetHeight();
  const CVector aspect = {float(RENDERX) / float(w), float(RENDERY) / float(h), TIME_WATER};
  if (ActualScene) ActualScene->waterScale = aspect;
  CVertexBuffer* fx = ScriptShaderEffect(ArgInt(args, 0), "setAspect");
  if (!fx) return -1;
  fx->setVector(ArgText(args, 1), CVector{aspect.x * 0.5f, aspect.y * -0.5f, aspect.z});
  return 0;
}

int script_set_shaders_public(Variable* args) {
  PUBLIC_VARIABLES = ArgInt(args, 0);
  return 0;
}

int script_set_global_int_public(Variable* args) {
  if (Variable* v = Global(ArgText(args, 0))) AddIntVariablePublic(v);
  return 0;
}

int script_set_global_float_public(Variable* args) {
  if (Variable* v = Global(ArgText(args, 0))) AddFloatVariablePublic(v);
  return 0;
}

int script_set_global_vector_public(Variable* args) {
  if (Variable* v = Global(ArgText(args, 0))) AddVectorVariablePublic(v);
  return 0;
}

int script_shdmap_setvarname(Variable* args) {
  if (!ActualScene) return 0;
  const char* name = ArgText(args, 0);
  const long long n = (long long)strlen(name), room = (long long)sizeof ActualScene->shadowMapSizeVarName;
  char* into = ActualScene->shadowMapSizeVarName;
  if (n >= room) {
    ScriptRefuseOverbounds("setShadowMapSizeVarName", n, room - 1);
    return 0;
  }
  memcpy(into, name, n + 1);
  return 0;
}

int script_shdmap_getsize1(Variable*) { return ActualScene ? ActualScene->shadowMapSizeOne : 0; }
int script_shdmap_getsize4(Variable*) { return ActualScene ? ActualScene->shadowMapSizeFourty : 0; }
