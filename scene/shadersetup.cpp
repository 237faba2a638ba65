// The scene's 64 script shaders: release, in-use marks and the parameters the
// passes share with them (matrices, light, shadow-map size, fall-off), for this
// scene and its registered secondary scenes; the objects' depth contexts; and the
// per-group callbacks of the passes.
#include "scene/shadersetup.h"

#include <stdio.h>
#include <string.h>

#include "foundation/globals.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

// A shader of this number takes part only while an object names it.
const int kUnnumberedShader = 77;
// Contexts 0 to 8 name the lit passes' shaders; 0 ambient, 4 light and ambient,
// 5 one shadow map.
const int kPassContexts = 9;
const int kAmbientContext = 0, kLightAndAmbientContext = 4, kShadowOneContext = 5;

CVertexBuffer* Context(CObject3D* o, int k) { return static_cast<CVertexBuffer*>(o->PassContexts[k]); }

// The scene's interface; a scene without one (a secondary scene never shown on
// its own) reads the interface that draws, as the view-projection setters do.
C3DAPIBASE* Interface(QEL* q) { return q->Renderer ? q->Renderer : TheClass3DAPI; }

const CMatrix& Reflection(QEL* q) {
  static const CMatrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  C3DAPIBASE* api = Interface(q);
  return api ? api->reflection : identity;
}

// The reciprocal, 0 for 0 (a light without attenuation or range).
float Reciprocal(float v) { return v != 0 ? 1.0f / v : 0.0f; }

void SetAmbient(CVertexBuffer* fx, const CRGBA& c) {
  if (fx) fx->setRGBA("Ambient", c.r, c.g, c.b, c.a);
}

// Every registered secondary scene but this one.
template <class F>
void ForSecondaries(QEL* q, F f) {
  if (q->LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
    QEL* other = e->data ? e->data->scene : nullptr;
    if (other && other != q) f(other);
  }
}

}  // namespace

void QEL::ForgetScriptShader(int k) {
  if (k < 0 || k >= SCENE_SCRIPT_SHADERS || !ScriptShaders[k]) return;
  CVertexBuffer* fx = ScriptShaders[k];
  if (Renderer) Renderer->ForgetEffect(fx);
  for (int ref = 0; ref < SCENE_EFFECT_NUMBERS; ++ref) {
    const int slot = EffectReference[ref];
    if (slot >= 0 && slot < SCENE_SCRIPT_SHADERS && ScriptShaders[slot] == fx) RestoreShaderReference(ref);
  }
  auto clear = [fx](CObject3D* o) {
    if (!o) return;
    for (void*& c : o->PassContexts)
      if (c == fx) c = nullptr;
    for (CVertexBuffer*& c : o->PassVB)
      if (c == fx) c = nullptr;
    if (o->EdgeEffect == fx) o->EdgeEffect = nullptr;
  };
  const int world = nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS;
  const int added = nbAdded < SCENE_OBJECTS ? nbAdded : SCENE_OBJECTS;
  for (int n = 0; n < world; ++n) clear(World[n]);
  for (int n = 0; n < added; ++n) clear(Added[n]);
  for (int n = 0; n < SCENE_MATERIALS; ++n) clear(MaterialObjects[n]);
}

void QEL::clean_shaders() {
  for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k) {
    CVertexBuffer* fx = ScriptShaders[k];
    if (!fx) continue;
    ForgetScriptShader(k);
    for (int m = k + 1; m < SCENE_SCRIPT_SHADERS; ++m)  // one shader in two slots: released once
      if (ScriptShaders[m] == fx) ScriptShaders[m] = nullptr;
    DELETEVERTEXBUFFER(fx);
    ScriptShaders[k] = nullptr;
  }
  nbScriptShaders = 0;
}

