// A light of the interface's table that shines along a direction, added over the
// finished frame: a plain spot, or a slide projector whose light a texture tints.
// Shadows come from one map along the direction (or from the stencil volumes); the
// projector's view is bound on the projecting effects; the lit draws take the spot
// effect families; the spot-map effects' radius of a range.
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

// The projector's field of view; ANGLE_FOURTY, which the shadow map takes, does not
// apply to it.
constexpr float kProjectorFov = 135.0f;

// Carried and script lights are written behind lightCount, so the whole table
// counts, not only its used entries.
bool InLightTable(int light) { return light >= 0 && light < RENDER_LIGHTS; }

CVector LightPosition(const C3DAPIBASE* r, int light) {
  const CLight3D& l = r->lights[light];
  return CVector{l.pos[0], l.pos[1], l.pos[2]};
}

// The camera's view as the frame built it.
CMatrix CameraView(const QEL* q) {
  CMatrix m;
  m.Id();
  m.View(q->Camera, q->Target - q->Camera, 0);
  return m * q->EyeMatrix;
}

void SelectSet(QEL* q, int set) {
  if (set >= 0) q->SelectVariantSet(set);
}

// The camera view and the target the pass draws on; the projected map fixes them
// before its projector, the spot when its shadow map starts.
struct DrawingSurface {
  CMatrix view;
  int target = RENDER_UNSET;
};

// The projector: its view and 135-degree projection current while the projecting
// effects take them, then the drawing surface and the camera view back.
DrawingSurface Projector(QEL* q, int light, const CVector& direction) {
  C3DAPIBASE* r = q->Renderer;
  DrawingSurface s;
  s.view = CameraView(q);
  s.target = r->getState(74);
  CVector eye = LightPosition(r, light);
  CMatrix p;
  p.Id();
  p.View(eye, direction, 0);
  r->SetProjectionFov(kProjectorFov);
  r->LoadViewMatrix(p);
  q->AffectRefsEffectsSpotMap(eye);
  q->BackToDrawingSurface(s.target);
  r->LoadViewMatrix(s.view);
  return s;
}

// The map along the spot's direction, then the stencil marks (method 1) or the map
// on stage 0 (methods 2 and 3); true when a caster was drawn.
bool ShadowMap(QEL* q, int light, const CVector& direction, const DrawingSurface* fixed, bool projected, int set) {
  C3DAPIBASE* r = q->Renderer;
  DrawingSurface s;
  if (fixed) s = *fixed;
  else s.target = r->getState(74);
  r->SetParams(18, 65);
  r->SetParams(21, 265);
  if (!fixed) s.view = CameraView(q);
  q->SetShadowMapFamily(QEL::SHADOWMAP_SPOT);

  // The renderings take non-const references: they get copies.
  CMatrix view = s.view;
  CVector dir = direction;
  // The projected map's receivers keep the projector's binding.
  const bool shadowed = q->SingleShadowMappingSpot(view, light, dir, s.target, projected ? 1 : 0) != 0;
  q->BackToDrawingSurface(s.target);
  r->LoadViewMatrix(s.view);

  if (q->dynamicShadowsMethod == 1) {
    if (!q->stencilClean) r->ClearStencilBuffer();
    q->stencilClean = 1;
    if (shadowed) {
      view = s.view;
      dir = direction;
      q->SingleShadowMappingStencil(view, light, dir, s.target);
    }
  } else {
    r->SetEffectContext(nullptr);
    r->SetTexture(q->shadowMapTexture);
  }
  SelectSet(q, set);
  q->SetShadowMapFamily(QEL::SHADOWMAP_ONE);
  return shadowed;
}

