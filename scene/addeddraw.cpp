// Drawing of one added object with the scene's effects: the lit passes (ambient,
// up to three point lights, or environment mapping), the exterior passes (day
// light and one light), glass, and the single-light, ambient-only and flat draws.
#include "scene/addeddraw.h"

#include <initializer_list>
#include <vector>

#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"

namespace {

const int kNoOwnLight = -666;
const int kSkipAmbient = 666;
const float kSmallest = 1.1754944e-38f;

// SetParams kinds and values.
enum {
  DEPTH = 1, CULL = 4, BLEND = 6, STORED = 8, TARGET = 9, DEPTH_BIAS = 11, ALPHA = 21,
  DEPTH_ON = 1, WRITE_OFF = 17,
  ALPHA_ENABLE = 264, ALPHA_DISABLE = 265, ALPHA_REF = 16, GREATER = 257,
  BLEND_ALPHA = 1, BLEND_ADD = 104,
  CULL_SET = 1, CULL_BACK = 4, CULL_FRONT = 5,
};

int Count(int n) { return n < 0 ? 0 : (n > SCENE_OBJECTS ? SCENE_OBJECTS : n); }

CObject3D* AddedAt(const QEL* q, int n) { return n >= 0 && n < Count(q->nbAdded) ? q->Added[n] : nullptr; }
CObject3D* WorldAt(const QEL* q, int w) { return w >= 0 && w < Count(q->nbWorld) ? q->World[w] : nullptr; }


bool Glass(const CObject3D* o) { return (o->Status & 7) == 4; }
bool Exterior(const CObject3D* o) { return (o->Status2 & 3) == 2; }

// A light of the renderer's table in use.
bool LightOk(const C3DAPIBASE* api, int light) {
  return api && light >= 0 && light < RENDER_LIGHTS && light < api->lightCount;
}
CVector LightPosition(const C3DAPIBASE* api, int light) {
  const float* p = api->lights[light].pos;
  return CVector{p[0], p[1], p[2]};
}

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

// The linked world object of added object n in the scene `lights`, null for none.
CObject3D* Ground(const QEL* q, int n, const QEL* lights, int* index) {
  const int w = q->AddedGround[n];
  CObject3D* o = WorldAt(lights, w);
  *index = o ? w : -1;
  return o;
}

CVertexBuffer* Pick(CVertexBuffer* sceneEffect, CVertexBuffer* override) { return override ? override : sceneEffect; }

bool Holds(const QEL* q, const CVertexBuffer* slot, int position) {
  return slot && slot == q->SceneEffects[position];
}

// One call's object, buffer and the renderer values it restores.
struct Call {
  QEL* q;
  C3DAPIBASE* api;
  int n;
  CObject3D* o;
  CVertexBuffer* vb;
  bool morph;
  unsigned char lod;
  int translate;

