// A frame of the scene under shadow method 1: its set-up, the order of its stages
// (ambient image, reflections, each shadowing light's maps and lit passes, the
// lights left without shadows) and its end; and the pieces of it that the frames
// of the other methods share.
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

// The BASIC effect family in q's selectors, taken from the scene `from` (a
// secondary scene draws with its main scene's effects).
void AliasesBasic(QEL* q, QEL* from, bool bump) {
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
}

int WorldCount(const QEL* q) { return q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld; }

}  // namespace

void QEL::PassAliasesBasic() {
  const bool bump = WaterEffect[1] != 0;
  AliasesBasic(this, this, bump);
  if (LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
    QEL* s = e->data ? e->data->scene : nullptr;
    if (s && s != this) AliasesBasic(s, this, bump);
  }
}

void QEL::PassCameraMatrices() {
  if (!Renderer) return;
  CVertexBuffer* fx[14] = {SceneEffects[FX_AMBIENT],
                           SceneEffects[FX_AMBIENT_MORPH],
                           SceneEffects[FX_BUMP_ENVMAP_AMB],
                           SceneEffects[FX_BUMP_ENVMAP_MORPH_AMB],
                           SceneEffects[FX_BUMPWO_D_AMB],
                           SceneEffects[FX_BUMPWO_D_AMB_MORPH],
                           currentBumpEnvmapEffects(0),
                           currentBumpEnvmapEffects(1),
                           currentBumpWOEffects(0),
                           currentBumpWOEffects(1),
                           currentBumpWOEffects(2),
                           currentBumpWOMorphEffects(0),
                           currentBumpWOMorphEffects(1),
                           currentBumpWOMorphEffects(2)};
  for (CVertexBuffer* e : fx) {
    if (!e) continue;
    e->setMatrixViewProj("VIEWPROJ");
    e->setMatrix("REFLEC", Renderer->reflection);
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
  C3DAPIBASE* api = Renderer;
  if (!api) return;

  // The target and view to come back to (a target never set is the window).
  const int entryTarget = api->getState(74) == RENDER_UNSET ? RENDER_TARGET_WINDOW : api->getState(74);
  const CMatrix entryView = api->view;

  for (int& c : shadowSurfaceClear) c = 1;
  // Without shadows the ambient image takes the day light itself.
  dayLightOff = !shadows && activeDaylight ? 0 : 1;
  lightPass = -1;
  ResetPartContexts();
  api->SetParams(21, 265);
  api->SetParams(11, 0);
  api->SetParams(9, 20);
  PassAliasesBasic();
  PassCameraMatrices();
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
  if (reflections) CollectMirrorPlanes();
  AmbientResetAndSort();
  AmbientFirstEmpty();
  if (reflections && mirrors && !inverseCulling && api->stencilOn) DrawReflections(width, height);
  ReleaseMirrorPlanes();  // and the ambient effects' camera matrices again
  if (WaterEffect[0]) AmbientWaterParameters();
  AmbientWorldObjects(shadows);
  ShadowLightUseTable();
  if (!LoadedAsSecondary) AmbientSecondaryTransforms(camera, target);
  AmbientAddedObjects();
  AmbientWaterSurfaces();
  if (ShadowPasses && inverseCulling) AmbientMirroredAdded();
  AmbientClonesTreesSecondaries();
  if (!activeDaylight && !activeLights) return;  // nothing to light

  // The lights.
  if (shadows && !inverseCulling) ShadowLightStage(shadowLevel, entryTarget, entryView);
  PassBackToTarget(entryTarget, entryView);
  LitPassesUnshadowed();
  if (ShadowPasses && !inverseCulling) GlassAddedObjects();
  PassEndState();
}
