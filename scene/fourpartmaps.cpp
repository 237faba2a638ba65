// One of a point light's four depth maps: a perspective view from the light along
// a fixed direction, drawn into its own surface of a set of four, with the casters
// this light lights and then the light's world objects. Also the stages that every
// depth map of one light shares (mapstages.h).
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/drawhelpers.h"
#include "scene/effectslots.h"
#include "scene/mapstages.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

using mapstages::Casts;
using mapstages::Count;
using mapstages::kSun;
using mapstages::WorldAt;

constexpr int kParts = 4;

int CloneCount(int n) { return n < 0 ? 0 : (n < SCENE_CLONES ? n : SCENE_CLONES); }

// Unlike the single map's, a zone counts only when its world object is visible.
bool ZoneVisible(QEL* q, int W) {
  if (W < 0) return true;
  const CObject3D* w = WorldAt(q, W);
  return w && w->Status5;
}

// The light test; without stored slots the light choice is asked even for the sun.
bool LitBy(QEL* q, CObject3D* o, int W, const CVector& p, int slot, int light, const int* own, QEL* chooser) {
  if (q->shadowLevelHigh || light >= 0) return q->CastsForLight(o, W, p, slot, light, own, chooser);
  int l0 = -1, l1 = -1, l2 = -1;
  chooser->LightSort(o, p, W, &l0, &l1, &l2, q);
  return l0 == light;
}

// A bone tree standing in a zone casts for its first light; one in none for any of
// its three (the sun being the first of those).
bool TreeCasts(QEL* q, const CVector& p, int W, int light) {
  int l[3] = {-1, -1, -1};
  q->LightSort(nullptr, p, W, &l[0], &l[1], &l[2], q);
  if (W >= 0) return l[0] == light;
  return l[0] == light || l[1] == light || l[2] == light;
}

float Max(float a, float b) { return a > b ? a : b; }
float Min(float a, float b) { return a < b ? a : b; }

// The daylight's orthographic extent from what casts around the camera.
float DaylightExtent(QEL* q) {
  float I = 16, J = 0;
  auto take = [&](const CVector& p, float r) {
    I = Max(I, (p - q->Camera).Norme() + r);
    J = Max(J, r);
  };
  for (int i = 0; i < Count(q->nbAdded); ++i) {
    const CObject3D* o = q->Added[i];
    if (o && q->AddedVisible[i] && Casts(o)) take(o->M.Translation(), o->RadiusCalc);
  }
  auto clones = [&](QEL* s) {
    for (int j = 0; j < CloneCount(s->nbClones); ++j)
      if (s->Clones[j].Visible && s->Clones[j].Source >= 0) take(s->Clones[j].Position, 1);
  };
  clones(q);
  if (!q->LoadedAsSecondary) {
    for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
      SecondaryScene* ss = e->data;
      if (!ss || !ss->scene || ss->scene == q) continue;
      take(ss->savedTranslation, 1);
      clones(ss->scene);
    }
  }
  float N = SC_VR_SCALINGFACTOR * q->ZFarShadows + (0.4f * J + 4);
  N = Min(N, I + 4);
  N = Max(N, 32);
  return Min(N, 64);
}

}  // namespace