  // "VSParams" and "PSParams": the clone's while a clone is drawn.
  void Vectors(CVertexBuffer* fx) const {
    SetObjectVectors(q, fx, o);
  }
  void Interpolant(CVertexBuffer* fx) const {
    if (morph && fx) fx->setFloat("Interpolant", vb->interpolant);
  }
  void Draw(CVertexBuffer* fx) const {
    api->SetEffect(fx);
    api->DrawVertexBuffer();
  }
  // The point-light parameters of light L, then the draw.
  void PointLight(CVertexBuffer* fx, int light) const {
    SetPointLightParameters(fx, api->lights[light]);
    Draw(fx);
  }
};

// Step 1 of the prologue: the call's object and buffer; false when nothing is drawn.
bool Open(QEL* q, int n, Call* c) {
  c->q = q;
  c->api = q->Renderer;
  c->n = n;
  c->o = AddedAt(q, n);
  c->vb = c->o ? q->AddedVB[n] : nullptr;
  if (!c->api || !c->vb) return false;
  if (q->honourShadowToggles && q->addedShadowToggle[n] == 1) return false;
  c->morph = q->HasKeys(n) > 0;
  return true;
}

// Steps 2 and 3: the low-detail flag by highlight, then by distance when scale > 0.
void LowDetail(Call* c, const CVector& at, float scale) {
  C3DAPIBASE* api = c->api;
  QEL* q = c->q;
  c->lod = api->lod;
  c->translate = api->textureTranslate;
  if (!api->lod && q->lodHighlight >= 0) api->SetLOD(c->n == q->lodHighlight);
  if (scale > 0 && q->ZFarLOD >= 0 && c->o->NoLodDraw < 0) {
    const CVector d = at - q->Camera;
    const float d2 = d.Norme2();
    float distance = d2 < kSmallest ? 0.0f : d.Norme();
    distance *= scale;
    if (distance > q->ZFarLOD) api->SetLOD(true);
  }
}

void AlphaTestOn(C3DAPIBASE* api) {
  api->SetParams(ALPHA, ALPHA_ENABLE);
  api->SetParams(ALPHA, ALPHA_REF);
  api->SetParams(ALPHA, GREATER);
}

void Close(const Call& c, bool materials) {
  c.api->SetFlag(-1);
  if (materials) c.q->Resetnfo(c.vb);
  c.api->SetEffect(nullptr);
  c.api->SetEffectContext(nullptr);
  c.api->SetParams(ALPHA, ALPHA_DISABLE);
  c.api->SetLOD(c.lod != 0);
  c.api->SetTextureTranslate(c.translate);
}

// The material slots of the buffer: entry s is slot s's material index (-1 for 0).
std::vector<int> MaterialSlots(QEL* q, CVertexBuffer* vb) {
  int groups = vb->material_groups.Count();
  if (vb->lod_buffer && vb->lod_buffer->material_groups.Count() > groups) groups = vb->lod_buffer->material_groups.Count();
  std::vector<int> slots((size_t)groups + 1, -1);
  slots.resize((size_t)q->GetMaterialRelatives(vb, slots.data()));
  return slots;
}

// The unit vector from p towards light L; zero for no light.
CVector TowardLight(const C3DAPIBASE* api, int light, const CVector& p) {
  if (!LightOk(api, light)) return CVector{0, 0, 0};
  CVector v = LightPosition(api, light) - p;
  v.Normalise();
  return v;
}

// The point-light effect of added objects and its override.
CVertexBuffer* AddedLightEffect(const Call& c, const CObject3D* m) {
  QEL* q = c.q;
  CVertexBuffer* slot = c.morph ? q->currentBumpWOMorphEffects(1) : q->currentBumpWOEffects(1);
  const bool basic = Holds(q, slot, c.morph ? FX_BUMPWO_A_MORPH_BASIC : FX_BUMPWO_A_BASIC);
  return Pick(slot, ObjectContext(m, basic ? CTX_LIGHT : CTX_SHADOW_FOURTY));
}

CVertexBuffer* AmbientEffect(const Call& c, const CObject3D* m) {
  return Pick(c.q->SceneEffects[c.morph ? FX_AMBIENT_MORPH : FX_AMBIENT], ObjectContext(m, CTX_AMBIENT));
}

// The ambient pass (none for an AmbientContextIndex of 666).
void AmbientPass(const Call& c, const CObject3D* m, CVertexBuffer* fx, const CMatrix& world, const CRGBA& ambient) {
  if (!fx || m->PassValues[0] == kSkipAmbient) return;
  fx->setMatrix("WORLD", world);
  c.Vectors(fx);
  fx->setRGB("Ambient", ambient);
  c.Draw(fx);
}

// Environment-mapped lighting of one material slot.
void EnvironmentMapped(const Call& c, const CObject3D* m, const int lights[3], const CVector& pos,
                       const CMatrix& world, const CMatrix& reflect, int lightPass) {
  QEL* q = c.q;
  C3DAPIBASE* api = c.api;
  int stage = q->shadowsMethod >= 2 ? 1 : q->drawingStage;
  int from = lights[0];
  if ((q->drawingStage == 1 || q->drawingStage == 2) && (lightPass == 2 || lightPass == 3)) from = lights[lightPass - 1];

  CVertexBuffer* envmap = c.morph ? q->currentBumpEnvmapEffects(1) : q->currentBumpEnvmapEffects(0);
  CVertexBuffer* fx = nullptr;
  if (stage == 0) {
    fx = Pick(q->SceneEffects[c.morph ? FX_BUMP_ENVMAP_MORPH_AMB : FX_BUMP_ENVMAP_AMB], ObjectContext(m, CTX_AMBIENT));
  } else if (stage == 2) {
    fx = Pick(envmap, ObjectContext(m, CTX_LIGHT));
  } else if (stage == 1) {
    AddedContext which = CTX_SHADOW_FOURTY;
    if (Holds(q, envmap, c.morph ? FX_BUMP_ENVMAP_MORPH_BASIC : FX_BUMP_ENVMAP_BASIC)) which = CTX_LIGHT;
    else if (Holds(q, envmap, c.morph ? FX_BUMP_ENVMAP_MORPH_ONE : FX_BUMP_ENVMAP_ONE)) which = CTX_SHADOW_ONE;
    fx = Pick(envmap, ObjectContext(m, which));
  }
  if (!fx) return;

  fx->setVector("VECLIGHT", TowardLight(api, from, pos));
  fx->setPoint("CAMERA", q->Camera);
  fx->setMatrix("REFLEC", reflect);
  fx->setMatrix("WORLD", world);
  c.Vectors(fx);
  c.Interpolant(fx);
  if (stage == 0) {
    fx->setRGB("Ambient", Exterior(m) ? q->Ambient : q->AmbientSecond);
    api->SetParams(BLEND, BLEND_ALPHA);
  } else if (stage == 2 || lightPass > 0) {
    api->SetParams(BLEND, BLEND_ADD);
  }
  c.Draw(fx);
}

// Point lights of one material slot in DrawAdded.
void PointLit(const Call& c, const CObject3D* m, const int lights[3], const CMatrix& world, const CMatrix& reflect,
              int excluded, bool lightPasses, const QEL* scene) {
  C3DAPIBASE* api = c.api;
  if ((m->Status & 7) == 7) api->SetTextureTranslate(0);
  CVertexBuffer* light = AddedLightEffect(c, m);
  CVertexBuffer* ambient = AmbientEffect(c, m);
  c.Interpolant(light);
  c.Interpolant(ambient);
  api->SetEffectContext(nullptr);
  auto drawn = [&](int L) { return lightPasses && L != excluded && LightOk(api, L); };

  const int pass = scene->lightPass;
  if (pass == -1 || pass == 0) AmbientPass(c, m, ambient, world, scene->AmbientSecond);
  if (!light) return;
  if (pass == -1) {
    light->setMatrix("WORLD", world);
    c.Vectors(light);
    light->setMatrix("REFLEC", reflect);
    for (int k = 0; k < 3; ++k)
      if (drawn(lights[k])) c.PointLight(light, lights[k]);
  } else if (pass >= 1 && pass <= 3) {
    light->setMatrix("WORLD", world);
    c.Vectors(light);
    const int L = lights[pass - 1];
    if (drawn(L)) {
      api->SetParams(DEPTH, DEPTH_ON);
      api->SetParams(DEPTH, WRITE_OFF);
      if (c.morph) api->SetParams(DEPTH_BIAS, 0);
      c.PointLight(light, L);
      if (c.morph) api->SetParams(DEPTH_BIAS, 0);
      api->SetParams(DEPTH, DEPTH_ON);
    }
  }
}

// The exterior passes of one material slot in DrawAddedExt: day light, day
// ambient, and light Lo.
void ExteriorLit(const Call& c, const CObject3D* m, int Lo, int dayLight, const CMatrix& world,
                 const CMatrix& reflect, int excluded, bool lightPasses, const QEL* scene) {
  QEL* q = c.q;
  C3DAPIBASE* api = c.api;
  if ((m->Status & 7) == 7) api->SetTextureTranslate(0);
  const bool mix = q->shadowsMethod == 2 || q->shadowsMethod == 3;
  CVertexBuffer* daySlot = mix ? (c.morph ? q->currentBumpWODMixMorphEffect() : q->currentBumpWODMixEffect())
                               : (c.morph ? q->currentBumpWOMorphEffects(2) : q->currentBumpWOEffects(2));
  const bool basic = Holds(q, daySlot, c.morph ? FX_BUMPWO_D_MORPH_BASIC : FX_BUMPWO_D_BASIC);
  CVertexBuffer* day = Pick(daySlot, ObjectContext(m, basic ? CTX_DAYLIGHT : CTX_SHADOW_ONE));
  CVertexBuffer* dayAmbient =
      Pick(q->SceneEffects[c.morph ? FX_BUMPWO_D_AMB_MORPH : FX_BUMPWO_D_AMB], ObjectContext(m, CTX_LIGHT_AND_AMBIENT));
  CVertexBuffer* ambient = AmbientEffect(c, m);
  CVertexBuffer* light = AddedLightEffect(c, m);
  for (CVertexBuffer* fx : {day, dayAmbient, ambient, light}) c.Interpolant(fx);
  api->SetEffectContext(nullptr);

  const bool dayAllowed = dayLight >= 0 && dayLight != excluded;
  const bool loDrawn = lightPasses && Lo != excluded && LightOk(api, Lo);
  auto dayPass = [&](CVertexBuffer* fx, bool withAmbient) {
    if (!fx) return;
    fx->setMatrix("WORLD", world);
    c.Vectors(fx);
    fx->setVector("LightDir", CVector{-q->DayLightVector.x, -q->DayLightVector.y, q->DayLightVector.z});
    fx->setRGB("Color", q->DayLightColor);
    if (withAmbient) fx->setRGB("Ambient", q->Ambient);
    c.Draw(fx);
  };
  auto loPass = [&]() {
    if (!light || !loDrawn) return;
    light->setMatrix("WORLD", world);
    c.Vectors(light);
    light->setMatrix("REFLEC", reflect);
    c.PointLight(light, Lo);
  };

  switch (scene->lightPass) {
    case -1:
      if (!q->dayLightOff) {
        if (dayAllowed) dayPass(dayAmbient, true);
        else AmbientPass(c, m, ambient, world, q->Ambient);
      } else if (dayAllowed) {
        dayPass(day, false);
      }
      loPass();
      break;
    case 0:
      if (!q->dayLightOff || q->inverseCulling) dayPass(dayAmbient, true);
      else AmbientPass(c, m, ambient, world, q->Ambient);
      break;
    case 1:
      if (dayAllowed) dayPass(day, false);
      break;
    case 2:
      loPass();
      break;
    default:
      break;
  }
}

// Glass: the environment view when asked, then back faces and front faces with
// the buffer's own effect and the environment texture.
void GlassDraw(const Call& c, const CMatrix& world, const CMatrix& reflect, int environment) {
  QEL* q = c.q;
  C3DAPIBASE* api = c.api;
  CVertexBuffer* vb = c.vb;
  api->SetParams(ALPHA, ALPHA_DISABLE);
  c.Interpolant(vb);

  const bool view = q->environmentTexture == q->environmentSurfaceTexture && environment >= 0;
  if (view) {
    const int current = api->getState(74);
    const int target = current == RENDER_UNSET ? RENDER_TARGET_WINDOW : current;
    if (q->drawingEnviro) {
      api->SetParams(CULL, CULL_SET);
      api->SetParams(CULL, CULL_FRONT);
      api->SetParams(DEPTH, DEPTH_ON);
      api->SetParams(TARGET, q->EnviroSurface);
      api->SetParams(STORED, 37);
      api->ClearVideoAndZBuffer();
      api->SetParams(ALPHA, ALPHA_DISABLE);
      q->DrawEnviro(q->Camera, c.n);
      q->BackToDrawingSurface(target);
    }
    AlphaTestOn(api);
    api->LoadViewMatrix(q->ViewMatrix);
    CVertexBuffer* effects[3] = {q->SceneEffects[FX_AMBIENT], q->currentBumpWOEffects(0), q->currentBumpWOEffects(2)};
    for (CVertexBuffer* fx : effects) {
      if (!fx) continue;
      fx->setMatrixViewProj("VIEWPROJ");
      fx->setMatrix("REFLEC", api->reflection);
    }
  }

  api->SetTexture(q->environmentTexture);
  CMatrix toward = Identity();
  toward.View(CVector{0, 0, 0}, q->Camera - c.o->Coo, 0);
  const CMatrix placed = world * reflect;
  auto faces = [&]() {
    vb->setMatrixViewProj("VIEWPROJ");
    vb->setMatrix("WORLD", placed);
    c.Vectors(vb);
    vb->setMatrix("LIGHT", toward);
    vb->setPoint("Camera", q->Camera);
    c.Draw(nullptr);
  };

  int back = CULL_BACK;
  if (view) {
    api->SetParams(CULL, CULL_BACK);
    api->SetParams(DEPTH, DEPTH_ON);
    api->SetParams(DEPTH, WRITE_OFF);
  } else {
    api->SetParams(DEPTH, DEPTH_ON);
    api->SetParams(DEPTH, WRITE_OFF);
    back = api->getState(80) == 1 ? CULL_FRONT : CULL_BACK;
    api->SetParams(CULL, back);
  }
  faces();
  api->SetParams(CULL, view ? CULL_FRONT : (back == CULL_BACK ? CULL_FRONT : CULL_BACK));
  api->SetParams(DEPTH, DEPTH_ON);
  faces();
}

// DrawAdded and DrawAddedExt.
int DrawLit(QEL* q, bool exterior, int n, int dayLight, const CVector& pos, const CMatrix& world,
            const CMatrix& reflect, int excluded, int environment, CMatrix* matrices, QEL* lights) {
  Call c;
  if (!Open(q, n, &c)) return 0;
  if (!lights) lights = q;
  C3DAPIBASE* api = c.api;
  CObject3D* o = c.o;
  LowDetail(&c, world.Translation(), exterior ? o->Lod : 0.0f);
  AlphaTestOn(api);
  if (exterior) api->SetParams(DEPTH, DEPTH_ON);
  api->SetVertexBuffer(c.vb);

  if (Glass(o)) {
    GlassDraw(c, world, reflect, environment);
    Close(c, false);
    return 0;
  }

  int ground = -1;
  CObject3D* w = Ground(q, n, lights, &ground);
  int triple[3] = {-1, -1, -1};
  int Lo = -1;
  if (exterior) {
    if (w) Lo = ObjectLightSlots(w)[0] == kNoOwnLight ? ObjectLightSlots(w)[1] : ObjectLightSlots(w)[0];
    else Lo = InteriorLightSlots(o)[1];
    if (Lo < 0) Lo = -1;
    triple[0] = triple[1] = triple[2] = Lo;
  } else if (lights->lightPass < 0) {
    const int* own = ObjectLightSlots(o);
    if (!w) {
      triple[0] = own[0];
    } else {
      const int* wl = ObjectLightSlots(w);
      if (wl[0] == kNoOwnLight) triple[0] = wl[1], triple[1] = wl[2];
      else triple[0] = wl[0], triple[1] = wl[1], triple[2] = wl[2];
      if (triple[0] < 0) triple[0] = own[0];
    }
    if (triple[1] < 0) triple[1] = own[1];
    if (triple[2] < 0) triple[2] = own[2];
    if (!Exterior(o))
      for (int k = 0; k < 3; ++k) triple[k] = InteriorLightSlots(o)[k];
  } else if (!lights->fixedLighting) {
    lights->LightSort(o, pos, ground, &triple[0], &triple[1], &triple[2], lights);
  } else {
    const int* l = ObjectLightSlots(w ? w : o);
    for (int k = 0; k < 3; ++k) triple[k] = l[k];
  }

  int pointLit = 0;
  const std::vector<int> slots = MaterialSlots(q, c.vb);
  for (size_t s = 0; s < slots.size(); ++s) {
    const CObject3D* m = q->GetMaterialObject(o, slots[s]);
    api->SetFlag(s == 0 ? -1 : (int)s);
    if (o->Env == 0 || lights->lightPass > 3) {
      if (exterior) ExteriorLit(c, m, Lo, dayLight, world, reflect, excluded, !matrices, lights);
      else PointLit(c, m, triple, world, reflect, excluded, !matrices, lights);
      pointLit = 1;
    } else if (o->Env == 1) {
      EnvironmentMapped(c, m, triple, pos, world, reflect, lights->lightPass);
    }
  }
  Close(c, true);
  return pointLit;
}

}  // namespace