// In-use marks of the shaders the added and material objects name.
static void MarkNamedShaders(QEL* q) {
  auto mark = [](CObject3D* o) {
    if (!o) return;
    for (int c = 0; c < kPassContexts; ++c)
      if (CVertexBuffer* fx = Context(o, c)) fx->inUse = 1;
  };
  const int added = q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS;
  for (int n = 0; n < added; ++n) mark(q->Added[n]);
  for (int n = 0; n < SCENE_MATERIALS; ++n) mark(q->MaterialObjects[n]);
}

int QEL::CheckIfVariableNameShadersAreOk() {
  for (CVertexBuffer* fx : ScriptShaders)
    if (fx) fx->inUse = 0;
  MarkNamedShaders(this);
  int wrong = 0;
  for (CVertexBuffer* fx : ScriptShaders) {
    if (!fx || !fx->inUse) continue;
    if (VertexProgramDefinedVar(fx, "AMBIENT") && !VertexProgramDefinedVar(fx, "Ambient")) wrong = 1;
    if (VertexProgramDefinedVar(fx, "COLOR") && !VertexProgramDefinedVar(fx, "Color")) wrong = 1;
  }
  return wrong;
}

void QEL::SetupBaseEffectsSingle() {
  for (CVertexBuffer* fx : ScriptShaders)
    if (fx) fx->inUse = fx->effectNumber >= 0 && fx->effectNumber != kUnnumberedShader;
  MarkNamedShaders(this);
  for (CVertexBuffer* fx : ScriptShaders) {
    if (!fx || !fx->inUse) continue;
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setMatrix("REFLEC", Reflection(this));
    if (shadowsMethod >= 2) fx->setVector("MULTI", VECTOR_MULTI);
  }
  for (CVertexBuffer* fx : ScriptShaders)
    if (fx) fx->contextStamp = -1234567;

  const int world = nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS;
  for (int n = 0; n < world; ++n) {
    CObject3D* o = World[n];
    if (!o) continue;
    SetAmbient(Context(o, kAmbientContext), Ambient);
    if (o->Status == 2) SetAmbient(Context(o, kLightAndAmbientContext), Ambient);
  }
  auto placed = [this](CObject3D* o) {
    if (!o) return;
    SetAmbient(Context(o, kAmbientContext), Ambient);
    if ((o->Status2 & 3) == 2) {
      SetAmbient(Context(o, kLightAndAmbientContext), Ambient);
      SetAmbient(Context(o, kShadowOneContext), Ambient);
    }
  };
  const int added = nbAdded < SCENE_OBJECTS ? nbAdded : SCENE_OBJECTS;
  for (int n = 0; n < added; ++n) placed(Added[n]);
  for (int n = 0; n < SCENE_MATERIALS; ++n) placed(MaterialObjects[n]);
}

void QEL::SetupBaseEffects() {
  SetupBaseEffectsSingle();
  ForSecondaries(this, [](QEL* s) { s->SetupBaseEffectsSingle(); });
}

void QEL::SetupDynamicLightEffectsSingle(int n) {
  C3DAPIBASE* api = Interface(this);
  if (!api || n < 0 || n >= RENDER_LIGHTS) return;
  const CLight3D& l = api->lights[n];
  const CVector position = {l.pos[0], l.pos[1], l.pos[2]};
  const CVector4 range = {l.range, 0.7f * l.range, 3.3333333f * Reciprocal(l.range), 0};
  for (CVertexBuffer* fx : ScriptShaders) {
    if (!fx || !fx->inUse) continue;
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setMatrix("REFLEC", Reflection(this));
    fx->setVector("MULTI", VECTOR_MULTI);
    fx->setPoint("Light", position);
    fx->setRGB("Color", l.color[0], l.color[1], l.color[2]);
    fx->setFloat("Attenuation", Reciprocal(l.attenuation));
    fx->setVector4("Range", range);
  }
}

void QEL::SetupDynamicLightEffects(int n) {
  SetupDynamicLightEffectsSingle(n);
  ForSecondaries(this, [n](QEL* s) { s->SetupDynamicLightEffectsSingle(n); });
}