namespace mapstages {

bool Morphs(QEL* q, const CObject3D* o) {
  const CObject3D* k = o;
  if (o->Impostor >= 0 && o->Impostor < Count(q->nbAdded) && q->Added[o->Impostor]) k = q->Added[o->Impostor];
  return k->nKeys > 0;
}

void UseSurfaceSet(QEL* q, int set) {
  if (set < 0 || set > 2) return;
  static const int kFirstTarget[3] = {9, 13, 17};
  const int n = kFirstTarget[set];
  q->shadowSurface = RENDER_TARGET_SURFACE + n;
  q->shadowMapTexture = -(n + 1);
  q->fourtyMapSize = q->Renderer ? q->Renderer->secondaryWidth[n] : 0;
}

void OpenSurface(QEL* q, int target, ViewportAt at, bool clear) {
  C3DAPIBASE* r = q->Renderer;
  auto viewport = [r] { r->SetViewport(0, 0, r->GetWidth(), r->GetHeight()); };
  r->SetEffectContext(nullptr);
  r->SetParams(9, target);
  r->SetParams(9, 20);
  if (at == VIEWPORT_AFTER_MODE) viewport();
  r->SetParams(1, 1);
  if (clear) r->ClearVideoAndZBuffer(1, 1, 1, 1);
  r->SetParams(11, 0);
  if (at == VIEWPORT_AFTER_BIAS) viewport();
  r->SetParams(4, q->inverseCulling ? 4 : 5);
}

CVector LookFromLight(QEL* q, int light, const CVector& direction, bool spot) {
  C3DAPIBASE* r = q->Renderer;
  const CLight3D& l = r->lights[light];
  const CVector P = {l.pos[0], l.pos[1], l.pos[2]};
  CMatrix M;
  M.Id();
  M.View(P, q->shadowLightVector, 0);
  if (spot) r->SetProjectionFov(ANGLE_FOURTY);
  else r->SetProjectionFov(q->fourtyFov, q->fourtyAspect);
  q->shadowMapExtent = 0;
  q->shadowMapDirection = direction;
  q->shadowMapDirection.Normalise();
  q->shadowMapRange = l.range;
  q->shadowMapEye = P;
  r->LoadViewMatrix(M);
  return P;
}

CVector LookFromSun(QEL* q, float extent) {
  C3DAPIBASE* r = q->Renderer;
  const CVector P = q->Target - q->DayLightVector * LIGHTDIST;
  CMatrix M;
  M.Id();
  M.View(P, q->DayLightVector, 0);
  r->SetOrthoProjection(extent, extent);
  q->shadowMapExtent = extent;
  q->shadowMapDirection = q->DayLightVector;
  q->shadowMapDirection.Normalise();
  q->shadowMapRange = 1000.0f;
  q->shadowMapEye = P;
  r->LoadViewMatrix(M);
  return P;
}

void BindLight(QEL* q, CVector P, const Binding& b) {
  CVertexBuffer* const depth[3] = {q->SceneEffects[FX_SHADOWZBUFFER], q->SceneEffects[FX_SHADOWZBUFFER_MORPH],
                                   q->SceneEffects[FX_SHADOWZBUFFER_TREE]};
  if (depth[0]) depth[0]->setVector("MULTI", VECTOR_MULTI);
  if (q->shadowsMethod == 1) {
    CVertexBuffer* const receivers[3] = {q->currentShadowMapEffect(), q->currentShadowMapMorphEffect(),
                                         q->currentShadowMapTreeEffect()};
    for (CVertexBuffer* fx : receivers)
      if (fx) fx->setVector("MULTI", VECTOR_MULTI);
    for (int k = 1; k < 3; ++k)
      if (depth[k]) depth[k]->setVector("MULTI", VECTOR_MULTI);
    for (int k = 0; k < 3; ++k) {
      if (depth[k]) depth[k]->setMatrixViewProj("VIEWPROJ");
      if (receivers[k]) receivers[k]->setMatrixViewProj(b.ref);
      if (k == 0 && receivers[0] && b.refMatrix) *b.refMatrix = receivers[0]->matrix;
    }
    for (CVertexBuffer* fx : depth)
      if (fx) fx->setPoint("LIGHTPOS", P);
    for (CVertexBuffer* fx : receivers)
      if (fx) fx->setPoint("LIGHTPOS", P);
    q->SetupVBZs(b.vbzKind, P);
    return;
  }
  for (int k = 1; k < 3; ++k)
    if (depth[k]) depth[k]->setVector("MULTI", VECTOR_MULTI);
  for (CVertexBuffer* fx : depth) {
    if (!fx) continue;
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setPoint("LIGHTPOS", P);
  }
  q->SetupVBZs(-1, P);
  if (b.other == RECEIVERS_FOURTY) q->AffectRefsEffectsFourty(b.part, P);
  else if (b.other == RECEIVERS_SPOT) q->AffectRefsEffectsSpot(P);
}

void DrawAddedIntoMap(QEL* drawer, QEL* owner, int i, CObject3D* o, int light) {
  drawer->Renderer->LoadWorldMatrix(o->M);
  owner->SetMorph(i);
  if (Morphs(owner, o)) drawer->DrawMorphShadowMapping(owner->AddedVB[i], o, light);
  else drawer->DrawShadowMapping(owner->AddedVB[i], o, light);
}


namespace {

bool ZoneTaken(QEL* q, int zone, ZoneRule rule) {
  if (zone < 0) return true;
  CObject3D* w = WorldAt(q, zone);
  if (!w) return false;
  if (rule == ZONE_LIT) return w->Lit != 0;
  if (rule == ZONE_MARKED_VISIBLE) w->Mark = 1;
  return w->Status5 != 0;
}

}  // namespace

int SecondaryCasters(QEL* q, int light, const CMatrix& view, const SecondaryRules& rules) {
  C3DAPIBASE* r = q->Renderer;
  int drawn = 0;
  const CVector eye = q->shadowMapEye;
  auto near = [&](const CVector& p, float radius) {
    return !rules.reach || rules.reach->Near((p - eye).Norme(), radius);
  };
  // The containers in force, given back after each secondary scene.
  CTextureAPIContainer* const textures = r->textureContainer;
  CTextureAPIContainer* const lightmaps = r->lightmapContainer;
  for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
    SecondaryScene* ss = e->data;
    if (!ss || !ss->scene || ss->scene == q) continue;
    QEL* s = ss->scene;
    s->shadowLightVector = q->shadowLightVector;
    q->PlaceSecondary(ss);
    q->InstallSecondaryContainers(ss);
    popDataClones(ss);
    if (s->DrawClones[2] && s->ClonesStencilBufferShadowMapping(light, q)) drawn = 1;

    for (int i = 0; i < Count(s->nbWorld); ++i) {
      CObject3D* o = s->World[i];
      const CMatrix* m = ss->PlacedWorldMatrix(i);
      if (!o || ss->worldTreeMarks[i] != 1 || !m) continue;
      const int zone = ss->worldZones[i];
      o->Status4 = zone;
      o->M = *m;
      const CVector p = o->M.Translation();
      if (!near(p, o->Radius)) continue;
      int l0 = -1, l1 = -1, l2 = -1;
      q->LightSort(nullptr, p, zone, &l0, &l1, &l2, q);
      r->LoadWorldMatrix(o->M);
      const bool ruled = light == kSun ? (zone < 0 || l0 == kSun) : (zone >= 0 && l0 == light);
      const bool casts = rules.treesAnyLight || ruled;
      if (casts && s->WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, q)) drawn = 1;
    }