CVertexBuffer* ObjectContext(const CObject3D* o, AddedContext which) {
  if (!o || which < 0 || which > CTX_SHADOW_SPOT) return nullptr;
  return static_cast<CVertexBuffer*>(o->PassContexts[which]);
}

void BasicShaderEnv(CVertexBuffer* effect, C3DAPIBASE* api, CVector light) {
  if (!effect || !api) return;
  light.Normalise();
  effect->setVector("VECLIGHT", light);
  effect->setPoint("CAMERA", api->view.Inverse4x4().Translation());
  effect->setRGB("Ambient", api->ambient[0], api->ambient[1], api->ambient[2]);
  effect->setRGB("Color", 1, 1, 1);
}

void BasicShaderEnvShd(CVertexBuffer* effect, C3DAPIBASE* api, CVector) {
  BasicShaderEnv(effect, api, CVector{0, 0, 0});
}

int QEL::HasKeys(int n) {
  CObject3D* o = AddedAt(this, n);
  if (!o) return 0;
  // A key source outside the table means the object's own keys.
  if (o->Impostor >= 0)
    if (CObject3D* source = AddedAt(this, o->Impostor)) return source->nKeys;
  return o->nKeys;
}

void QEL::SetMorph(int n) {
  CObject3D* o = AddedAt(this, n);
  if (!o) return;
  const int c = HasKeys(n);
  if (c <= 0) return;
  auto clamp = [c](int k) { return k < 0 ? 0 : (k >= c ? c - 1 : k); };
  const int a = clamp(o->Key1), b = clamp(o->Key2);
  for (CVertexBuffer* vb : {AddedVB[n], AddedEdgesVB[n]}) {
    if (!vb) continue;
    vb->stream_a = a;
    vb->stream_b = b;
    vb->interpolant = o->KeyRatio;
  }
}

