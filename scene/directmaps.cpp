// The first half of a light's turn under the direct and soft shadow methods: the
// daylight's single map or a point light's four maps, the polar copy of the four
// maps into the probe target, the maps bound as textures, and the lit effects that
// read them put into the selectors (and back again after the light).
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

constexpr int kSun = -666;
constexpr int kParts = 4;
constexpr int kNone = -1;  // a selector emptied for the light

// The day light or an entry of the renderer's light table.
bool LightNumber(const QEL* q, int light) {
  if (light == kSun) return true;
  const int n = q->Renderer->lightCount;
  return light >= 0 && light < n && light < RENDER_LIGHTS;
}

// This scene, then (unless it is itself a secondary scene) every registered one;
// the secondary scenes draw with this scene's effects.
template <class F>
void ForScenes(QEL* q, F f) {
  f(q);
  if (q->LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
    QEL* s = e->data ? e->data->scene : nullptr;
    if (s && s != q) f(s);
  }
}

// The lit effects of one light's family, selector by selector (kNone: emptied).
struct Family {
  int bump2;
  int bumpWO[3];  // plain, A, D
  int dMix;
  int bumpWOMorph[3];
  int dMixMorph;
  int envmap[2];  // plain, morph
  int morph[2];   // empty, plain
};

const Family kDaylight = {FX_BUMP2_ONE,
                          {FX_BUMPWO_ONE, FX_BUMPWO_A_ONE, FX_BUMPWO_D_ONE},
                          FX_BUMPWO_D_MIX_ONE,
                          {FX_BUMPWO_MORPH_ONE, FX_BUMPWO_A_MORPH_ONE, FX_BUMPWO_D_MORPH_ONE},
                          FX_BUMPWO_D_MIX_MORPH_ONE,
                          {FX_BUMP_ENVMAP_ONE, FX_BUMP_ENVMAP_MORPH_ONE},
                          {FX_MORPH_EMPTY_ONE, FX_MORPH_PLAIN_ONE}};
const Family kDaylightSoft = {FX_BUMP2_ONE_SOFT,
                              {FX_BUMPWO_ONE_SOFT, FX_BUMPWO_A_ONE_SOFT, FX_BUMPWO_D_ONE_SOFT},
                              FX_BUMPWO_D_MIX_ONE_SOFT,
                              {FX_BUMPWO_MORPH_ONE_SOFT, FX_BUMPWO_A_MORPH_ONE_SOFT, FX_BUMPWO_D_MORPH_ONE_SOFT},
                              FX_BUMPWO_D_MIX_MORPH_ONE_SOFT,
                              {FX_BUMP_ENVMAP_ONE_SOFT, FX_BUMP_ENVMAP_MORPH_ONE_SOFT},
                              {FX_MORPH_EMPTY_ONE_SOFT, FX_MORPH_PLAIN_ONE_SOFT}};
// The four-map effects have no day-light (D) variants.
const Family kPoint = {FX_BUMP2_FOURTY,
                       {FX_BUMPWO_FOURTY, FX_BUMPWO_A_FOURTY, kNone},
                       kNone,
                       {FX_BUMPWO_MORPH_FOURTY, FX_BUMPWO_A_MORPH_FOURTY, kNone},
                       kNone,
                       {FX_BUMP_ENVMAP_FOURTY, FX_BUMP_ENVMAP_MORPH_FOURTY},
                       {FX_MORPH_EMPTY_FOURTY, FX_MORPH_PLAIN_FOURTY}};
const Family kPointSoft = {FX_BUMP2_FOURTY_SOFT,
                           {FX_BUMPWO_FOURTY_SOFT, FX_BUMPWO_A_FOURTY_SOFT, kNone},
                           kNone,
                           {FX_BUMPWO_MORPH_FOURTY_SOFT, FX_BUMPWO_A_MORPH_FOURTY_SOFT, kNone},
                           kNone,
                           {FX_BUMP_ENVMAP_FOURTY_SOFT, FX_BUMP_ENVMAP_MORPH_FOURTY_SOFT},
                           {FX_MORPH_EMPTY_FOURTY_SOFT, FX_MORPH_PLAIN_FOURTY_SOFT}};