    for (int i = 0; i < Count(s->nbAdded); ++i) {
      CObject3D* o = s->Added[i];
      if (!o) continue;
      const int zone = ss->addedZones[i];
      s->AddedGround[i] = o->Status4 = zone;
      o->Status5 = ss->addedVisible[i];
      if (!s->AddedVisible[i] || !Casts(o) || !ZoneTaken(q, zone, rules.zone)) continue;
      const CMatrix* m = ss->PlacedAddedMatrix(i);
      if (!m) continue;
      o->M = *m;
      const CVector p = o->M.Translation();
      if (!q->OcclusionShadowMap(p, o->Radius)) continue;
      if (rules.reach ? !near(p, o->Radius) : !LitBy(q, o, zone, p, rules.slot, light, InteriorLightSlots(o), s))
        continue;
      if (!q->OcclusionShadows(p, view) || !s->AddedVB[i]) continue;
      DrawAddedIntoMap(q, s, i, o, light);
      drawn = 1;
    }
    r->SetTextureContainer(textures);
    r->SetLightmapContainer(lightmaps);
  }
  return drawn;
}

}  // namespace mapstages

bool DrawWorldIntoMap(QEL* q, int i) {
  C3DAPIBASE* r = q->Renderer;
  CObject3D* o = mapstages::WorldAt(q, i);
  if (!r || !o || !q->WorldVisible[i] || !o->Status5) return false;
  CVertexBuffer* fx = o->PassVB[0] ? o->PassVB[0] : q->SceneEffects[FX_SHADOWZBUFFER];
  CVertexBuffer* vb = q->WorldLightingMode[i] == 1 ? q->WorldVB[i] : q->WorldDynamicVB[i];
  if (!fx || !vb) return false;
  fx->setMatrix("WORLD", o->M);
  q->PassShaderParams(fx, o);
  r->SetEffect(fx);
  r->SetEffectContext(nullptr);
  r->SetVertexBuffer(vb);
  r->DrawVertexBuffer();
  r->SetEffect(nullptr);
  return true;
}

using namespace mapstages;