int QEL::DrawAdded(int n, CVector pos, const CMatrix& world, const CMatrix& reflect, int excludedLight, int, int,
                   int environment, CMatrix* matrices, QEL* lights) {
  return DrawLit(this, false, n, -1, pos, world, reflect, excludedLight, environment, matrices, lights);
}

int QEL::DrawAddedExt(int n, int dayLight, CVector pos, const CMatrix& world, const CMatrix& reflect,
                      int excludedLight, int environment, int, CMatrix* matrices, QEL* lights) {
  return DrawLit(this, true, n, dayLight, pos, world, reflect, excludedLight, environment, matrices, lights);
}

int QEL::DrawAddedExt(int n, int dayLight, CVector pos, const CMatrix& world, const CMatrix& reflect,
                      int excludedLight, int environment, int unused, QEL* lights) {
  return DrawAddedExt(n, dayLight, pos, world, reflect, excludedLight, environment, unused, nullptr, lights);
}

void QEL::DrawAddedNormal(int n, QEL* lights) {
  CObject3D* o = AddedAt(this, n);
  if (!o || !AddedVB[n] || !Renderer) return;
  if (!lights) lights = this;
  SetMorph(n);
  const CVector pos = o->M.Translation() + o->BoxCenter;

  int ground = -1;
  CObject3D* w = Ground(this, n, lights, &ground);
  if (lights->exteriorLighting && (AddedGround[n] == -1 || (w && w->Status == 2)) &&
      lights->ExteriorLighted(pos - CVector{0, 0.5f, 0}) && Exterior(o)) {
    const bool shadowMaps = shadowsMethod == 2 || shadowsMethod == 3;
    if (!shadowMaps || (o->Env == 0 && !dayLightOff))
      DrawAddedExt(n, Renderer->lightCount, pos, o->M, Identity(), -1, 0, 0, nullptr, lights);
    o->Drawn = 1;
    return;
  }
  DrawAdded(n, pos, o->M, Renderer->reflection, -1, -1, 0, 0, nullptr, lights);
}

