// A frame of the scene under shadow methods 1 to 3: its set-up, the order of its
// stages (ambient image, reflections, each shadowing light's maps and lit passes,
// the lights left without shadows) and its end; and the pieces of it that the
// frames of the other methods share.
#include <initializer_list>

#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

// The BASIC effect family in q's selectors, taken from the scene `from` (a
// secondary scene draws with its main scene's effects); the direct and soft passes'
// shadowed water and D-mix selectors too.
void AliasesBasic(QEL* q, QEL* from, bool bump, int variant, bool closing) {
  CVertexBuffer** fx = from->SceneEffects;
  q->currentWaterEffect(0) = q->currentWaterEffect(1) = fx[bump ? FX_WATER_BUMP : FX_WATER_BASIC];
  q->currentWaterAmbientEffect() = fx[bump ? FX_WATER_AMB_BUMP : FX_WATER_AMB_BASIC];
  q->currentBump2Effect() = fx[FX_BUMP2_BASIC];
  q->currentBumpWOEffects(0) = fx[FX_BUMPWO_BASIC];
  q->currentBumpWOEffects(1) = fx[FX_BUMPWO_A_BASIC];
  q->currentBumpWOEffects(2) = fx[FX_BUMPWO_D_BASIC];
  q->currentBumpWOMorphEffects(0) = fx[FX_BUMPWO_MORPH_BASIC];
  q->currentBumpWOMorphEffects(1) = fx[FX_BUMPWO_A_MORPH_BASIC];
  q->currentBumpWOMorphEffects(2) = fx[FX_BUMPWO_D_MORPH_BASIC];
  q->currentBumpEnvmapEffects(0) = fx[FX_BUMP_ENVMAP_BASIC];
  q->currentBumpEnvmapEffects(1) = fx[FX_BUMP_ENVMAP_MORPH_BASIC];
  q->currentMorphEffects(0) = fx[FX_MORPH_EMPTY_BASIC];
  q->currentMorphEffects(1) = fx[FX_MORPH_PLAIN_BASIC];
  if (!QEL::DirectVariant(variant)) return;
  const bool soft = variant == QEL::LIT_SOFT;
  q->currentWaterShadowEffect() = fx[bump ? FX_WATER_ONE_BUMP : FX_WATER_ONE_BASIC];
  if (soft) q->currentWaterSoftShadowEffect() = fx[bump ? FX_WATER_ONE_SOFT_BUMP : FX_WATER_ONE_SOFT_BASIC];
  if (closing) {
    q->currentBumpWODMixEffect() = fx[FX_BUMPWO_D_BASIC];
    q->currentBumpWODMixMorphEffect() = fx[FX_BUMPWO_D_MORPH_BASIC];
  } else {
    q->currentBumpWODMixEffect() = fx[soft ? FX_BUMPWO_D_MIX_ONE_SOFT : FX_BUMPWO_D_MIX_ONE];
    q->currentBumpWODMixMorphEffect() = fx[soft ? FX_BUMPWO_D_MIX_MORPH_ONE_SOFT : FX_BUMPWO_D_MIX_MORPH_ONE];
  }
}

int WorldCount(const QEL* q) { return q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld; }

}  // namespace

void QEL::PassAliasesBasic(int variant, bool closing) {
  const bool bump = WaterEffect[1] != 0;
  AliasesBasic(this, this, bump, variant, closing);
  if (LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
    QEL* s = e->data ? e->data->scene : nullptr;
    if (s && s != this) AliasesBasic(s, this, bump, variant, closing);
  }
}

void QEL::PassCameraMatrices(int variant, bool afterReflections) {
  if (!Renderer) return;
  CVertexBuffer** const fx = SceneEffects;
  CVertexBuffer* const wo[3] = {currentBumpWOEffects(0), currentBumpWOEffects(1), currentBumpWOEffects(2)};
  CVertexBuffer* const wm[3] = {currentBumpWOMorphEffects(0), currentBumpWOMorphEffects(1),
                                currentBumpWOMorphEffects(2)};
  CVertexBuffer* const env[2] = {currentBumpEnvmapEffects(0), currentBumpEnvmapEffects(1)};
  CVertexBuffer* const mix = currentBumpWODMixEffect();
  CVertexBuffer* const mixMorph = currentBumpWODMixMorphEffect();
  auto set = [this](std::initializer_list<CVertexBuffer*> list) {
    for (CVertexBuffer* e : list) {
      if (!e) continue;
      e->setMatrixViewProj("VIEWPROJ");
      e->setMatrix("REFLEC", Renderer->reflection);
    }
  };
  if (!DirectVariant(variant)) {
    set({fx[FX_AMBIENT], fx[FX_AMBIENT_MORPH], fx[FX_BUMP_ENVMAP_AMB], fx[FX_BUMP_ENVMAP_MORPH_AMB],
         fx[FX_BUMPWO_D_AMB], fx[FX_BUMPWO_D_AMB_MORPH], env[0], env[1], wo[0], wo[1], wo[2], wm[0], wm[1], wm[2]});
  } else if (!afterReflections) {
    // The shadow-reading ambient effects of the lit passes too.
    set({fx[FX_AMBIENT], fx[FX_AMBIENT_MORPH], fx[FX_AMBIENT_ONE], fx[FX_AMBIENT_MORPH_ONE], fx[FX_AMBIENT_FOURTY],
         fx[FX_AMBIENT_MORPH_FOURTY], fx[FX_BUMPWO_D_AMB], fx[FX_BUMPWO_D_AMB_MORPH], env[0], env[1],
         fx[FX_BUMP_ENVMAP_AMB], fx[FX_BUMP_ENVMAP_MORPH_AMB], wo[0], wm[0], wo[1], wo[2], mix, wm[1], wm[2],
         mixMorph});
  } else {
    set({fx[FX_AMBIENT], wo[0], env[0], env[1], fx[FX_BUMP_ENVMAP_AMB], fx[FX_BUMP_ENVMAP_MORPH_AMB], wm[0], wo[1],
         wo[2], mix, fx[FX_BUMPWO_D_AMB], fx[FX_AMBIENT_MORPH], wm[1], wm[2], mixMorph, fx[FX_BUMPWO_D_AMB_MORPH]});
  }
}

