// One of a point light's four depth maps: a perspective view from the light along
// a fixed direction, drawn into its own surface of a set of four, with the casters
// this light lights and then the light's world objects.
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/drawhelpers.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

constexpr int kSun = -666;
constexpr int kNoCastTag = 8;
constexpr int kParts = 4;

int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }
int CloneCount(int n) { return n < 0 ? 0 : (n < SCENE_CLONES ? n : SCENE_CLONES); }

CObject3D* WorldAt(QEL* q, int n) { return n >= 0 && n < Count(q->nbWorld) ? q->World[n] : nullptr; }

bool Casts(const CObject3D* o) { return o->Lights[0].Shadow && !(o->Status2 & kNoCastTag); }

// Its source (the added object its Impostor names, else itself) has keys.
bool Morphs(QEL* q, const CObject3D* o) {
  const CObject3D* k = o;
  if (o->Impostor >= 0 && o->Impostor < Count(q->nbAdded) && q->Added[o->Impostor]) k = q->Added[o->Impostor];
  return k->nKeys > 0;
}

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
  if (set >= 0) {
    static const int kFirstTarget[3] = {9, 13, 17};
    const int n = kFirstTarget[set];
    shadowSurface = RENDER_TARGET_SURFACE + n;
    shadowMapTexture = -(n + 1);
    fourtyMapSize = r->secondaryWidth[n];
  }
  // Without a table entry there is no eye to look from.
  if (light != kSun && !tableLight) return 0;

  r->SetEffectContext(nullptr);
  r->SetParams(9, shadowSurface + part);
  r->SetParams(9, 20);
  r->SetParams(1, 1);
  if (shadowSurfaceClear[1 + part]) r->ClearVideoAndZBuffer(1, 1, 1, 1);
  shadowSurfaceClear[1 + part] = 0;
  r->SetParams(11, 0);
  r->SetViewport(0, 0, r->GetWidth(), r->GetHeight());
  r->SetParams(4, inverseCulling ? 4 : 5);

  // The part's view and projection.
  CVector P;
  CMatrix M;
  M.Id();
  if (light == kSun) {
    P = Target - DayLightVector * LIGHTDIST;
    M.View(P, DayLightVector, 0);
    const float N = DaylightExtent(this);
    r->SetOrthoProjection(N, N);
    shadowMapExtent = N;
    shadowMapDirection = DayLightVector;
    shadowMapRange = 1000.0f;
  } else {
    const CLight3D& l = r->lights[light];
    P = CVector{l.pos[0], l.pos[1], l.pos[2]};
    M.View(P, shadowLightVector, 0);
    r->SetProjectionFov(fourtyFov, fourtyAspect);
    shadowMapExtent = 0;
    shadowMapDirection = direction;
    shadowMapRange = l.range;
  }
  shadowMapDirection.Normalise();
  shadowMapEye = P;
  r->LoadViewMatrix(M);

  // The light's matrices and position on the depth effects and the receivers.
  CVertexBuffer* const depth[3] = {SceneEffects[FX_SHADOWZBUFFER], SceneEffects[FX_SHADOWZBUFFER_MORPH],
                                   SceneEffects[FX_SHADOWZBUFFER_TREE]};
  if (depth[0]) depth[0]->setVector("MULTI", VECTOR_MULTI);
  if (shadowsMethod == 1) {
    static const char* const kNames[kParts] = {"REF1", "REF2", "REF3", "REF4"};
    const char* name = kNames[part];
    CVertexBuffer* const receivers[3] = {currentShadowMapEffect(), currentShadowMapMorphEffect(),
                                         currentShadowMapTreeEffect()};
    for (CVertexBuffer* fx : receivers)
      if (fx) fx->setVector("MULTI", VECTOR_MULTI);
    for (int k = 1; k < 3; ++k)
      if (depth[k]) depth[k]->setVector("MULTI", VECTOR_MULTI);
    for (int k = 0; k < 3; ++k) {
      if (depth[k]) depth[k]->setMatrixViewProj("VIEWPROJ");
      if (receivers[k]) receivers[k]->setMatrixViewProj(name);
      if (k == 0 && receivers[0]) shadowRefMatrices[part] = receivers[0]->matrix;
    }
    for (CVertexBuffer* fx : depth)
      if (fx) fx->setPoint("LIGHTPOS", P);
    for (CVertexBuffer* fx : receivers)
      if (fx) fx->setPoint("LIGHTPOS", P);
    SetupVBZs(part, P);
  } else {
    for (int k = 1; k < 3; ++k)
      if (depth[k]) depth[k]->setVector("MULTI", VECTOR_MULTI);
    for (CVertexBuffer* fx : depth) {
      if (!fx) continue;
      fx->setMatrixViewProj("VIEWPROJ");
      fx->setPoint("LIGHTPOS", P);
    }
    SetupVBZs(-1, P);
    AffectRefsEffectsFourty(part, P);
  }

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
      r->LoadWorldMatrix(o->M);
      if (morphs) {
        SetMorph(i);
        DrawMorphShadowMapping(AddedVB[i], o, light);
      } else {
        DrawShadowMapping(AddedVB[i], o, light);
      }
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

  if (!LoadedAsSecondary) {
    // The containers in force, given back after each secondary scene.
    CTextureAPIContainer* const textures = r->textureContainer;
    CTextureAPIContainer* const lightmaps = r->lightmapContainer;
    for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
      SecondaryScene* ss = e->data;
      if (!ss || !ss->scene || ss->scene == this) continue;
      QEL* s = ss->scene;
      s->shadowLightVector = shadowLightVector;
      PlaceSecondary(ss);
      InstallSecondaryContainers(ss);
      popDataClones(ss);
      if (s->DrawClones[2] && s->ClonesStencilBufferShadowMapping(light, this)) drawn = 1;

      for (int i = 0; i < Count(s->nbWorld); ++i) {
        CObject3D* o = s->World[i];
        const CMatrix* m = ss->PlacedWorldMatrix(i);
        if (!o || ss->worldTreeMarks[i] != 1 || !m) continue;
        const int zone = ss->worldZones[i];
        o->Status4 = zone;
        o->M = *m;
        const CVector p = o->M.Translation();
        int l0 = -1, l1 = -1, l2 = -1;
        LightSort(nullptr, p, zone, &l0, &l1, &l2, this);
        r->LoadWorldMatrix(o->M);
        const bool casts = light == kSun ? (zone < 0 || l0 == kSun) : (zone >= 0 && l0 == light);
        if (casts && s->WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, this)) drawn = 1;
      }

      for (int i = 0; i < Count(s->nbAdded); ++i) {
        CObject3D* o = s->Added[i];
        if (!o) continue;
        const int zone = ss->addedZones[i];
        s->AddedGround[i] = o->Status4 = zone;
        o->Status5 = ss->addedVisible[i];
        if (!s->AddedVisible[i] || !Casts(o) || !ZoneVisible(this, zone)) continue;
        const CMatrix* m = ss->PlacedAddedMatrix(i);
        if (!m) continue;
        o->M = *m;
        const CVector p = o->M.Translation();
        if (!OcclusionShadowMap(p, o->Radius)) continue;
        if (!LitBy(this, o, zone, p, slot, light, InteriorLightSlots(o), s)) continue;
        if (!OcclusionShadows(p, view) || !s->AddedVB[i]) continue;
        r->LoadWorldMatrix(o->M);
        s->SetMorph(i);
        if (Morphs(s, o)) DrawMorphShadowMapping(s->AddedVB[i], o, light);
        else DrawShadowMapping(s->AddedVB[i], o, light);
        drawn = 1;
      }
      r->SetTextureContainer(textures);
      r->SetLightmapContainer(lightmaps);
    }
  }

  if (!drawn) return 0;

  // The light's world objects, only into a map that holds casters.
  shadowSurfaceClear[1 + part] = 1;
  if (list) {
    CList<int>& objects = list->objects;
    for (objects.Current = objects.First; objects.Current; objects.Current = objects.Current->next) {
      const int i = objects.Current->data;
      CObject3D* o = WorldAt(this, i);
      if (!o || !WorldVisible[i] || !o->Status5) continue;
      CVertexBuffer* fx = o->PassVB[0] ? o->PassVB[0] : SceneEffects[FX_SHADOWZBUFFER];
      CVertexBuffer* vb = WorldLightingMode[i] == 1 ? WorldVB[i] : WorldDynamicVB[i];
      if (!fx || !vb) continue;
      fx->setMatrix("WORLD", o->M);
      PassShaderParams(fx, o);
      r->SetEffect(fx);
      r->SetEffectContext(nullptr);
      r->SetVertexBuffer(vb);
      r->DrawVertexBuffer();
      r->SetEffect(nullptr);
    }
  }
  return drawn;
}