void QEL::DrawAddedSingleLight(int n, CVector, const CMatrix& world, int light) {
  Call c;
  if (!Open(this, n, &c)) return;
  CObject3D* o = c.o;
  if (Glass(o) || (o->Env == 1 && !singleLightEnvMapped) || !LightOk(c.api, light)) return;
  C3DAPIBASE* api = c.api;
  LowDetail(&c, world.Translation(), 1.0f);
  AlphaTestOn(api);
  api->SetParams(DEPTH, DEPTH_ON);
  api->SetParams(DEPTH, WRITE_OFF);
  api->SetVertexBuffer(c.vb);

  CVertexBuffer* slot = c.morph ? currentBumpWOMorphEffects(0) : currentBumpWOEffects(0);
  const bool basic = Holds(this, slot, c.morph ? FX_BUMPWO_MORPH_BASIC : FX_BUMPWO_BASIC);
  const std::vector<int> slots = MaterialSlots(this, c.vb);
  for (size_t s = 0; s < slots.size(); ++s) {
    const CObject3D* m = GetMaterialObject(o, slots[s]);
    api->SetFlag(s == 0 ? -1 : (int)s);
    api->SetParams(DEPTH_BIAS, 0);
    CVertexBuffer* override = nullptr;
    switch (singleLightKind) {
      case 0: override = ObjectContext(m, basic ? CTX_LIGHT : CTX_SHADOW_FOURTY); break;
      case 1: override = ObjectContext(m, basic ? CTX_LIGHT : CTX_SHADOW_SPOTLIGHT); break;
      case 2: override = ObjectContext(m, basic ? CTX_LIGHT_SPOT_MAPPING : CTX_SHADOW_SPOT); break;
      default: break;
    }
    CVertexBuffer* fx = Pick(slot, override);
    if (fx) {
      c.Interpolant(fx);
      fx->setMatrix("WORLD", world);
      c.Vectors(fx);
      fx->setMatrix("REFLEC", Identity());
      c.PointLight(fx, light);
    }
    api->SetParams(DEPTH_BIAS, 0);
  }
  Close(c, true);
}

