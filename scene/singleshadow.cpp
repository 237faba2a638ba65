// A whole shadow-mapping pass for one light or the sun: the casters seen from the
// light into the shadow-map surface, then the receivers from the camera with the
// mapping effects, the stencil taking the mapping. The scene and every registered
// secondary scene take part.
#include <math.h>

#include "foundation/globals.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

constexpr int kSun = -666;
constexpr int kShadowTag = 8;

CVector Translation(const CMatrix& m) { return CVector{m.m[12], m.m[13], m.m[14]}; }

float Distance(const CVector& a, const CVector& b) {
  const CVector d = a - b;
  return sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
}

bool ValidLight(const C3DAPIBASE* r, int light) { return light >= 0 && light < RENDER_LIGHTS && light < r->lightCount; }

CVector LightPosition(const C3DAPIBASE* r, int light) {
  return CVector{r->lights[light].pos[0], r->lights[light].pos[1], r->lights[light].pos[2]};
}

// The object at p of radius r is within reach of the light; the sun reaches
// everything (it has no light record).
bool LightReaches(const C3DAPIBASE* api, int light, const CVector& p, float r) {
  if (light == kSun) return true;
  if (!ValidLight(api, light)) return false;
  const float d = Distance(p, LightPosition(api, light));
  return d < r + 4 || d < api->lights[light].range;
}

// The added object's keys come from its key source when that names an added object.
bool HasMorphKeys(QEL* q, const CObject3D* o) {
  const CObject3D* k = o;
  if (o->Impostor >= 0 && o->Impostor < q->nbAdded && o->Impostor < SCENE_OBJECTS && q->Added[o->Impostor])
    k = q->Added[o->Impostor];
  return k->nKeys > 0;
}

bool CastsShadow(const CObject3D* o) { return o->Lights[0].Shadow && !(o->Status2 & kShadowTag); }

struct Pass {
  QEL* q;
  C3DAPIBASE* r;
  int light;
  const CMatrix& camera;
  bool drew = false;

  // Step 8's rule: the sun draws an unlinked object or one whose first light is the
  // sun; a light draws a linked object whose first light is that light.
  bool TreeRule(QEL* scene, CObject3D* o, int linked, const CVector& p) {
    int l1 = -1, l2 = -1, l3 = -1;
    q->LightSort(o, p, -1, &l1, &l2, &l3, scene);
    if (light == kSun) return linked < 0 || l1 == light;
    return linked >= 0 && l1 == light;
  }

  // An added caster of scene s (q itself or a secondary one) with its matrix and
  // ground: the tests of the depth or mapping pass, then its draw.
  void Added(QEL* s, int j, const CMatrix& m, int ground, bool inView, bool depth, bool occlusionTest, bool mark) {
    CObject3D* o = s->Added[j];
    CVertexBuffer* vb = s->AddedVB[j];
    if (!o || !vb || !CastsShadow(o)) return;
    if (ground >= 0) {
      if (ground >= q->nbWorld || ground >= SCENE_OBJECTS || !q->World[ground] || !q->World[ground]->InView) return;
    }
    if (!inView) return;
    const CVector p = Translation(m);
    const float radius = o->Radius;
    if (occlusionTest && !q->OcclusionShadowMap(p, radius)) return;
    if (!LightReaches(r, light, p, radius) || !q->OcclusionShadows(p, camera)) return;
    if (mark) o->Mark = 1;
    r->LoadWorldMatrix(m);
    s->SetMorph(j);
    const bool morph = HasMorphKeys(s, o);
    if (depth) {
      if (morph) s->DrawMorphShadowMapping(vb, o, light);
      else s->DrawShadowMapping(vb, o, light);
    } else {
      if (morph) s->DrawMorphShadowMappingStencil(vb, o, light);
      else s->DrawShadowMappingStencil(vb, o, light);
    }
    drew = true;
  }

  void MainAdded(bool depth) {
    const int na = q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS;
    for (int j = 0; j < na; ++j) {
      CObject3D* o = q->Added[j];
      if (!o || !q->AddedVisible[j] || !o->Lit) continue;
      Added(q, j, o->M, q->AddedGround[j], true, depth, true, true);
    }
  }

