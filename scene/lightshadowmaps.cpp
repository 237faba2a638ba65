// A light's one depth map for the scene passes (the daylight's orthographic map
// that follows the camera, or a perspective map of a light of the interface's
// table), and the bindings that hand a map's view-projection and light position to
// the effects that read it.
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

constexpr int kSun = -666;
constexpr int kNoCastTag = 8;
// Secondary targets of the single map: precision 0, then 1 and 2.
constexpr int kPreciseTarget = 8, kCoarseTarget = 13;
constexpr float kLeastExtent = 16;
constexpr float kSunRange = 1000;

// Receivers of the single map, shadow methods 2 and 3.
const int kOneDirect[] = {FX_WATER_ONE_BASIC,        FX_WATER_ONE_BUMP,     FX_AMBIENT_ONE,
                          FX_AMBIENT_MORPH_ONE,      FX_BUMP2_ONE,          FX_BUMPWO_ONE,
                          FX_BUMPWO_MORPH_ONE,       FX_BUMPWO_A_ONE,       FX_BUMPWO_A_MORPH_ONE,
                          FX_BUMPWO_D_ONE,           FX_BUMPWO_D_MORPH_ONE, FX_BUMPWO_D_MIX_ONE,
                          FX_BUMPWO_D_MIX_MORPH_ONE, FX_BUMP_ENVMAP_ONE,    FX_BUMP_ENVMAP_MORPH_ONE,
                          FX_MORPH_EMPTY_ONE,        FX_MORPH_PLAIN_ONE};
const int kOneSoft[] = {FX_AMBIENT_ONE,
                        FX_AMBIENT_MORPH_ONE,
                        FX_WATER_ONE_SOFT_BASIC,
                        FX_WATER_ONE_SOFT_BUMP,
                        FX_BUMP2_ONE_SOFT,
                        FX_BUMPWO_ONE_SOFT,
                        FX_BUMPWO_MORPH_ONE_SOFT,
                        FX_BUMPWO_A_ONE_SOFT,
                        FX_BUMPWO_A_MORPH_ONE_SOFT,
                        FX_BUMPWO_D_ONE_SOFT,
                        FX_BUMPWO_D_MORPH_ONE_SOFT,
                        FX_BUMPWO_D_MIX_ONE_SOFT,
                        FX_BUMPWO_D_MIX_MORPH_ONE_SOFT,
                        FX_BUMP_ENVMAP_ONE_SOFT,
                        FX_BUMP_ENVMAP_MORPH_ONE_SOFT,
                        FX_MORPH_EMPTY_ONE_SOFT,
                        FX_MORPH_PLAIN_ONE_SOFT};

// Receivers of the four parts of a point light; the two ambient ones serve both.
const int kFourtyDirect[] = {FX_AMBIENT_FOURTY,        FX_AMBIENT_MORPH_FOURTY, FX_BUMP2_FOURTY,
                             FX_BUMPWO_FOURTY,         FX_BUMPWO_MORPH_FOURTY,  FX_BUMPWO_A_FOURTY,
                             FX_BUMPWO_A_MORPH_FOURTY, FX_BUMP_ENVMAP_FOURTY,   FX_BUMP_ENVMAP_MORPH_FOURTY,
                             FX_MORPH_EMPTY_FOURTY,    FX_MORPH_PLAIN_FOURTY};
const int kFourtySoft[] = {FX_AMBIENT_FOURTY,
                           FX_AMBIENT_MORPH_FOURTY,
                           FX_BUMP2_FOURTY_SOFT,
                           FX_BUMPWO_FOURTY_SOFT,
                           FX_BUMPWO_MORPH_FOURTY_SOFT,
                           FX_BUMPWO_A_FOURTY_SOFT,
                           FX_BUMPWO_A_MORPH_FOURTY_SOFT,
                           FX_BUMP_ENVMAP_FOURTY_SOFT,
                           FX_BUMP_ENVMAP_MORPH_FOURTY_SOFT,
                           FX_MORPH_EMPTY_FOURTY_SOFT,
                           FX_MORPH_PLAIN_FOURTY_SOFT};

// Spot maps: the direct five, then the soft five after them.
const int kSpot[] = {FX_MORPH_EMPTY_SPOT,      FX_MORPH_PLAIN_SPOT,  FX_BUMP2_SPOT,
                     FX_BUMPWO_SPOT,           FX_BUMPWO_MORPH_SPOT, FX_MORPH_EMPTY_SPOT_SOFT,
                     FX_MORPH_PLAIN_SPOT_SOFT, FX_BUMP2_SPOT_SOFT,   FX_BUMPWO_SPOT_SOFT,
                     FX_BUMPWO_MORPH_SPOT_SOFT};