void QEL::DrawAddedAmbient(int n, CVector, const CMatrix& world, int light) {
  Call c;
  if (!Open(this, n, &c)) return;
  C3DAPIBASE* api = c.api;
  LowDetail(&c, world.Translation(), 1.0f);
  AlphaTestOn(api);
  api->SetParams(DEPTH, DEPTH_ON);
  CVertexBuffer* fx = Glass(c.o) ? nullptr : AmbientEffect(c, c.o);
  if (fx) {
    api->SetVertexBuffer(c.vb);
    c.Interpolant(fx);
    if (light >= 0) fx->setRGB("Ambient", AmbientSecond);
    else if (light == kNoOwnLight) fx->setRGB("Ambient", Ambient);
    api->SetEffectContext(ambientContext);
    fx->setMatrix("WORLD", world);
    c.Vectors(fx);
    c.Draw(fx);
  }
  Close(c, false);
}

int QEL::DrawAddedFlat(int n, bool atEnd, QEL*) {
  CObject3D* o = AddedAt(this, n);
  if (!o || !AddedVisible[n] || !Renderer) return 0;
  Call c{this, Renderer, n, o, AddedVB[n], HasKeys(n) > 0, 0, 0};
  const CVector p = o->Flags == 512 ? o->M.Translation() : o->Coo;
  LowDetail(&c, p, 1.0f);
  CVertexBuffer* fx = SceneEffects[c.morph ? FX_FLAT_MORPH : FX_FLAT];
  if (c.vb && fx && OcclusionSimple(p, o->Radius) && (o->DrawOrder == 1) == atEnd) {
    C3DAPIBASE* api = c.api;
    api->SetVertexBuffer(c.vb);
    c.Interpolant(fx);
    fx->setMatrix("WORLD", o->M);
    c.Vectors(fx);
    api->SetParams(BLEND, BLEND_ALPHA);
    api->SetParams(DEPTH_BIAS, 0);
    c.Draw(fx);
    api->SetFixedContextParameters(0, nullptr);
    api->SetEffect(nullptr);
    api->SetParams(DEPTH_BIAS, 0);
  }
  c.api->SetLOD(c.lod != 0);
  return 0;
}
