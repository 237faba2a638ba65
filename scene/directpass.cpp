// The scene pass of shadow method 2: the shadow-map frame whose lit effects read
// the shadow maps themselves (no stencil marks), every light of the three light
// lists taking a turn; a light's turn, which the soft pass shares.
#include "foundation/globals.h"  // Required for: globalActualLight
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"

namespace {

constexpr int kSun = -666;
constexpr int kNoCastTag = 8;  // addedKind: the object casts no shadow

int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }

// The camera on the effects the light's family put into the selectors, and on the
// shadow-reading ambient effects; the environment-mapped ones take no reflection.
// Emptied selectors (the four-map family has no day-light variants) are skipped.
void FamilyCameraMatrices(QEL* q) {
  CVertexBuffer** const fx = q->SceneEffects;
  const struct {
    CVertexBuffer* fx;
    bool reflection;
  } effects[] = {{q->currentBumpWOEffects(0), true},      {q->currentBumpEnvmapEffects(0), false},
                 {q->currentBumpEnvmapEffects(1), false}, {q->currentBumpWOMorphEffects(0), true},
                 {q->currentBumpWOEffects(1), true},      {q->currentBumpWOEffects(2), true},
                 {q->currentBumpWODMixEffect(), true},    {q->currentBumpWOMorphEffects(1), true},
                 {q->currentBumpWOMorphEffects(2), true}, {q->currentBumpWODMixMorphEffect(), true},
                 {fx[FX_AMBIENT_ONE], true},              {fx[FX_AMBIENT_MORPH_ONE], true},
                 {fx[FX_AMBIENT_FOURTY], true},           {fx[FX_AMBIENT_MORPH_FOURTY], true}};
  for (const auto& e : effects) {
    if (!e.fx) continue;
    e.fx->setMatrixViewProj("VIEWPROJ");
    if (e.reflection) e.fx->setMatrix("REFLEC", q->Renderer->reflection);
  }
}

}  // namespace

int QEL::DirectDayLightOff(bool shadows) const {
  if (!shadows) return activeDaylight ? 0 : 1;
  // The day light has no shadow to cast when no added object casts one.
  bool any = false;
  for (int i = 0; i < Count(nbAdded); ++i) {
    const CObject3D* o = Added[i];
    if (!o) continue;
    if (!(o->Status2 & kNoCastTag)) return 1;
    any = true;
  }
  return any ? 0 : 1;
}

bool QEL::DirectLightTurn(int k, wolight* node, int savedTarget, const CMatrix& savedView, bool soft) {
  C3DAPIBASE* const r = Renderer;
  if (!r || !node) return false;
  const int light = node->light;
  const bool casters = DirectLightMaps(k, node, light, savedTarget, savedView, soft) != 0;
  FamilyCameraMatrices(this);
  // Without casters the family stays in the selectors until the next turn or the
  // frame's last restore.
  if (!casters) return false;

  const bool sun = light == kSun;
  SetupSecondarySceneSizeValue(light);
  r->SetParams(9, 20);
  r->SetParams(21, 265);
  globalActualLight = sun ? kSun : 1;
  preshaderLightValue = light;
  preshaderShadowing = 1;
  preshaderDetails = 0;
  preshaderType = sun ? 0 : 1;
  RunPassHook(sun ? PreShaderExterior : PreShaderLighting);
  const int entry = sun ? 0 : 1 + light;
  if (entry >= 0 && entry < (int)(sizeof lightUseTable / sizeof *lightUseTable)) lightUseTable[entry] = 1;

  r->SetParams(11, 0);
  r->SetParams(1, 1);
  r->SetParams(1, 17);
  r->SetParams(9, 20);
  LitPassShadowed(k, node, light, soft ? LIT_SOFT : LIT_DIRECT);
  DirectAfterLightRestore(soft);
  return true;
}

void QEL::DrawDIRECTSHDMAP(CVector camera, CVector target, float width, float height, int, bool, bool reflections,
                           bool shadows, bool mirrors, int shadowLevel) {
  ShadowMapFrame(LIT_DIRECT, camera, target, width, height, reflections, shadows, mirrors, shadowLevel);
}