  // A skinned world object i of scene s at matrix m.
  void Tree(QEL* s, int i, const CMatrix& m, int linked, bool depth) {
    CObject3D* o = s->World[i];
    const CVector p = Translation(m);
    if (!LightReaches(r, light, p, o->Radius)) return;
    if (!TreeRule(s, o, linked, p)) return;
    r->LoadWorldMatrix(m);
    if (depth) {
      s->WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, q);
    } else {
      CVertexBuffer* fx = static_cast<CVertexBuffer*>(o->PassVB[1]);
      if (fx) fx->setMatrixViewProj("VIEWPROJ");
      else fx = q->currentShadowMapTreeEffect();
      if (fx) {
        fx->setMatrix("WORLD", m);
        SetObjectVectors(q, fx, o);
      }
      s->WorldObjectTreeDrawingShadowMappingStencil(0, i, 0, p, 0, q);
    }
    drew = true;
  }

  void MainTrees(bool depth) {
    const int nw = q->nbWorld < SCENE_OBJECTS ? q->nbWorld : SCENE_OBJECTS;
    for (int i = 0; i < nw; ++i) {
      CObject3D* o = q->World[i];
      if (!o || !q->WorldTrees[i] || o->Drawn != 1) continue;
      if (depth && !q->WorldVisible[i]) continue;
      Tree(q, i, o->M, o->Status4, depth);
    }
  }

  void Secondaries(bool depth, const CVector& direction) {
    if (q->LoadedAsSecondary) return;
    CTextureAPIContainer* textures = r->textureContainer;
    CTextureAPIContainer* lightmaps = r->lightmapContainer;
    for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
      SecondaryScene* ss = e->data;
      if (!ss || !ss->scene || ss->scene == q) continue;
      QEL* s = ss->scene;
      s->shadowLightVector = direction;
      s->placementRotation = ss->savedRotation;
      s->placementTranslation = ss->savedTranslation;
      s->placementMatrix = ss->savedMatrix;
      if (ss->textures) r->textureContainer = ss->textures;
      if (ss->lightmaps) r->lightmapContainer = ss->lightmaps;
      popDataClones(ss);
      if (depth ? s->ClonesStencilBufferShadowMapping(light, q) : s->ClonesStencilBufferShadowMappingStencil(light, q))
        drew = true;
      const int nw = s->nbWorld < SCENE_OBJECTS ? s->nbWorld : SCENE_OBJECTS;
      for (int i = 0; i < nw; ++i) {
        const CMatrix* placed = ss->PlacedWorldMatrix(i);
        if (!s->World[i] || !s->WorldTrees[i] || !ss->worldTreeMarks[i] || !placed) continue;
        Tree(s, i, *placed, ss->worldZones[i], depth);
      }
      const int na = s->nbAdded < SCENE_OBJECTS ? s->nbAdded : SCENE_OBJECTS;
      for (int j = 0; j < na; ++j) {
        const CMatrix* placed = ss->PlacedAddedMatrix(j);
        if (!s->Added[j] || !s->AddedVisible[j] || !placed) continue;
        Added(s, j, *placed, ss->addedZones[j], ss->addedVisible[j] != 0, depth, depth, false);
      }
      r->textureContainer = textures;
      r->lightmapContainer = lightmaps;
    }
  }
};

CVertexBuffer* Fx(QEL* q, int position) { return q->SceneEffects[position]; }

}  // namespace