void QEL::SetupSecondarySceneSizeValueSingle(int which) {
  if (!shadowMapSizeVarName[0]) return;
  const int s = which >= 0 ? shadowMapSizeFourty : shadowMapSizeOne;
  if (s <= 0) return;
  const CVector size = {static_cast<float>(s), 1.0f / static_cast<float>(s), 0};
  for (CVertexBuffer* fx : ScriptShaders)
    if (fx && fx->inUse) fx->setVector(shadowMapSizeVarName, size);
}

void QEL::SetupSecondarySceneSizeValue(int which) {
  shadowMapSizeVarName[sizeof shadowMapSizeVarName - 1] = 0;
  if (!shadowMapSizeVarName[0]) return;
  SetupSecondarySceneSizeValueSingle(which);
  ForSecondaries(this, [this, which](QEL* s) {
    memcpy(s->shadowMapSizeVarName, shadowMapSizeVarName, sizeof s->shadowMapSizeVarName);
    s->shadowMapSizeOne = shadowMapSizeOne;
    s->shadowMapSizeFourty = shadowMapSizeFourty;
    s->SetupSecondarySceneSizeValueSingle(which);
  });
}

void QEL::SetupShadersRefsSingle(const char* name, CVector light) {
  for (CVertexBuffer* fx : ScriptShaders) {
    if (!fx || !fx->inUse) continue;
    if (name) fx->setMatrixViewProj(name);
    fx->setPoint("LIGHTPOS", light);
    fx->setVector("MULTI", VECTOR_MULTI);
  }
}

void QEL::SetupShadersFalloffSingle(CVector f) {
  for (CVertexBuffer* fx : ScriptShaders)
    if (fx && fx->inUse) fx->setVector("FALLOFF", f);
}

void QEL::SetupShadersFalloff(CVector f) {
  SetupShadersFalloffSingle(f);
  ForSecondaries(this, [f](QEL* s) { s->SetupShadersFalloffSingle(f); });
}

// The name of the view-projection of a depth-mapping context for a kind; null: none.
static const char* ReferenceName(int kind) {
  if (kind < 0 || kind == 666) return "REF";
  static const char* const names[4] = {"REF1", "REF2", "REF3", "REF4"};
  return kind < 4 ? names[kind] : nullptr;
}

void QEL::SetupVBZsSingle(int kind, CVector light) {
  const char* reference = ReferenceName(kind);
  auto setup = [&](CObject3D* o) {
    if (!o) return;
    if (CVertexBuffer* z = o->PassVB[0]) {
      z->setMatrixViewProj("VIEWPROJ");
      z->setPoint("LIGHTPOS", light);
      z->setVector("MULTI", VECTOR_MULTI);
    }
    if (CVertexBuffer* m = o->PassVB[1]) {
      m->setVector("MULTI", VECTOR_MULTI);
      m->setPoint("LIGHTPOS", light);
      if (reference) m->setMatrixViewProj(reference);
    }
  };
  for (int n = 0; n < SCENE_MATERIALS; ++n) setup(MaterialObjects[n]);
  const int world = nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS;
  for (int n = 0; n < world; ++n) setup(World[n]);
  const int added = nbAdded < SCENE_OBJECTS ? nbAdded : SCENE_OBJECTS;
  for (int n = 0; n < added; ++n) setup(Added[n]);
}

// ---------------------------------------------------------------------------
// Context functions.

namespace {

void BindTexture(CVertexBuffer* fx, int texture) {
  if (fx) fx->setTexture("Tex", texture + TAG_SMOOTH_DECALNT);
}
void BindBump(CVertexBuffer* fx, int texture) {
  if (fx) fx->setTexture("Bump", texture + RENDER_NORMAL_OFFSET);
}
bool BindWhenLit(CVertexBuffer* fx, int texture, int lights, int bit) {
  if (!(lights & bit)) return false;
  BindTexture(fx, texture);
  BindBump(fx, texture);
  return true;
}

}  // namespace