void QEL::PassBackToTarget(int target, const CMatrix& view) {
  if (!Renderer) return;
  BackToDrawingSurface(target);
  Renderer->LoadViewMatrix(view);
  PassColourState();
  Renderer->SetParams(11, 0);
  Renderer->SetParams(18, 67);
}

void QEL::PassEndState() {
  C3DAPIBASE* api = Renderer;
  if (api) {
    api->SetParams(9, 20);
    api->SetParams(11, 0);
    api->SetParams(1, 1);
    api->SetParams(18, 65);
    api->SetParams(6, 0);
    api->SetTextureTranslate(0);  // the decal texture base
  }
  dayLightOff = 1;
}

void QEL::DrawSHDMAP(CVector camera, CVector target, float width, float height, int, bool, bool reflections,
                     bool shadows, bool mirrors, int shadowLevel) {
  ShadowMapFrame(LIT_SHADOWMAPS, camera, target, width, height, reflections, shadows, mirrors, shadowLevel);
}

void QEL::ShadowMapFrame(int variant, CVector camera, CVector target, float width, float height, bool reflections,
                         bool shadows, bool mirrors, int shadowLevel) {
  C3DAPIBASE* api = Renderer;
  if (!api) return;
  const bool direct = DirectVariant(variant);
  const bool soft = variant == LIT_SOFT;

  // The target and view to come back to (a target never set is the window).
  const int entryTarget = api->getState(74) == RENDER_UNSET ? RENDER_TARGET_WINDOW : api->getState(74);
  const CMatrix entryView = api->view;

  for (int& c : shadowSurfaceClear) c = 1;
  // Without shadows the ambient image takes the day light itself.
  dayLightOff = direct ? DirectDayLightOff(shadows) : (!shadows && activeDaylight ? 0 : 1);
  lightPass = -1;
  ResetPartContexts();
  api->SetParams(21, 265);
  api->SetParams(11, 0);
  api->SetParams(9, 20);
  PassAliasesBasic(variant);
  PassCameraMatrices(variant);
  SetupBaseEffects();
  for (int i = 0; i < WorldCount(this); ++i)
    if (World[i]) World[i]->Mark = 1;
  SetFrame();
  const int lights = api->lightCount < 0 ? 0 : api->lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : api->lightCount;
  for (int n = 0; n < lights; ++n) api->DisableLight(n);
  api->SetParams(5, 98);
  api->SetParams(14, 98);
  api->SetAmbient(Ambient.r, Ambient.g, Ambient.b);
  api->SetParams(1, 259);
  PassColourState();

  // The ambient image.
  AmbientFlatAdded();
  if (reflections) CollectMirrorPlanes(soft);
  AmbientResetAndSort();
  AmbientFirstEmpty();
  if (reflections && mirrors && !inverseCulling && api->stencilOn) DrawReflections(width, height, soft);
  ReleaseMirrorPlanes(variant);  // and the ambient effects' camera matrices again
  if (WaterEffect[0]) AmbientWaterParameters(variant);
  AmbientWorldObjects(shadows);
  ShadowLightUseTable();
  if (!LoadedAsSecondary) AmbientSecondaryTransforms(camera, target);
  AmbientAddedObjects();
  // The direct passes light their water surfaces in the lit passes only.
  if (!direct) AmbientWaterSurfaces();
  if (ShadowPasses && inverseCulling) AmbientMirroredAdded();
  AmbientClonesTreesSecondaries();
  if (!activeDaylight && !activeLights) return;  // nothing to light

  // The lights.
  if (shadows && !inverseCulling) ShadowLightStage(shadowLevel, entryTarget, entryView, variant);
  // A light without casters left its family in the selectors.
  if (direct) PassAliasesBasic(variant, true);
  PassBackToTarget(entryTarget, entryView);
  LitPassesUnshadowed(0, variant);
  if (ShadowPasses && !inverseCulling) GlassAddedObjects();
  PassEndState();
}
