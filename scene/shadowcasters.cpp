// The shadow casters of one light drawn into its loaded shadow map: plain and morph
// added objects, clones, bone trees, the casters of every secondary scene, then the
// world objects of the light's list.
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

int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }

CObject3D* WorldAt(QEL* q, int n) { return n >= 0 && n < Count(q->nbWorld) ? q->World[n] : nullptr; }

// The object's own and second light triples.
const int* OwnLights(const CObject3D* o) { return o->Properties; }
const int* SecondLights(const CObject3D* o) { return o->Properties + 16; }

// An added object morphs when its source (its Impostor when that names an added
// object of q, else itself) has keys.
bool Morphs(QEL* q, const CObject3D* o) {
  const CObject3D* k = o;
  if (o->Impostor >= 0 && o->Impostor < Count(q->nbAdded) && q->Added[o->Impostor]) k = q->Added[o->Impostor];
  return k->nKeys > 0;
}

bool Casts(const CObject3D* o) { return o->Lights[0].Shadow && !(o->Status2 & kNoCastTag); }

int FirstLight(QEL* chooser, CObject3D* o, const CVector& p, int W, int light, QEL* zones) {
  int l0 = -1, l1 = -1, l2 = -1;
  if (light >= 0) chooser->LightSort(o, p, W, &l0, &l1, &l2, zones);
  else chooser->LightSortExt(o, p, W, &l0, &l1, &l2, zones);
  return l0;
}

}  // namespace

bool QEL::ZoneShown(int W) {
  if (W < 0) return true;
  const CObject3D* w = WorldAt(this, W);
  return w && (w->Status5 || (w->Status == 2 && w->nPlanes > 0));
}

bool QEL::CastsForLight(CObject3D* o, int W, const CVector& p, int slot, int light, const int* own, QEL* lights) {
  if (shadowLevelHigh) {
    const CObject3D* w = WorldAt(this, W);
    const int* t = w ? OwnLights(w) : own;
    int l[3] = {t[0], t[1], t[2]};
    if ((o->Status2 & 3) == 2 && o->Drawn) l[0] = kSun;
    return (slot >= 0 && slot <= 2 ? l[slot] : -1) == light;
  }
  return FirstLight(lights, o, p, W, light, this) == light;
}

int QEL::ShadowCasters(int slot, const CMatrix& view, wolight* list, int light, CVector& direction) {
  C3DAPIBASE* r = Renderer;
  if (!r) return 0;
  int drawn = 0;
  auto mark = [&] {
    shadowSurfaceClear[0] = 1;
    drawn = 1;
  };

  // Added objects: the plain ones, then the morphs, whose radius never stands in
  // for the zone.
  for (int morphs = 0; morphs < 2; ++morphs) {
    for (int i = 0; i < Count(nbAdded); ++i) {
      CObject3D* o = Added[i];
      if (!o || Morphs(this, o) != (morphs == 1)) continue;
      if (!AddedVisible[i] && !o->OnlyShadow) continue;
      if (!Casts(o) || !o->Lit) continue;
      const int W = AddedGround[i];
      if (!((!morphs && o->Radius > 32) || ZoneShown(W))) continue;
      const CVector p = o->M.Translation();
      if (!OcclusionShadowMap(p, o->Radius)) continue;
      if (!CastsForLight(o, W, p, slot, light, OwnLights(o), this)) continue;
      if (!OcclusionShadows(p, view)) continue;
      if (light == kSun && (o->Status2 & 3) == 2 && !BallShadowVisible(direction, p, o->Radius)) continue;
      if (!AddedVB[i]) continue;
      r->LoadWorldMatrix(o->M);
      if (morphs) {
        SetMorph(i);
        DrawMorphShadowMapping(AddedVB[i], o, light);
      } else {
        DrawShadowMapping(AddedVB[i], o, light);
      }
      mark();
    }
  }

  r->SetParams(18, 65);
  if (DrawClones[1] && ClonesStencilBufferShadowMapping(light, this)) mark();

  // Bone trees drawn this frame.
  for (int i = 0; i < Count(nbWorld); ++i) {
    CObject3D* o = World[i];
    if (!o || o->Drawn != 1 || !WorldVisible[i]) continue;
    const int W = o->Status4;
    const CVector p = o->M.Translation();
    int l0 = -1, l1 = -1, l2 = -1;
    LightSort(nullptr, p, W, &l0, &l1, &l2, this);
    r->LoadWorldMatrix(o->M);
    const bool casts = light == kSun ? (W < 0 || l0 == kSun) : (W >= 0 && l0 == light);
    if (casts && WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, this)) mark();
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
      s->placementRotation = ss->savedRotation;
      s->placementTranslation = ss->savedTranslation;
      s->placementMatrix = ss->savedMatrix;
      r->SetTextureContainer(ss->textures);
      r->SetLightmapContainer(ss->lightmaps);
      popDataClones(ss);
      if (s->DrawClones[1] && s->ClonesStencilBufferShadowMapping(light, this)) mark();

      for (int i = 0; i < Count(s->nbWorld); ++i) {
        CObject3D* o = s->World[i];
        const CMatrix* placed = ss->PlacedWorldMatrix(i);
        if (!o || ss->worldTreeMarks[i] != 1 || !s->WorldVisible[i] || !placed) continue;
        const int zone = ss->worldZones[i];
        o->Status4 = zone;
        o->M = *placed;
        const CVector p = o->M.Translation();
        const int l0 = FirstLight(this, nullptr, p, zone, light, this);
        r->LoadWorldMatrix(o->M);
        const bool casts = light == kSun ? (zone < 0 || l0 == kSun) : (zone >= 0 && l0 == light);
        if (casts && s->WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, this)) mark();
      }

      for (int i = 0; i < Count(s->nbAdded); ++i) {
        CObject3D* o = s->Added[i];
        if (!o) continue;
        const int zone = ss->addedZones[i];
        s->AddedGround[i] = o->Status4 = zone;
        o->Status5 = ss->addedVisible[i];
        if (!s->AddedVisible[i] && !o->OnlyShadow) continue;
        const CMatrix* placed = ss->PlacedAddedMatrix(i);
        if (!Casts(o) || !ZoneShown(zone) || !placed) continue;
        o->M = *placed;
        const CVector p = o->M.Translation();
        if (!OcclusionShadowMap(p, o->Radius)) continue;
        if (!CastsForLight(o, zone, p, slot, light, SecondLights(o), s)) continue;
        if (!OcclusionShadows(p, view) || !s->AddedVB[i]) continue;
        r->LoadWorldMatrix(o->M);
        s->SetMorph(i);
        if (Morphs(s, o)) DrawMorphShadowMapping(s->AddedVB[i], o, light);
        else DrawShadowMapping(s->AddedVB[i], o, light);
        mark();
      }
      r->SetTextureContainer(textures);
      r->SetLightmapContainer(lightmaps);
    }
  }

  if (light == kSun) r->SetParams(4, inverseCulling ? 4 : 5);
  if (!drawn) return 0;

  // The light's world objects; water surfaces cast only while the water is off.
  if (list) {
    CList<int>& objects = list->objects;
    for (objects.Current = objects.First; objects.Current; objects.Current = objects.Current->next) {
      const int i = objects.Current->data;
      CObject3D* o = WorldAt(this, i);
      if (!o || !WorldVisible[i]) continue;
      if (WaterEffect[0] && o->nPlanes > 0 && o->Status == 2) continue;
      if (DrawWorldIntoMap(this, i)) shadowSurfaceClear[0] = 1;
    }
  }
  return drawn;
}