CVector QEL::FourtyDirection(int part) {
  // Spread like a tetrahedron's corners around the light; -1/6 and 0.28867513
  // (1 / (2 sqrt 3)) as single-precision values.
  static const CVector kDirections[kParts] = {
      {-0.16666667f, -0.125f, 0.28867513f},
      {-0.16666667f, -0.125f, -0.28867513f},
      {0.33333333f, -0.125f, 0.0f},
      {0.0f, 0.375f, 0.0f},
  };
  // Other parts bind as part 0 ("REF1"), so they look along its direction.
  CVector d = kDirections[part >= 0 && part < kParts ? part : 0];
  d.Normalise();
  return d;
}

int QEL::MainSingleShadowMappingFourty(int part, int slot, CMatrix& view, wolight* list, int light,
                                       CVector& direction, int) {
  C3DAPIBASE* r = Renderer;
  // A part outside the set would draw past its four surfaces and clear requests.
  if (!r || part < 0 || part >= kParts) return 0;

  shadowCameraView = view;
  shadowLightVector = direction;

  // The surface set: the size class is stored for table lights only; the sun and
  // any light without a table entry take class 1.
  const bool tableLight = light >= 0 && light < SCENE_PENUMBRAS && light < RENDER_LIGHTS;
  const int sizeClass = tableLight ? lodlight[light] : 1;
  int set = -1;
  if (shadowMappingPrecision == 2) set = 2;
  else if (shadowMappingPrecision == 1) set = sizeClass ? 2 : 1;
  else if (sizeClass >= 0 && sizeClass <= 2) set = sizeClass;
  UseSurfaceSet(this, set);
  // Without a table entry there is no eye to look from.
  if (light != kSun && !tableLight) return 0;

  const bool clear = shadowSurfaceClear[1 + part] != 0;
  shadowSurfaceClear[1 + part] = 0;
  OpenSurface(this, shadowSurface + part, VIEWPORT_AFTER_BIAS, clear);

  // The part's view and projection, then the light's matrices and position on the
  // depth effects and the receivers.
  const CVector P =
      light == kSun ? LookFromSun(this, DaylightExtent(this)) : LookFromLight(this, light, direction, false);
  static const char* const kNames[kParts] = {"REF1", "REF2", "REF3", "REF4"};
  BindLight(this, P, Binding{kNames[part], &shadowRefMatrices[part], part, RECEIVERS_FOURTY, part});

  // Casters. Every added object's range mark is brought up to date first; the
  // morphs are drawn after the plain ones.
  int drawn = 0;
  for (int i = 0; i < Count(nbAdded); ++i) {
    CObject3D* o = Added[i];
    if (!o) continue;
    const float d = (o->M.Translation() - P).Norme();
    o->inShadowRange = d < shadowMapRange - o->Radius || o->Radius > shadowMapRange;
  }
  for (int morphs = 0; morphs < 2; ++morphs) {
    for (int i = 0; i < Count(nbAdded); ++i) {
      CObject3D* o = Added[i];
      if (!o || Morphs(this, o) != (morphs == 1)) continue;
      if (!AddedVisible[i] || !Casts(o) || o->inShadowRange != 1) continue;
      const int W = AddedGround[i];
      if (!ZoneVisible(this, W)) continue;
      const CVector p = o->M.Translation();
      if (!OcclusionShadowMap(p, o->Radius)) continue;
      if (!LitBy(this, o, W, p, slot, light, ObjectLightSlots(o), this)) continue;
      if (!OcclusionShadows(p, view) || !AddedVB[i]) continue;
      DrawAddedIntoMap(this, this, i, o, light);
      drawn = 1;
    }
  }

  r->SetParams(18, 65);
  if (DrawClones[2] && ClonesStencilBufferShadowMapping(light, this)) drawn = 1;

  for (int i = 0; i < Count(nbWorld); ++i) {
    CObject3D* o = World[i];
    if (!o || o->Drawn != 1 || !WorldVisible[i]) continue;
    const CVector p = o->M.Translation();
    const bool casts = TreeCasts(this, p, o->Status4, light);
    r->LoadWorldMatrix(o->M);
    if (casts && WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, this)) drawn = 1;
  }

  if (!LoadedAsSecondary && SecondaryCasters(this, light, view, SecondaryRules{nullptr, slot, ZONE_VISIBLE, false}))
    drawn = 1;

  if (!drawn) return 0;

  // The light's world objects, only into a map that holds casters.
  shadowSurfaceClear[1 + part] = 1;
  if (list) {
    CList<int>& objects = list->objects;
    for (objects.Current = objects.First; objects.Current; objects.Current = objects.Current->next)
      DrawWorldIntoMap(this, objects.Current->data);
  }
  return drawn;
}