// Projected-map spot lights: the five projector effects, then the shadowed ones of
// method 2, then those of method 3 after them.
const int kSpotMap[] = {FX_MORPH_EMPTY_SPM, FX_MORPH_PLAIN_SPM, FX_BUMP2_SPM, FX_BUMPWO_SPM, FX_BUMPWO_MORPH_SPM};
const int kSpotMapShadowed[] = {FX_MORPH_EMPTY_SPOTM,      FX_MORPH_PLAIN_SPOTM,  FX_BUMP2_SPOTM,
                                FX_BUMPWO_SPOTM,           FX_BUMPWO_MORPH_SPOTM, FX_MORPH_EMPTY_SPOTM_SOFT,
                                FX_MORPH_PLAIN_SPOTM_SOFT, FX_BUMP2_SPOTM_SOFT,   FX_BUMPWO_SPOTM_SOFT,
                                FX_BUMPWO_MORPH_SPOTM_SOFT};
// The direct (method 2) effects lead both spot lists.
constexpr int kDirectSpots = 5;

// The current view-projection under name on the first n effects of the list, then
// the light position on the same effects; empty slots are skipped. copy, when
// given, receives the view-projection that the effect at position `from` holds
// once it has it (left alone without that effect).
void BindReceivers(QEL* q, const int* list, int n, const char* name, const CVector& light, int from = -1,
                   CMatrix* copy = nullptr) {
  for (int k = 0; k < n; ++k) {
    CVertexBuffer* fx = q->SceneEffects[list[k]];
    if (!fx) continue;
    fx->setMatrixViewProj(name);
    if (copy && list[k] == from) *copy = fx->matrix;
  }
  for (int k = 0; k < n; ++k)
    if (CVertexBuffer* fx = q->SceneEffects[list[k]]) fx->setPoint("LIGHTPOS", light);
}

template <size_t N>
constexpr int Length(const int (&)[N]) {
  return (int)N;
}

int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }
int CloneCount(int n) { return n < 0 ? 0 : (n < SCENE_CLONES ? n : SCENE_CLONES); }

float Max(float a, float b) { return a > b ? a : b; }
float Min(float a, float b) { return a < b ? a : b; }

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

// The map's target made current, drawing normally over all of it.
void ToSurface(C3DAPIBASE* r, int surface) {
  r->SetParams(9, surface);
  r->SetParams(9, 20);
  r->SetViewport(0, 0, r->GetWidth(), r->GetHeight());
}

}  // namespace

float QEL::SunShadowExtent() {
  float I = DIST_MIN_SHADOWMAPPING_DAYLIGHT, J = 0;
  // An object at p whose sphere the camera sees q of (measured on its offset from
  // the camera).
  auto reach = [&](const CVector& p, float radius) {
    const CVector offset = p - Camera;
    const float q = DistanceFromView(offset, radius);
    I = Max(I, offset.Norme() + q);
    J = Max(J, q);
  };
  auto clone = [&](const Clone& c) {
    if (!c.Visible || c.Source < 0) return;
    I = Max(I, (c.Position - Camera).Norme() + 1);
    J = Max(J, 1);
  };
  for (int i = 0; i < Count(nbAdded); ++i) {
    CObject3D* o = Added[i];
    if (!o || (!AddedVisible[i] && !o->OnlyShadow)) continue;
    if (!o->Lights[0].Shadow || (o->Status2 & kNoCastTag)) continue;
    reach(o->M.Translation(), o->Radius);
  }
  for (int i = 0; i < Count(nbWorld); ++i)
    if (World[i] && WorldVisible[i]) reach(World[i]->M.Translation(), World[i]->Radius);
  for (int i = 0; i < CloneCount(nbClones); ++i) clone(Clones[i]);
  if (!LoadedAsSecondary) {
    for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
      SecondaryScene* s = e->data;
      if (!s || !s->scene || s->scene == this) continue;
      I = Max(I, (s->savedTranslation - Camera).Norme() + 1);
      J = Max(J, 1);
      // A slot with a clone set of its own keeps it; the others share their scene's.
      if (s->duplicateClones && s->savedClones) {
        for (int i = 0; i < CloneCount(s->savedCloneCount); ++i)
          if (s->savedClones[i]) clone(*s->savedClones[i]);
      } else {
        for (int i = 0; i < CloneCount(s->scene->nbClones); ++i) clone(s->scene->Clones[i]);
      }
    }
  }
  float N = Min(SC_VR_SCALINGFACTOR * ZFarShadows + 0.4f * J + 4, I + 24);
  N = Max(N, kLeastExtent);
  return Min(N, MAX_DIST_SHADOWMAPPING);
}