bool smoothing_set00(CVertexBuffer* effect, int texture, int, int) {
  BindTexture(effect, texture);
  BindBump(effect, texture);
  return true;
}

bool smoothing_settex(CVertexBuffer* effect, int texture, int, int) {
  BindTexture(effect, texture);
  return true;
}

bool smoothing_set_ambient(CVertexBuffer* effect, int texture, int, int) {
  BindTexture(effect, texture);
  BindBump(effect, texture);
  return true;
}

bool smoothing_set1(CVertexBuffer* effect, int texture, int, int lights) {
  return BindWhenLit(effect, texture, lights, 1);
}
bool smoothing_set2(CVertexBuffer* effect, int texture, int, int lights) {
  return BindWhenLit(effect, texture, lights, 2);
}
bool smoothing_set4(CVertexBuffer* effect, int texture, int, int lights) {
  return BindWhenLit(effect, texture, lights, 4);
}

// ---------------------------------------------------------------------------
// Light-map selectors.

namespace {

const int P[8] = {-1, 0, 2, 3, 4, 5, 6, 7};

bool LightSet(int lights) { return lights >= 0 && lights < 8; }

// The map of the group without light b, none standing for the map without any
// light; lightmap as it is when the set lacks b or is not a set of three lights.
int Without(int lightmap, int lights, int b, int none) {
  if (!LightSet(lights) || !(lights & b)) return lightmap;
  if (lights == b) return none;
  return lightmap - P[lights] + P[lights - b];
}

int WithoutPlain(int lightmap, int lights, int b) { return lightmap == 0 ? 0 : Without(lightmap, lights, b, 0); }

int WithoutA(int lightmap, int lights, int b) {
  if (lightmap == 0 || lightmap == 3) return 3;
  return Without(lightmap, lights, b, 3);
}

}  // namespace

int worldpart_without_light_0(int, int, int lightmap, int, int lights) { return WithoutPlain(lightmap, lights, 1); }
int worldpart_without_light_1(int, int, int lightmap, int, int lights) { return WithoutPlain(lightmap, lights, 2); }
int worldpart_without_light_2(int, int, int lightmap, int, int lights) { return WithoutPlain(lightmap, lights, 4); }

int worldpart_without_light_01(int, int, int lightmap, int, int lights) {
  const int v = WithoutPlain(lightmap, lights, 1);
  if (v == 0 || !LightSet(lights)) return v;
  return WithoutPlain(v, lights & ~1, 2);
}

int worldpart_without_light_0a(int, int, int lightmap, int, int lights) { return WithoutA(lightmap, lights, 1); }

int worldpart_without_light_1a(int, int, int lightmap, int, int lights) {
  const int v = WithoutA(lightmap, lights, 2);
  return v == 0 ? 3 : v;
}

int worldpart_without_light_2a(int, int, int lightmap, int, int lights) {
  const int v = WithoutA(lightmap, lights, 4);
  return v == 0 ? 3 : v;
}

int worldpart_without_light_01a(int, int, int lightmap, int, int lights) {
  if (lightmap == 3) return 3;
  if (!LightSet(lights)) return lightmap;
  int v = lightmap;
  if (lights & 1) v = lights == 1 ? 3 : lightmap - P[lights] + P[lights - 1];
  if (v == 0 || v == 3) return 3;
  const int l = lights & ~1;
  if (!(l & 2)) return v;
  if (l == 2) return 3;
  v = v - P[l] + P[l - 2];
  return v == 0 ? 3 : v;
}

int envmapping_shadow(int, int, int, int, int) { return 1024; }

int worldpart_test_draw0(int, int, int, int, int lights) { return lights & 1; }
int worldpart_test_draw1(int, int, int, int, int lights) { return (lights >> 1) & 1; }
int worldpart_test_draw2(int, int, int, int, int lights) { return (lights >> 2) & 1; }
