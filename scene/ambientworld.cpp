// The world objects in a frame's unlit image: the kind-empty objects drawn first,
// the water effects' parameters, the plain and smoothed objects' unlit draws and
// the water surfaces.
#include "foundation/globals.h"  // Required for: TAG_SMOOTH_WORLDOBJECT
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/addeddraw.h"  // Required for: ObjectContext (an object's own effects)
#include "scene/effectslots.h"
#include "scene/qel.h"

namespace {

// Positions of PartContext.
constexpr int kContext00 = 3;
constexpr int kAmbientContext = 5;

// World kinds; 55 is never drawn unlit.
constexpr int kEmpty = 0;
constexpr int kExterior = 2;
constexpr int kHidden = 55;

int WorldCount(const QEL* q) { return q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld; }

// Visible world object i without bone tree (trees are drawn with the clones).
CObject3D* Drawable(QEL* q, int i) {
  CObject3D* o = q->World[i];
  return o && o->Status5 && !q->WorldTrees[i] ? o : nullptr;
}

bool Smoothed(const QEL* q, int i) { return q->WorldLightingMode[i] != 0; }
bool Water(const CObject3D* o) { return o->nPlanes > 0; }

// The fixed path: the buffer with its light maps, no effect.
void DrawWithoutEffect(QEL* q, int i) {
  C3DAPIBASE* api = q->Renderer;
  api->SetEffect(nullptr);
  api->SetEffectContext(nullptr);
  if (!q->WorldVB[i]) return;
  api->SetVertexBuffer(q->WorldVB[i]);
  api->DrawVertexBuffer();
}

// The buffer under the effect and context set, then both cleared.
void DrawAndClear(QEL* q, int i) {
  C3DAPIBASE* api = q->Renderer;
  if (q->WorldVB[i]) {
    api->SetVertexBuffer(q->WorldVB[i]);
    api->DrawVertexBuffer();
  }
  api->SetEffect(nullptr);
  api->SetEffectContext(nullptr);
}

// A smoothed object's ambient draw: exterior objects take the day light in this
// pass unless it has a pass of its own (or the object is water).
void SmoothedDraw(QEL* q, int i) {
  C3DAPIBASE* api = q->Renderer;
  CObject3D* o = q->World[i];
  api->LoadWorldMatrix(o->M);
  const bool exterior = o->Status == kExterior;
  if (exterior) TAG_SMOOTH_WORLDOBJECT = i;
  q->PassMirrorCulling();
  const bool day = exterior && !q->dayLightOff && !Water(o);
  CVertexBuffer* own = ObjectContext(o, day ? CTX_LIGHT_AND_AMBIENT : CTX_AMBIENT);
  CVertexBuffer* fx = own ? own : q->SceneEffects[day ? FX_BUMPWO_D_AMB : FX_AMBIENT];
  if (!fx) return;
  api->SetEffect(fx);
  api->SetEffectContext(q->PartContext(day ? kContext00 : kAmbientContext));
  fx->setMatrix("WORLD", o->M);
  q->PassShaderParams(fx, o);
  if (day) {
    fx->setVector("LightDir", -q->DayLightVector);
    fx->setRGB("Color", q->DayLightColor);
  }
  fx->setRGB("Ambient", exterior ? q->Ambient : q->AmbientSecond);
  DrawAndClear(q, i);
}

// The smoothed objects of kind below 2, then the exterior ones (but water when
// waterless is set).
void SmoothedWalk(QEL* q, bool depthEach, bool waterless) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < WorldCount(q); ++i) {
      CObject3D* o = Drawable(q, i);
      if (!o || !Smoothed(q, i)) continue;
      if (pass == 0 ? o->Status >= kExterior : o->Status != kExterior) continue;
      if (pass == 1 && waterless && Water(o)) continue;
      if (depthEach) q->Renderer->SetParams(1, 1);
      SmoothedDraw(q, i);
    }
  }
}

}  // namespace

void QEL::AmbientFirstEmpty() {
  C3DAPIBASE* api = Renderer;
  if (!api) return;
  api->SetParams(6, 0);
  api->SetParams(11, 0);
  api->SetFixedContextParameters(0, nullptr);
  api->SetParams(18, 66);
  if (ShadowPassesForced || inverseCulling) return;
  for (int i = 0; i < WorldCount(this); ++i) {
    CObject3D* o = Drawable(this, i);
    if (!o || Smoothed(this, i)) continue;
    api->LoadWorldMatrix(o->M);
    if (o->Status != kEmpty) continue;
    api->SetParams(4, 1);
    api->SetParams(4, 5);
    api->SetParams(10, 0);
    api->SetParams(1, 1);
    api->SetParams(1, 259);
    DrawWithoutEffect(this, i);
  }
}