int QEL::MainSingleShadowMapping(int slot, CMatrix& view, wolight* list, int light, CVector& direction,
                                 int savedState) {
  C3DAPIBASE* r = Renderer;
  if (!r) return 0;
  // A light outside the interface's table has no map; nothing is touched.
  if (light != kSun && (light < 0 || light >= r->lightCount || light >= RENDER_LIGHTS)) return 0;

  shadowLightVector = direction;
  SingleMapSurface(shadowMappingPrecision == 0 ? kPreciseTarget : kCoarseTarget);
  r->SetEffectContext(nullptr);

  // A frozen daylight map is bound again as it was stored, neither cleared nor drawn.
  if (exteriorShadowsFrozen == 1 && light == kSun) {
    if (sunShadow.stored) ZFarShadows = sunShadowFar;
    ToSurface(r, shadowSurface);
    r->SetOrthoProjection(sunShadow.extent, sunShadow.extent);
    r->LoadViewMatrix(sunShadowView);
    shadowMapEye = scriptLightPosition = sunShadow.eye;
    shadowMapDirection = sunShadow.axis;
    shadowMapExtent = sunShadow.extent;
    shadowMapRange = kSunRange;
    SetupVBZs(-1, sunShadow.eye);
    AffectRefsEffectsOne(sunShadow.eye);
    BackToDrawingSurface(savedState);
    r->LoadViewMatrix(view);
    r->SetTexture(shadowMapTexture);
    r->SetParams(11, 0);
    singleShadowMapResult = sunShadow.result;
    return singleShadowMapResult;
  }

  shadowCameraView = view;
  ToSurface(r, shadowSurface);
  r->SetParams(1, 1);
  if (!exteriorShadowsFrozen) {
    if (shadowSurfaceClear[0]) r->ClearVideoAndZBuffer(1, 1, 1, 1);
    shadowSurfaceClear[0] = 0;
  }
  r->SetParams(11, 0);
  r->SetViewport(0, 0, r->GetWidth(), r->GetHeight());
  r->SetParams(4, inverseCulling ? 4 : 5);

  // The light's view and projection; the extent is measured under the camera's view.
  CVector eye;
  CMatrix M;
  M.Id();
  if (light == kSun) {
    sunShadowFar = ZFarShadows;
    eye = Target - LIGHTDIST * DayLightVector;
    M.View(eye, DayLightVector, 0);
    sunShadowView = M;
    const float N = SunShadowExtent();
    r->SetOrthoProjection(N, N);
    shadowMapExtent = N;
    shadowMapDirection = Unit(DayLightVector);
    shadowMapRange = kSunRange;
    sunShadow.eye = eye;
    sunShadow.axis = shadowMapDirection;
    sunShadow.extent = N;
    sunShadow.stored = 1;
  } else {
    const CLight3D& l = r->lights[light];
    eye = CVector{l.pos[0], l.pos[1], l.pos[2]};
    M.View(eye, shadowLightVector, 0);
    r->SetProjectionFov(fourtyFov, fourtyAspect);
    shadowMapExtent = 0;
    shadowMapDirection = Unit(direction);
    shadowMapRange = l.range;
  }
  shadowMapEye = scriptLightPosition = eye;
  r->LoadViewMatrix(M);

  // The depth effects and the receivers get the light's view-projection and eye.
  CVertexBuffer* const depth[3] = {SceneEffects[FX_SHADOWZBUFFER], SceneEffects[FX_SHADOWZBUFFER_MORPH],
                                   SceneEffects[FX_SHADOWZBUFFER_TREE]};
  for (CVertexBuffer* fx : depth)
    if (fx) fx->setVector("MULTI", VECTOR_MULTI);
  if (shadowsMethod == 1) {
    BindSingleMapEffects(eye, 666);
  } else {
    for (CVertexBuffer* fx : depth) {
      if (!fx) continue;
      fx->setMatrixViewProj("VIEWPROJ");
      fx->setPoint("LIGHTPOS", eye);
    }
    SetupVBZs(-1, eye);
    AffectRefsEffectsOne(eye);
  }

  // While frozen a light keeps the map it has: bound, not drawn.
  if (exteriorShadowsFrozen) {
    BackToDrawingSurface(savedState);
    r->LoadViewMatrix(view);
    r->SetParams(11, 0);
    return 1;
  }

  // The casters, then (when any was drawn) the list's world objects.
  const int drawn = ShadowCasters(slot, view, list, light, direction) ? 1 : 0;
  BackToDrawingSurface(savedState);
  r->LoadViewMatrix(view);
  if (drawn && shadowsMethod == 1) MarkReceiversSingle(list, light);
  singleShadowMapResult = drawn;
  if (light == kSun) sunShadow.result = drawn;
  return drawn;
}