int QEL::SingleShadowMapping(CMatrix& camera, int light, CVector& direction, int target) {
  C3DAPIBASE* r = Renderer;
  if (!r || (light != kSun && !ValidLight(r, light))) return 0;

  // Set-up: the surface by precision, the light's view.
  shadowCameraView = camera;
  const int k = shadowMappingPrecision == 0 ? 13 : 17;
  shadowMapTarget = RENDER_TARGET_SURFACE + k;
  shadowMapTexture = -1 - k;
  shadowMapSizeOne = r->secondaryWidth[k];
  shadowLightVector = direction;
  r->SetEffectContext(nullptr);
  r->SetParams(9, shadowMapTarget);
  r->SetParams(9, 20);
  r->SetParams(1, 1);
  if (shadowMapDirty == 1) r->ClearVideoAndZBuffer(1, 1, 1, 1);
  shadowMapDirty = 0;
  r->SetParams(11, 0);

  CVertexBuffer* const depthFx[3] = {Fx(this, FX_SHADOWZBUFFER), Fx(this, FX_SHADOWZBUFFER_MORPH),
                                     Fx(this, FX_SHADOWZBUFFER_TREE)};
  CVertexBuffer* const mapFx[3] = {currentShadowMapEffect(), currentShadowMapMorphEffect(),
                                   currentShadowMapTreeEffect()};
  for (int i = 0; i < 3; ++i) {
    if (depthFx[i]) depthFx[i]->setVector("MULTI", VECTOR_MULTI);
    if (mapFx[i]) mapFx[i]->setVector("MULTI", VECTOR_MULTI);
  }
  const int cull = inverseCulling ? 4 : 5;
  r->SetParams(4, cull);

  CVector eye;
  CMatrix view;
  if (light == kSun) {
    eye = Target - DayLightVector * LIGHTDIST;
    view.View(eye, DayLightVector, 0);
    // The view's size from the casters in sight (the camera's view is still loaded).
    float I = 0, J = 16;
    const int na = nbAdded < SCENE_OBJECTS ? nbAdded : SCENE_OBJECTS;
    for (int j = 0; j < na; ++j) {
      CObject3D* o = Added[j];
      if (!o || !AddedVisible[j] || !CastsShadow(o)) continue;
      const CVector v = Translation(o->M) - Camera;
      const float s = DistanceFromView(v, o->Radius);
      if (s > I) I = s;
      const float far = Distance(v, CVector{0, 0, 0}) + s;
      if (far > J) J = far;
    }
    float B = SC_VR_SCALINGFACTOR * ZFarShadows + 0.4f * I + 4;
    if (J + 4 < B) B = J + 4;
    if (B < 32) B = 32;
    r->SetOrthoProjection(B, B);
    shadowMapExtent = B;
    shadowMapRange = 1000;
    shadowMapDirection = DayLightVector;
  } else {
    eye = LightPosition(r, light);
    view.View(eye, direction, 0);
    r->SetProjectionFov(shadowSpotFov, shadowSpotRatio);
    shadowMapExtent = 0;
    shadowMapRange = r->lights[light].range;
    shadowMapDirection = direction;
  }
  shadowMapDirection.Normalise();
  shadowMapEye = eye;

  r->LoadViewMatrix(view);
  for (int i = 0; i < 3; ++i) {
    if (depthFx[i]) {
      depthFx[i]->setMatrixViewProj("VIEWPROJ");
      depthFx[i]->setPoint("LIGHTPOS", eye);
    }
    if (mapFx[i]) {
      mapFx[i]->setMatrixViewProj("REF");
      mapFx[i]->setPoint("LIGHTPOS", eye);
    }
  }
  SetupVBZs(-1, eye);

  // Depth pass.
  Pass pass{this, r, light, camera};
  pass.MainAdded(true);
  r->SetParams(18, 65);
  if (ClonesStencilBufferShadowMapping(light, this)) pass.drew = true;
  pass.MainTrees(true);
  pass.Secondaries(true, direction);
  if (!pass.drew) {
    BackToDrawingSurface(target);
    r->LoadViewMatrix(camera);
    return 0;
  }

  // The world object under the camera casts into the map as well.
  const int w = WO_w_added(Camera);
  if (w >= 0 && w < nbWorld && w < SCENE_OBJECTS && World[w] && WorldVisible[w] && World[w]->InView &&
      !(reflectionToSurface && World[w]->nPlanes > 0 && World[w]->Status == 2)) {
    CObject3D* o = World[w];
    CVertexBuffer* vb = WorldLightingMode[w] == 1 ? WorldVB[w] : WorldDynamicVB[w];
    shadowMapDirty = 1;
    CVertexBuffer* fx = static_cast<CVertexBuffer*>(o->PassVB[0]);
    if (!fx) fx = depthFx[0];
    if (fx && vb) {
      fx->setMatrix("WORLD", o->M);
      SetObjectVectors(this, fx, o);
      r->SetEffect(fx);
      r->SetEffectContext(nullptr);
      r->SetVertexBuffer(vb);
      r->DrawVertexBuffer();
      r->SetEffect(nullptr);
    }
  }
  BackToDrawingSurface(target);

  // Mapping pass, from the camera.
  r->LoadViewMatrix(camera);
  shadowMapDirty = 1;
  if (!shadowStencilCleared) r->ClearStencilBuffer();
  shadowStencilCleared = 1;
  r->SetParams(11, 0);
  r->SetTexture(0, shadowMapTexture);
  r->SetParams(18, 65);
  r->SetParams(9, 19);
  r->SetParams(12, 24);
  r->SetParams(4, cull);
  r->SetParams(1, 1);
  for (CVertexBuffer* fx : mapFx)
    if (fx) fx->setMatrixViewProj("VIEWPROJ");

  const int nw = nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS;
  for (int i = 0; i < nw; ++i) {
    CObject3D* o = World[i];
    if (!o || !o->Mark || WorldTrees[i] || !o->InView) continue;
    CVertexBuffer* fx = static_cast<CVertexBuffer*>(o->PassVB[1]);
    if (fx) fx->setMatrixViewProj("VIEWPROJ");
    else fx = mapFx[0];
    if (!fx) continue;
    fx->setMatrix("WORLD", o->M);
    SetObjectVectors(this, fx, o);
    r->SetEffect(fx);
    r->SetEffectContext(nullptr);
    if (WorldLightingMode[i] == 1) {
      r->SetVertexBuffer(WorldVB[i]);
      if (WorldVB[i]) r->DrawVertexBuffer();
    } else {
      r->SetParams(11, 2);
      r->SetVertexBuffer(WorldDynamicVB[i]);
      if (WorldDynamicVB[i]) r->DrawVertexBuffer();
      r->SetParams(11, 0);
    }
  }
  r->SetEffect(nullptr);
  pass.MainAdded(false);
  r->SetParams(18, 65);
  ClonesStencilBufferShadowMappingStencil(light, this);
  for (int i = 0; i < nw; ++i) {
    CObject3D* o = World[i];
    if (o && WorldTrees[i] && o->Drawn == 1) pass.Tree(this, i, o->M, o->Status4, false);
  }
  pass.Secondaries(false, direction);
  r->SetParams(11, 0);
  return 1;
}