// The soft four-map effects that widen their filter with a light's penumbra.
const int kFalloffFamily[] = {FX_BUMP2_FOURTY_SOFT,
                              FX_BUMPWO_FOURTY_SOFT,
                              FX_BUMPWO_MORPH_FOURTY_SOFT,
                              FX_BUMPWO_A_FOURTY_SOFT,
                              FX_BUMPWO_A_MORPH_FOURTY_SOFT,
                              FX_BUMP_ENVMAP_FOURTY_SOFT,
                              FX_BUMP_ENVMAP_MORPH_FOURTY_SOFT,
                              FX_MORPH_EMPTY_FOURTY_SOFT,
                              FX_MORPH_PLAIN_FOURTY_SOFT};

// The family into q's selectors and its secondary scenes'; with setWater the second
// water selector gets water too (the point lights leave it alone).
void SelectFamily(QEL* q, const Family& f, bool setWater, CVertexBuffer* water) {
  CVertexBuffer** const fx = q->SceneEffects;
  auto at = [fx](int position) { return position == kNone ? nullptr : fx[position]; };
  ForScenes(q, [&](QEL* s) {
    if (setWater) s->currentWaterEffect(1) = water;
    s->currentBump2Effect() = at(f.bump2);
    for (int i = 0; i < 3; ++i) s->currentBumpWOEffects(i) = at(f.bumpWO[i]);
    s->currentBumpWODMixEffect() = at(f.dMix);
    for (int i = 0; i < 3; ++i) s->currentBumpWOMorphEffects(i) = at(f.bumpWOMorph[i]);
    s->currentBumpWODMixMorphEffect() = at(f.dMixMorph);
    for (int i = 0; i < 2; ++i) s->currentBumpEnvmapEffects(i) = at(f.envmap[i]);
    for (int i = 0; i < 2; ++i) s->currentMorphEffects(i) = at(f.morph[i]);
  });
}

void SendPenumbra(QEL* q, int light) {
  const float p = light >= 0 && light < SCENE_PENUMBRAS ? q->LightPenumbra[light] : 0.042f;
  const CVector falloff = {p, p, p};
  for (int position : kFalloffFamily)
    if (CVertexBuffer* fx = q->SceneEffects[position]) fx->setVector("FALLOFF", falloff);
  q->SetupShadersFalloff(falloff);
}

}  // namespace

bool QEL::FourtyProbeActive() const {
  return fourtyProbeTarget >= RENDER_TARGET_SURFACE && fourtyProbeTarget < RENDER_TARGET_SURFACE + RENDER_SURFACES;
}

void QEL::FourtyProbeCopy() {
  C3DAPIBASE* const r = Renderer;
  if (!r || !FourtyProbeActive()) return;
  const int target = fourtyProbeTarget;
  r->SetParams(9, target);
  r->SetParams(1, 1);
  r->SetParams(4, 0);
  r->SetParams(6, 0);
  r->SetParams(1, 0);

  // The surface's size, as its 2D projection was built from it.
  const int n = target - RENDER_TARGET_SURFACE;
  const int w = r->secondaryWidth[n], h = r->secondaryHeight[n];
  CVertexBuffer* const fx = PolarTetraEffect;
  if (fx) {
    fx->setVector("MAP", CVector{1, 1, 0});
    fx->setVector("MAPBASE", CVector{0, 0, 0});
    fx->setVector("DECAL", CVector{(float)-(w / 2), (float)-(h / 2), 0});
    fx->setVector("SCALE", CVector{(float)w, (float)h, 0});
    fx->setMatrix("PROJ", r->proj2D);
    for (int i = 0; i < kParts; ++i) {
      if (!PolarTetraBuffers[i]) continue;
      const int map = shadowMapTexture - i;
      r->SetTexture(map);
      fx->setTexture("Tex", map);
      r->SetEffect(fx);
      r->SetVertexBuffer(PolarTetraBuffers[i]);
      r->DrawVertexBuffer();
    }
  }
  r->SetParams(4, 1);
  r->SetParams(4, 5);
  r->SetEffect(nullptr);
}

