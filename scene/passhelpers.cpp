// Pieces the light and shadow passes share: the colour state, culling that follows
// the mirror, the shader vectors of an object, the secondary scenes' placement and
// containers, and the passes' script hooks.
#include "foundation/globals.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene/secondaryscene.h"

void QEL::PassColourState() {
  if (!Renderer) return;
  Renderer->SetParams(9, 20);
  // A script's reflection plane mirrors the whole target: no mirror marked the
  // stencil, so a test against the mark would keep nothing.
  if (inverseCulling && !WaterEffect[0] && !force_reflection) {
    Renderer->SetParams(9, 21);
    Renderer->SetParams(12, 26);
  }
}

void QEL::PassMirrorCulling() {
  if (Renderer) Renderer->SetParams(4, inverseCulling ? 4 : 5);
}

void QEL::PassShaderParams(CVertexBuffer* fx, const CObject3D* o) const {
  if (!fx || !o) return;
  fx->setVector4("VSParams", shaderParamsSource < 0 ? o->VSParam : sceneVSParams);
  fx->setVector4("PSParams", shaderParamsSource < 0 ? o->PSParam : scenePSParams);
}

void QEL::PlaceSecondary(SecondaryScene* s) {
  if (!s || !s->scene) return;
  s->scene->placementRotation = s->savedRotation;
  s->scene->placementTranslation = s->savedTranslation;
  s->scene->placementMatrix = s->savedMatrix;
}

void QEL::InstallSecondaryContainers(SecondaryScene* s) {
  if (!Renderer || !s) return;
  Renderer->SetTextureContainer(s->textures);
  Renderer->SetLightmapContainer(s->lightmaps);
}

void QEL::RestoreRenderContainers() {
  if (!Renderer) return;
  Renderer->SetTextureContainer(frameTextures);
  Renderer->SetLightmapContainer(frameLightmaps);
}

void QEL::RunPassHook(Fonction* hook) {
  if (hook) SceneRunFunction(hook);
}

void QEL::SetShadowMapFamily(int family) {
  static const int kFamilies[3][3] = {
      {FX_SHADOWMAPPING1, FX_SHADOWMAPPING1_MORPH, FX_SHADOWMAPPING1_TREE},
      {FX_SHADOWMAPPING4, FX_SHADOWMAPPING4_MORPH, FX_SHADOWMAPPING4_TREE},
      {FX_SHADOWMAPPINGS, FX_SHADOWMAPPINGS_MORPH, FX_SHADOWMAPPINGS_TREE},
  };
  if (family < 0 || family > 2) return;
  const int* f = kFamilies[family];
  CVertexBuffer* const map = SceneEffects[f[0]];
  CVertexBuffer* const morph = SceneEffects[f[1]];
  CVertexBuffer* const tree = SceneEffects[f[2]];
  auto set = [&](QEL* s) {
    s->currentShadowMapEffect() = map;
    s->currentShadowMapMorphEffect() = morph;
    s->currentShadowMapTreeEffect() = tree;
  };
  set(this);
  if (LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next)
    if (e->data && e->data->scene && e->data->scene != this) set(e->data->scene);
}

void QEL::ShadowTurnStart(int light) {
  const int n = nbWorld < 0 ? 0 : (nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS);
  for (int i = 0; i < n; ++i)
    if (World[i]) World[i]->Mark = 0;
  if (light < 0) {
    VECTOR_MULTI = savedMultiplier;
    MultiShaders();
  } else {
    SetupVarsShadowMapping(light);
  }
  if (!Renderer) return;
  Renderer->SetParams(18, 65);
  Renderer->SetParams(21, 265);
}
