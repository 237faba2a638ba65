// One frame of a scene: the frame's set-up (visible lights, view corners, the
// frame's effect parameters), the whole-scene pass of the shadow method, then the
// fixed lights of the registered secondary scenes.
#include <math.h>

#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

float LIGHTDIST = 160.0f;
int globalActualLight = 0;
float ANGLE_FOURTY = 135.0f;
float STARTING_ANGLE_FOURTY = 135.0f;
float PROBE_VALUE_FOV = 120.0f;
float PROBE_VALUE_ASPECT = 0.8f;
float DIST_MIN_SHADOWMAPPING_DAYLIGHT = 16.0f;
float MAX_DIST_SHADOWMAPPING = 768.0f;
int dyn_zbias_value = 0;
int DRAWDYNAMICLIGHTS_NB = 0;
int DRAWDYNAMICLIGHTSSHADOWS_NB = 0;

namespace {

CVertexBuffer* Fx(QEL* q, int position) { return q->SceneEffects[position]; }

void SetVec(CVertexBuffer* fx, const char* name, const CVector& v) {
  if (fx) fx->setVector(name, v);
}
void SetRgb(CVertexBuffer* fx, const char* name, const CRGBA& c) {
  if (fx) fx->setRGB(name, c);
}

// "Ambient" on an environment-map group: the scene's ambient with the shadow-map
// methods, black otherwise; the mix effects always take the ambient. The group is
// skipped when its first effect is absent.
void AmbientGroup(QEL* q, int first, int morph, int mix, int mixMorph) {
  if (!Fx(q, first)) return;
  const CRGBA black = {0, 0, 0, 1};
  const CRGBA& a = q->shadowsMethod >= 2 ? q->Ambient : black;
  SetRgb(Fx(q, first), "Ambient", a);
  SetRgb(Fx(q, morph), "Ambient", a);
  SetRgb(Fx(q, mix), "Ambient", q->Ambient);
  SetRgb(Fx(q, mixMorph), "Ambient", q->Ambient);
}

void FrameParameters(QEL* q, const CVector& camera) {
  AmbientGroup(q, FX_BUMP_ENVMAP_ONE_SOFT, FX_BUMP_ENVMAP_MORPH_ONE_SOFT, FX_BUMPWO_D_MIX_ONE_SOFT,
               FX_BUMPWO_D_MIX_MORPH_ONE_SOFT);
  AmbientGroup(q, FX_BUMP_ENVMAP_ONE, FX_BUMP_ENVMAP_MORPH_ONE, FX_BUMPWO_D_MIX_ONE, FX_BUMPWO_D_MIX_MORPH_ONE);

  CVertexBuffer* const flat[] = {Fx(q, FX_FLAT), Fx(q, FX_FLAT_MORPH)};
  CVertexBuffer* const env[] = {q->currentBumpEnvmapEffects(1), q->currentBumpEnvmapEffects(0),
                                Fx(q, FX_BUMP_ENVMAP_MORPH_AMB),   Fx(q, FX_BUMP_ENVMAP_AMB),
                                Fx(q, FX_BUMP_ENVMAP_MORPH_BASIC), Fx(q, FX_BUMP_ENVMAP_BASIC)};
  const CMatrix& reflection = q->Renderer->reflection;
  for (CVertexBuffer* fx : flat) {
    if (!fx) continue;
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setMatrix("REFLEC", reflection);
  }
  const CVector toSun = -q->DayLightVector;
  for (CVertexBuffer* fx : env) {
    if (!fx) continue;
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setMatrix("REFLEC", reflection);
    fx->setVector("VECLIGHT", toSun);
    fx->setRGB("Color", q->DayLightColor);
    fx->setVector("CAMERA", camera);
  }
  const int day[] = {FX_BUMP_ENVMAP_BASIC, FX_BUMP_ENVMAP_MORPH_BASIC, FX_BUMPWO_BASIC,   FX_BUMPWO_MORPH_BASIC,
                     FX_BUMPWO_D_BASIC,    FX_BUMPWO_D_MORPH_BASIC,    FX_BUMPWO_D_AMB,   FX_BUMPWO_D_AMB_MORPH,
                     FX_BUMPWO_A_BASIC,    FX_BUMPWO_A_MORPH_BASIC};
  for (int position : day) {
    SetVec(Fx(q, position), "LightDir", toSun);
    SetRgb(Fx(q, position), "Color", q->DayLightColor);
  }
}

bool Exterior(const CObject3D* o, bool added) {
  if (!o) return false;
  return added ? (o->Status2 & 3) == 2 : o->Status == 2;
}

void Note(QEL* q, const char* pass, int light, int shadow) {
  if (q->drawPassLog)
    q->drawPassLog->push_back({pass, light, shadow, q->shadowsMethod, q->shadowMappingPrecision, VECTOR_MULTI.y});
}

// Every registered secondary scene's method, unless this scene is secondary itself.
void MethodOfSecondaries(QEL* q, int method) {
  if (q->LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next)
    if (e->data && e->data->scene) e->data->scene->shadowsMethod = method;
}

// The secondary scene's light i in the renderer's slot, and this scene drawn lit by it.
void SecondaryLight(QEL* q, QEL* s, int i, int slot, const CMatrix& view) {
  C3DAPIBASE* r = q->Renderer;
  const SceneLight& l = s->LightCopies[i];
  r->SetLightPoint(slot, l.Position, l.Color[0], l.Color[1], l.Color[2], l.Attenuation, l.Range);
  q->drawingSecondaryLight = 1;
  q->dynamicLightPassCount = 0;
  q->dynamicLightCached = -1;
  for (int& f : q->dynamicShadowMapFlags) f = 1;
  r->sceneFrame = 1;
  const CVector multi = VECTOR_MULTI;
  q->SetupVarsShadowMapping(slot);
  q->MultiShaders();
  const float fall = s->LightPenumbra[i];
  const CVector f = {fall, fall, fall};
  q->SetupShadersFalloff(f);
  if (q->shadowsMethod == 3) {
    const int soft[] = {FX_BUMP2_FOURTY_SOFT,         FX_BUMPWO_FOURTY_SOFT,       FX_BUMPWO_MORPH_FOURTY_SOFT,
                        FX_BUMPWO_A_FOURTY_SOFT,      FX_BUMPWO_A_MORPH_FOURTY_SOFT, FX_MORPH_EMPTY_FOURTY_SOFT,
                        FX_MORPH_PLAIN_FOURTY_SOFT};
    for (int position : soft) SetVec(Fx(q, position), "FALLOFF", f);
  }
  r->LoadViewMatrix(view);
  Note(q, "DrawDynamicLight", slot, 0);
  q->DrawDynamicLight(slot, 1);
  VECTOR_MULTI = multi;
  q->MultiShaders();
  q->drawingSecondaryLight = 0;
  r->sceneFrame = 0;
  q->dynamicLightCached = -1;
}

}  // namespace

