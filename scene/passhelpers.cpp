// Pieces the light and shadow passes share: the colour state, culling that follows
// the mirror, the shader vectors of an object, the secondary scenes' placement and
// containers, and the passes' script hooks.
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene/secondaryscene.h"

void QEL::PassColourState() {
  if (!Renderer) return;
  Renderer->SetParams(9, 20);
  if (inverseCulling && !WaterEffect[0]) {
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