void QEL::SingleMapSurface(int target) {
  if (target < 0 || target >= RENDER_SURFACES) return;
  shadowSurface = RENDER_TARGET_SURFACE + target;
  shadowMapTexture = SecondaryTextureFromSurface(shadowSurface);
  // shadowMapSizeOne is the size the script shaders' size parameter reads.
  if (Renderer) shadowMapSize = shadowMapSizeOne = Renderer->secondaryWidth[target];
}

void QEL::BindSingleMapEffects(CVector& eye, int kind) {
  CVertexBuffer* const depth[3] = {SceneEffects[FX_SHADOWZBUFFER], SceneEffects[FX_SHADOWZBUFFER_MORPH],
                                   SceneEffects[FX_SHADOWZBUFFER_TREE]};
  CVertexBuffer* const receivers[3] = {currentShadowMapEffect(), currentShadowMapMorphEffect(),
                                       currentShadowMapTreeEffect()};
  for (int k = 0; k < 3; ++k) {
    if (depth[k]) depth[k]->setVector("MULTI", VECTOR_MULTI);
    if (receivers[k]) receivers[k]->setVector("MULTI", VECTOR_MULTI);
  }
  for (int k = 0; k < 3; ++k) {
    if (depth[k]) depth[k]->setMatrixViewProj("VIEWPROJ");
    if (!receivers[k]) continue;
    receivers[k]->setMatrixViewProj("REF");
    if (k == 0) shadowRefMatrix = receivers[0]->matrix;
  }
  for (int k = 0; k < 3; ++k) {
    if (depth[k]) depth[k]->setPoint("LIGHTPOS", eye);
    if (receivers[k]) receivers[k]->setPoint("LIGHTPOS", eye);
  }
  SetupVBZs(kind, eye);
}

void QEL::AffectRefsEffectsOne(CVector& lightPosition) {
  if (shadowsMethod == 2)
    BindReceivers(this, kOneDirect, Length(kOneDirect), "REF", lightPosition, FX_AMBIENT_ONE, &shadowRefMatrix);
  else if (shadowsMethod == 3)
    BindReceivers(this, kOneSoft, Length(kOneSoft), "REF", lightPosition, FX_AMBIENT_MORPH_ONE, &shadowRefMatrix);
  SetupShadersRefs("REF", lightPosition);
}

void QEL::SetupShadersRefs(const char* name, CVector& lightPosition) {
  SetupShadersRefsSingle(name, lightPosition);
  if (LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
    QEL* s = e->data ? e->data->scene : nullptr;
    if (s && s != this) s->SetupShadersRefsSingle(name, lightPosition);
  }
}

void QEL::AffectRefsEffectsFourty(int part, CVector& lightPosition) {
  static const char* const names[4] = {"REF1", "REF2", "REF3", "REF4"};
  const bool known = part >= 0 && part <= 3;
  const char* name = known ? names[part] : names[0];
  // A part outside the four binds under REF1 but keeps its reference to itself.
  CMatrix* copy = known ? &shadowRefMatrices[part] : nullptr;
  const int method = shadowMethodContext == 1   ? dynamicShadowsMethod
                     : shadowMethodContext == 2 ? interiorShadowsMethod
                                                : shadowsMethod;
  if (method == 2)
    BindReceivers(this, kFourtyDirect, Length(kFourtyDirect), name, lightPosition, FX_AMBIENT_FOURTY, copy);
  else if (method == 3)
    BindReceivers(this, kFourtySoft, Length(kFourtySoft), name, lightPosition, FX_AMBIENT_FOURTY, copy);
  SetupShadersRefs(name, lightPosition);
}

void QEL::AffectRefsEffectsSpot(CVector& lightPosition) {
  const int n = shadowsMethod == 2 ? kDirectSpots : shadowsMethod == 3 ? Length(kSpot) : 0;
  BindReceivers(this, kSpot, n, "REF", lightPosition, FX_MORPH_EMPTY_SPOT, &shadowRefMatrices[0]);
  SetupShadersRefs("REF", lightPosition);
}

void QEL::AffectRefsEffectsSpotMap(CVector& lightPosition) {
  BindReceivers(this, kSpotMap, Length(kSpotMap), "REF", lightPosition, FX_MORPH_EMPTY_SPM, &shadowRefMatrices[0]);
  const int n = shadowsMethod == 2 ? kDirectSpots : shadowsMethod == 3 ? Length(kSpotMapShadowed) : 0;
  BindReceivers(this, kSpotMapShadowed, n, "REF", lightPosition);
  SetupShadersRefs("REF", lightPosition);
}