int QEL::DirectLightMaps(int k, wolight* node, int light, int savedTarget, const CMatrix& savedView, bool soft) {
  C3DAPIBASE* const r = Renderer;
  if (!r || !node || k < 0 || k > 2 || !LightNumber(this, light)) return 0;

  ShadowTurnStart(light);

  // Each rendering gets the entry view afresh: they take it by reference.
  if (light == kSun) {
    if (noExteriorObject) return 0;
    SetShadowMapFamily(SHADOWMAP_ONE);
    CMatrix view = savedView;
    CVector d = DayLightVector;
    const int drawn = MainSingleShadowMapping(k, view, node, kSun, d, savedTarget);
    // Switched whatever the map holds.
    SelectFamily(this, soft ? kDaylightSoft : kDaylight, true,
                 soft ? currentWaterSoftShadowEffect() : currentWaterShadowEffect());
    BackToDrawingSurface(savedTarget);
    r->LoadViewMatrix(savedView);
    r->SetEffectContext(nullptr);
    r->SetTexture(shadowMapTexture);
    SetShadowMapFamily(SHADOWMAP_ONE);
    return drawn ? 1 : 0;
  }

  SetShadowMapFamily(SHADOWMAP_FOUR);
  const bool probe = FourtyProbeActive();
  shadowMethodContext = 2;
  if (probe) {
    fourtyFov = PROBE_VALUE_FOV;
    fourtyAspect = PROBE_VALUE_ASPECT;
  }
  bool drew = false;
  for (int part = 0; part < kParts; ++part) {
    CMatrix view = savedView;
    CVector d = FourtyDirection(part);
    const int result = MainSingleShadowMappingFourty(part, k, view, node, light, d, savedTarget);
    drew = drew || result != 0;
  }
  fourtyFov = ANGLE_FOURTY;
  fourtyAspect = 1.0f;
  if (probe) FourtyProbeCopy();
  shadowMethodContext = 0;
  if (soft && drew) SendPenumbra(this, light);
  BackToDrawingSurface(savedTarget);
  r->LoadViewMatrix(savedView);
  r->SetEffectContext(nullptr);
  if (probe) {
    // The lit effects read the polar map on stage 0.
    r->SetTexture(SecondaryTextureFromSurface(fourtyProbeTarget));
  } else {
    r->SetTexture(shadowMapTexture);
    r->SetTexture2(shadowMapTexture - 1);
    r->SetTexture3(shadowMapTexture - 2);
    r->SetTexture4(shadowMapTexture - 3);
  }
  SelectFamily(this, interiorShadowsMethod == 2 ? kPoint : kPointSoft, false, nullptr);
  SetShadowMapFamily(SHADOWMAP_ONE);
  return drew ? 1 : 0;
}

void QEL::DirectAfterLightRestore(bool soft) {
  // The BASIC family and the entry water effects; the D-mix selectors keep the
  // light's until the pass's final restore.
  PassAliasesBasic();
  CVertexBuffer* const shadowWater = SceneEffects[WaterEffect[1] ? FX_WATER_ONE_BUMP : FX_WATER_ONE_BASIC];
  CVertexBuffer* const softWater = SceneEffects[WaterEffect[1] ? FX_WATER_ONE_SOFT_BUMP : FX_WATER_ONE_SOFT_BASIC];
  ForScenes(this, [&](QEL* s) {
    s->currentWaterShadowEffect() = shadowWater;
    if (soft) s->currentWaterSoftShadowEffect() = softWater;
  });
}