void QEL::AmbientWaterParameters(int variant) {
  C3DAPIBASE* api = Renderer;
  if (!api || !WaterEffect[0]) return;
  float s = waterScale.x * 0.5f;
  // The primary surface is drawn wider than the window by its margins.
  if (api->IsPrimarySurface() && api->width > 0)
    s *= ((float)api->width + 2 * api->primaryMargin) / (float)api->width;
  const CVector scale = {s, waterScale.y * -0.5f, waterScale.z};
  static const int kMaps[] = {FX_WATER_AMB_BASIC, FX_WATER_BASIC, FX_WATER_AMB_BUMP, FX_WATER_BUMP};
  // The direct passes' water reads the day light's map (the soft one filtered).
  static const int kDirect[] = {FX_WATER_AMB_BASIC, FX_WATER_BASIC, FX_WATER_ONE_BASIC,
                                FX_WATER_AMB_BUMP,  FX_WATER_BUMP,  FX_WATER_ONE_BUMP};
  static const int kSoft[] = {FX_WATER_AMB_BASIC, FX_WATER_BASIC, FX_WATER_ONE_BASIC, FX_WATER_ONE_SOFT_BASIC,
                              FX_WATER_AMB_BUMP,  FX_WATER_BUMP,  FX_WATER_ONE_BUMP,  FX_WATER_ONE_SOFT_BUMP};
  static const int kShadowed[] = {FX_WATER_ONE_BASIC, FX_WATER_ONE_BUMP, FX_WATER_ONE_SOFT_BASIC,
                                  FX_WATER_ONE_SOFT_BUMP};
  const bool soft = variant == LIT_SOFT, direct = DirectVariant(variant);
  const int* effects = soft ? kSoft : direct ? kDirect : kMaps;
  const size_t count = soft ? sizeof kSoft / sizeof *kSoft : direct ? sizeof kDirect / sizeof *kDirect
                                                                    : sizeof kMaps / sizeof *kMaps;
  for (size_t k = 0; k < count; ++k) {
    CVertexBuffer* fx = SceneEffects[effects[k]];
    if (!fx) continue;
    fx->setVector4("PARAMS3", waterParams3);
    fx->setVector4("PARAMS2", waterParams2);
    fx->setVector4("PARAMS", waterParams);
    fx->setVector("SCALE", scale);
    fx->setMatrixViewProj("VIEWPROJ");
  }
  if (!direct) return;
  // The soft pair follows the direct one.
  for (int k = 0; k < (soft ? 4 : 2); ++k)
    if (CVertexBuffer* fx = SceneEffects[kShadowed[k]]) fx->setRGB("Ambient", Ambient);
}

void QEL::AmbientWorldObjects(bool shadows) {
  C3DAPIBASE* api = Renderer;
  if (!api) return;
  const int count = WorldCount(this);

  // Plain objects but the kind-empty ones.
  api->SetParams(10, 0);
  api->SetParams(1, 1);
  api->SetParams(1, 259);
  PassColourState();
  api->SetParams(11, 0);
  for (int i = 0; i < count; ++i) {
    CObject3D* o = Drawable(this, i);
    if (!o || Smoothed(this, i)) continue;
    api->LoadWorldMatrix(o->M);
    if (o->Status == kEmpty || o->Status == kHidden) continue;
    api->SetParams(4, inverseCulling ? 5 : 4);
    api->SetParams(18, 66);
    api->SetParams(10, 0);
    api->SetParams(1, 1);
    DrawWithoutEffect(this, i);
  }

  // Smoothed objects, ambient.
  api->SetParams(18, 66);
  SmoothedWalk(this, true, false);

  // Plain objects again, those the visible-set walk left at depth 0. Mirrored, the
  // water surfaces are left out.
  api->SetParams(18, shadows ? 67 : 65);
  api->SetParams(10, 0);
  api->SetParams(1, 1);
  for (int i = 0; i < count; ++i) {
    CObject3D* o = Drawable(this, i);
    if (!o || Smoothed(this, i) || o->pvsDepth != 0) continue;
    api->LoadWorldMatrix(o->M);
    if (o->Status == kHidden) continue;
    if (inverseCulling && o->Status == kExterior && Water(o)) continue;
    const bool empty = o->Status == kEmpty;
    api->SetParams(4, (empty != (inverseCulling != 0)) ? 5 : 4);
    DrawWithoutEffect(this, i);
  }

  // Smoothed objects, alpha-tested; the water surfaces have their own draw.
  api->SetParams(1, 1);
  api->SetParams(21, 264);
  api->SetParams(21, 16);
  api->SetParams(21, 257);
  api->SetParams(18, 67);
  SmoothedWalk(this, false, WaterEffect[0] != 0);

  api->SetParams(6, 0);
  api->SetParams(21, 265);
}

void QEL::AmbientWaterSurfaces() {
  C3DAPIBASE* api = Renderer;
  if (!api) return;
  for (int i = 0; i < WorldCount(this); ++i) {
    CObject3D* o = Drawable(this, i);
    if (!o || o->Status != kExterior || !Smoothed(this, i)) continue;
    api->LoadWorldMatrix(o->M);
    TAG_SMOOTH_WORLDOBJECT = i;
    PassMirrorCulling();
    if (!WaterEffect[0] || !Water(o) || inverseCulling) continue;
    CVertexBuffer* fx = currentWaterAmbientEffect();
    if (!fx) continue;
    api->SetTexture(waterTexture);
    api->SetEffect(fx);
    api->SetEffectContext(nullptr);
    fx->setMatrix("WORLD", o->M);
    PassShaderParams(fx, o);
    fx->setRGB("Color", Ambient);
    DrawAndClear(this, i);
  }
  PassColourState();
  PassMirrorCulling();
}