void SpotPass(QEL* q, int light, const CVector& direction, int shadows, int kind, int texture) {
  C3DAPIBASE* r = q->Renderer;
  if (!r || !InLightTable(light)) return;
  const bool projected = kind == QEL::DYN_SPOTMAP;
  globalActualLight = projected ? -3 : -2;
  const int remembered = q->DynamicLightEntry();
  q->DynamicLightRooms(light);
  DrawingSurface fixed;
  if (projected) fixed = Projector(q, light, direction);

  const int method = q->dynamicShadowsMethod;
  const int set = QEL::SpotVariantSet(kind, method, shadows);
  bool shadowed = false;
  if (!shadows) {
    if (projected) {
      r->SetEffectContext(nullptr);
      r->SetParams(18, 65);
      r->SetParams(21, 265);
      r->SetParams(11, 1);
      r->SetParams(1, 1);
    }
    if (method == 0) {
      if (!q->stencilClean) r->ClearStencilBuffer();
      q->stencilClean = 1;
    }
    r->SetParams(1, 1);
    r->SetParams(4, 5);
    SelectSet(q, set);
  } else {
    if (method == 0) {
      shadowed = q->DynamicLightVolumes(light, kind);
      SelectSet(q, set);
    } else {
      shadowed = ShadowMap(q, light, direction, projected ? &fixed : nullptr, projected, set);
    }
    r->SetParams(4, 1);
    r->SetParams(4, 5);
  }
  q->DynamicLightDraws(light, kind, shadowed, texture);
  q->DynamicLightEnd(remembered);
}

}  // namespace

CVector QEL::SpotDirection(const CObject3D* object, int axis) {
  const CVector along = {0, axis < 0 ? -1.0f : 1.0f, 0};
  return object ? along * object->M.Transform() : along;
}

CVector QEL::SpotDirectionOfAdded(int added) {
  // -(added + 1) cannot overflow, even for the least int.
  const int n = added > 0 ? added - 1 : -(added + 1);
  const int count = nbAdded < 0 ? 0 : (nbAdded < SCENE_OBJECTS ? nbAdded : SCENE_OBJECTS);
  const CObject3D* o = added != 0 && n < count ? Added[n] : nullptr;
  return SpotDirection(o, added < 0 ? -1 : 1);
}

int QEL::SpotVariantSet(int kind, int method, int shadows) {
  if (kind == DYN_SPOTMAP) {
    if (!shadows || method == 0 || method == 1) return VARIANT_SPM;
    return method == 3 ? VARIANT_SPOTM_SOFT : VARIANT_SPOTM;
  }
  if (kind != DYN_SPOT) return -1;
  if (!shadows) return VARIANT_BASIC;
  // The volumes and the stencil marks leave the selectors as they are.
  if (method == 0 || method == 1) return -1;
  return method == 3 ? VARIANT_SPOT_SOFT : VARIANT_SPOT;
}

void QEL::DrawSpotLight(int light, CVector direction, int shadows) {
  SpotPass(this, light, direction, shadows, DYN_SPOT, 0);
}

void QEL::DrawSpotLight(int light, CObject3D* object, int axis, int shadows) {
  DrawSpotLight(light, SpotDirection(object, axis), shadows);
}

void QEL::DrawSpotLight(int light, int added, int shadows) {
  DrawSpotLight(light, SpotDirectionOfAdded(added), shadows);
}

void QEL::DrawSpotLightMap(int light, CVector direction, int shadows, int texture) {
  SpotPass(this, light, direction, shadows, DYN_SPOTMAP, texture);
}

void QEL::DrawSpotLightMap(int light, CObject3D* object, int axis, int shadows, int texture) {
  DrawSpotLightMap(light, SpotDirection(object, axis), shadows, texture);
}

void QEL::DrawSpotLightMap(int light, int added, int shadows, int texture) {
  DrawSpotLightMap(light, SpotDirectionOfAdded(added), shadows, texture);
}

void UpdateShaderSpot(QEL* scene, float range) {
  if (!scene) return;
  const CVector radius = {1.0f / range, -1.0f / range, 0};
  // Nine effects a level; the scene's third shadow-map setting says how many levels are in use.
  const int setting = scene->dynamicShadowsMethod;
  const int levels = setting < 1 ? 1 : setting > 3 ? 3 : setting;
  for (int level = 0; level < levels; ++level)
    for (int k : {FX_MORPH_EMPTY_SPM, FX_MORPH_PLAIN_SPM, FX_BUMP2_SPM, FX_BUMPWO_SPM, FX_BUMPWO_MORPH_SPM})
      if (CVertexBuffer* fx = scene->SceneEffects[k + 9 * level]) fx->setVector("Radius", radius);
}