void QEL::resetContexts(int c) {
  for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n)
    if (EffectRegister[n] && *EffectRegister[n]) (*EffectRegister[n])->contextStamp = c;
}

void QEL::DrawFlatAtEnd() {
  for (int n = 0; n < nbAdded; ++n)
    if (Added[n] && Added[n]->DrawFlat && Added[n]->DrawOrder == 1) DrawAddedFlat(n, true, this);
}

int QEL::DrawAdded(int n, CVector pos, const CMatrix& world, const CMatrix& reflect, int excludedLight, int a, int b,
                   int environment, QEL* lights) {
  return DrawAdded(n, pos, world, reflect, excludedLight, a, b, environment, nullptr, lights);
}

void QEL::Draw(CVector camera, CVector target, float width, float height, int pass, bool f1, bool f2, bool f3,
               bool f4, int shadow, bool lowRender) {
  C3DAPIBASE* r = Renderer;
  if (!r) return;
  const CMatrix view = r->view;

  shadowsClone = 0;
  const int precision = shadowMappingPrecision;
  if (lowRender && (precision == 0 || precision == 1)) shadowMappingPrecision = 2;
  CalcVisibleLights();
  cloneCulling = 0;

  // The view's far corners at the shadow distance, clockwise from the top left.
  viewPyramid[0] = camera;
  const int w = (int)width, h = (int)height;
  const float corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
  for (int k = 0; k < 4; ++k) {
    CVector d = r->PickVecteur(corners[k][0], corners[k][1], w, h) - camera;
    d.Normalise();
    viewPyramid[k + 1] = camera + d * ZFarShadows;
  }

  const float multiY = VECTOR_MULTI.y;
  VECTOR_MULTI.y *= 2048.0f;
  exteriorMulti = CVector{0.013f / LIGHTDIST, VECTOR_MULTI.y, 0.013f / LIGHTDIST * 0.00390625f};
  // The day light's map scale, which the shadow stage restores for the day light.
  savedMultiplier = exteriorMulti;

  frameTextures = r->textureContainer;
  frameLightmaps = r->lightmapContainer;
  frameActiveLightmaps = r->drawLightmaps[0];

  noExteriorObject = 1;
  for (int i = 0; i < nbWorld && noExteriorObject; ++i)
    if (Exterior(World[i], false)) noExteriorObject = 0;
  for (int i = 0; i < nbAdded && noExteriorObject; ++i)
    if (Exterior(Added[i], true)) noExteriorObject = 0;

  resetContexts(-555);
  FrameParameters(this, camera);

  // The pass chain: a pass that lowers the method hands the frame to the next.
  const int lightCount = r->lightCount;
  const int method = shadowsMethod;
  if (drawMethodStatic >= 0) {
    shadowsMethod = drawMethodStatic;
    MethodOfSecondaries(this, drawMethodStatic);
  }
  r->sceneFrame = 1;
  r->SetParams(1, 1);
  r->SetParams(4, 1);
  r->SetParams(4, 5);
  drawingFrame = 1;
  globalActualLight = 0;
  if (shadowsMethod == 3) {
    Note(this, "DrawSOFTSHDMAP", -1, shadow);
    DrawSOFTSHDMAP(camera, target, width, height, pass, f1, f2, f3, f4, shadow);
  }
  if (shadowsMethod == 2) {
    Note(this, "DrawDIRECTSHDMAP", -1, shadow);
    DrawDIRECTSHDMAP(camera, target, width, height, pass, f1, f2, f3, f4, shadow);
  }
  if (shadowsMethod == 1) {
    Note(this, "DrawSHDMAP", -1, shadow);
    DrawSHDMAP(camera, target, width, height, pass, f1, f2, f3, f4, shadow);
  }
  if (shadowsMethod == 0) {
    Note(this, "DrawSTENCIL", -1, shadow);
    DrawSTENCIL(camera, target, width, height, pass, f1, f2, f3, f4, shadow);
  }

  // Secondary scenes' fixed lights, each in the slot the next light takes. Beyond
  // the renderer's table no light is added.
  if (!LoadedAsSecondary && lightCount >= 0 && lightCount < RENDER_LIGHTS) {
    for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
      SecondaryScene* s = e->data;
      if (!s || !s->scene || !s->fixedLights) continue;
      globalActualLight = 2;
      const int count = s->scene->nbLights < SCENE_PENUMBRAS ? s->scene->nbLights : SCENE_PENUMBRAS;
      for (int i = 0; i < count; ++i) SecondaryLight(this, s->scene, i, lightCount, view);
    }
  }

  r->lightCount = lightCount;
  drawingFrame = 0;
  r->sceneFrame = 0;
  shadowsMethod = method;
  MethodOfSecondaries(this, method);
  VECTOR_MULTI.y = multiY;
  shadowMappingPrecision = precision;
}
