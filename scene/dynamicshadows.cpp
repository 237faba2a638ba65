// The shadows of the lights drawn after the scene pass: the four-part depth maps of
// a dynamic point light and of a script light, a spot light's one map (casters
// taken by their distance from the light, not by the objects' light slots), and a
// dynamic light's stencil shadow volumes.
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/mapstages.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene/stencilvolumes.h"  // Conic

using namespace mapstages;

namespace {

constexpr int kParts = 4;
const char* const kPartNames[kParts] = {"REF1", "REF2", "REF3", "REF4"};

// Entries of the renderer's light table: the frame's carried lights and the script
// lights are written past lightCount, which stays as it was.
bool TableLight(const C3DAPIBASE* r, int light) {
  (void)r;
  return light >= 0 && light < RENDER_LIGHTS;
}

// The dynamic and spot maps' set: by precision alone.
int DynamicSet(int precision) { return precision == 0 ? 0 : (precision == 1 ? 1 : 2); }

float Max(float a, float b) { return a > b ? a : b; }
float Min(float a, float b) { return a < b ? a : b; }

CObject3D* AddedAt(QEL* q, int n) { return n >= 0 && n < Count(q->nbAdded) ? q->Added[n] : nullptr; }

// A zone counts when its world object was visible as the dynamic lights began.
bool ZoneLit(QEL* q, int zone) {
  if (zone < 0) return true;
  const CObject3D* w = WorldAt(q, zone);
  return w && w->Lit;
}

bool WaterSurface(const QEL* q, const CObject3D* o) { return q->WaterEffect[0] && o->Status == 2 && o->nPlanes > 0; }

// The sun's orthographic extent from the shown casters near the camera (unclamped
// above, unlike the scene passes').
float SunExtent(QEL* q) {
  float I = 16, J = 0;
  for (int i = 0; i < Count(q->nbAdded); ++i) {
    const CObject3D* o = q->Added[i];
    if (!o || !q->AddedVisible[i] || !Casts(o)) continue;
    const CVector v = o->M.Translation() - q->Camera;
    const float d = v.Norme();
    if (!(d < o->Radius + 8 || d < 12)) continue;
    const float seen = q->DistanceFromView(v, o->Radius);
    I = Max(I, d + seen);
    J = Max(J, seen);
  }
  const float N = Min(SC_VR_SCALINGFACTOR * q->ZFarShadows + (0.4f * J + 4), I + 4);
  return Max(N, 32);
}

// A bone tree in a zone casts for the zone's first light; one in none only for the
// sun.
bool TreeCastsFor(int light, int zone, int first) {
  return zone >= 0 ? first == light : light == kSun;
}

// The casters of a dynamic point light's part or of a spot light's map, near the
// eye by margin t; the world object holding the camera follows a caster.
int DynamicCasters(QEL* q, int light, const CMatrix& view, float t, bool spot) {
  C3DAPIBASE* r = q->Renderer;
  const CVector eye = q->shadowMapEye;
  const Reach reach = {t, t};
  auto near = [&](const CVector& p, float radius) { return reach.Near((p - eye).Norme(), radius); };
  int drawn = 0;
  // An added object's tests past its own marks, and its draw.
  auto take = [&](int i, CObject3D* o) {
    const CVector p = o->M.Translation();
    if (!q->AddedVisible[i] || (o->Status2 & kNoCastTag) || !ZoneLit(q, q->AddedGround[i])) return;
    if (!q->OcclusionShadowMap(p, o->Radius) || !near(p, o->Radius) || !q->OcclusionShadows(p, view)) return;
    if (!q->AddedVB[i]) return;
    o->Mark = 1;
    DrawAddedIntoMap(q, q, i, o, light);
    drawn = 1;
  };

  const int only = q->shadowVolumeAddedOnly;
  if (only >= 0) {
    // A light carried by one object: that object alone.
    CObject3D* o = AddedAt(q, only);
    if (o && o->Lit) take(only, o);
  } else {
    const float range = q->shadowMapRange;
    if (!spot) {
      for (int i = 0; i < Count(q->nbAdded); ++i) {
        CObject3D* o = q->Added[i];
        if (!o) continue;
        const float d = (o->M.Translation() - eye).Norme();
        o->inShadowRange = d < range + o->Radius || o->Radius > range;
      }
    }
    for (int morphs = 0; morphs < 2; ++morphs) {
      for (int i = 0; i < Count(q->nbAdded); ++i) {
        CObject3D* o = q->Added[i];
        if (!o || Morphs(q, o) != (morphs == 1)) continue;
        if (spot ? !o->Lit : (o->inShadowRange != 1 || o->NotThis)) continue;
        take(i, o);
      }
    }
    // The level geometry near the light; the point light's parts look at half the distance.
    if (light != kSun) {
      for (int i = 0; i < Count(q->nbWorld); ++i) {
        CObject3D* o = q->World[i];
        if (!o || !q->WorldVisible[i] || WaterSurface(q, o)) continue;
        const CVector p = o->M.Translation();
        const float d = (p - eye).Norme();
        if (!q->OcclusionShadowMap(p, o->Radius) || !reach.Near(spot ? d : d / 2, o->Radius)) continue;
        r->LoadWorldMatrix(o->M);
        drawn = 1;
        if (spot && q->WorldTrees[i]) q->WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, q);
        else if (o->nKeys == 0) q->DrawShadowMapping(q->WorldVB[i], o, light);
      }
    }
  }

  r->SetParams(18, 65);
  if (only < 0) {
    if (q->DrawClones[2] && q->ClonesStencilBufferShadowMapping(light, q)) drawn = 1;
    for (int i = 0; i < Count(q->nbWorld); ++i) {
      CObject3D* o = q->World[i];
      if (!o || o->Drawn != 1 || !q->WorldVisible[i]) continue;
      const CVector p = o->M.Translation();
      if (!near(p, o->Radius)) continue;
      const int zone = o->Status4;
      int l0 = -1, l1 = -1, l2 = -1;
      q->LightSort(nullptr, p, zone, &l0, &l1, &l2, q);
      r->LoadWorldMatrix(o->M);
      if (TreeCastsFor(light, zone, l0) && q->WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, q)) drawn = 1;
    }
    if (!q->LoadedAsSecondary && SecondaryCasters(q, light, view, SecondaryRules{&reach, 0, ZONE_LIT, !spot}))
      drawn = 1;
  }
  if (!drawn) return 0;

  // The room holding the camera; a point light leaves out a smoothed water surface.
  const int w = q->WO_w_added(q->Camera);
  const CObject3D* room = WorldAt(q, w);
  if (room && (spot || q->WorldLightingMode[w] != 1 || !WaterSurface(q, room))) DrawWorldIntoMap(q, w);
  return drawn;
}

// The script light's casters: shown casting objects within its range (or 4 beyond
// their radius), the world objects they stand in marked; once one is drawn, every
// visible world object follows.
int ScriptCasters(QEL* q, int light, const CMatrix& view) {
  C3DAPIBASE* r = q->Renderer;
  const CVector eye = q->shadowMapEye;
  const Reach reach = {4, q->shadowMapRange};
  auto near = [&](const CVector& p, float radius) { return reach.Near((p - eye).Norme(), radius); };
  int drawn = 0;
  for (int i = 0; i < Count(q->nbWorld); ++i)
    if (q->World[i]) q->World[i]->Mark = 0;

  for (int morphs = 0; morphs < 2; ++morphs) {
    for (int i = 0; i < Count(q->nbAdded); ++i) {
      CObject3D* o = q->Added[i];
      if (!o || Morphs(q, o) != (morphs == 1)) continue;
      if (!q->AddedVisible[i] || !Casts(o) || !o->Lit) continue;
      const int zone = q->AddedGround[i];
      if (zone >= 0) {
        CObject3D* z = WorldAt(q, zone);
        if (z) z->Mark = 1;
        if (!z || !z->Status5) continue;
      }
      const CVector p = o->M.Translation();
      if (!q->OcclusionShadowMap(p, o->Radius) || !near(p, o->Radius) || !q->OcclusionShadows(p, view)) continue;
      if (!q->AddedVB[i]) continue;
      o->Mark = 1;
      DrawAddedIntoMap(q, q, i, o, light);
      drawn = 1;
    }
  }

  r->SetParams(18, 65);
  if (q->DrawClones[2] && q->ClonesStencilBufferShadowMapping(light, q)) drawn = 1;
  for (int i = 0; i < Count(q->nbWorld); ++i) {
    CObject3D* o = q->World[i];
    if (!o || o->Drawn != 1 || !q->WorldVisible[i]) continue;
    const CVector p = o->M.Translation();
    if (!near(p, o->Radius)) continue;
    const int zone = o->Status4;
    int l0 = -1, l1 = -1, l2 = -1;
    q->LightSort(nullptr, p, zone, &l0, &l1, &l2, q);
    r->LoadWorldMatrix(o->M);
    if (CObject3D* z = WorldAt(q, zone)) z->Mark = 1;
    if (TreeCastsFor(light, zone, l0) && q->WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, q)) drawn = 1;
  }
  if (!q->LoadedAsSecondary && SecondaryCasters(q, light, view, SecondaryRules{&reach, 0, ZONE_MARKED_VISIBLE, false}))
    drawn = 1;
  if (!drawn) return 0;

  if (CObject3D* room = WorldAt(q, q->WO_w_added(q->Camera))) room->Mark = 1;
  return drawn;
}

}  // namespace

int QEL::SingleShadowMappingFourty(int part, CMatrix& view, int light, CVector& direction, int) {
  C3DAPIBASE* r = Renderer;
  // A part outside the set would draw past its four surfaces and clear requests.
  if (!r || part < 0 || part >= kParts || (light != kSun && !TableLight(r, light))) return 0;
  shadowCameraView = view;
  shadowLightVector = direction;
  UseSurfaceSet(this, DynamicSet(shadowMappingPrecision));
  const bool clear = dynamicShadowMapFlags[part] == 1;
  dynamicShadowMapFlags[part] = 0;
  OpenSurface(this, shadowSurface + part, VIEWPORT_AFTER_MODE, clear);
  const CVector P = light == kSun ? LookFromSun(this, SunExtent(this)) : LookFromLight(this, light, direction, false);
  BindLight(this, P, Binding{kPartNames[part], &shadowRefMatrices[part], part, RECEIVERS_FOURTY, part});
  const float t = light == kSun ? 10.0f : 0.7f * shadowMapRange;
  const int drawn = DynamicCasters(this, light, view, t, false);
  if (drawn) dynamicShadowMapFlags[part] = 1;
  return drawn;
}

int QEL::SingleShadowMappingSpot(CMatrix& view, int light, CVector& direction, int, int noReceiverBinding) {
  C3DAPIBASE* r = Renderer;
  // Its eye and range come from the light table: the sun has none.
  if (!r || !TableLight(r, light)) return 0;
  shadowCameraView = view;
  shadowLightVector = direction;
  UseSurfaceSet(this, DynamicSet(shadowMappingPrecision));
  const bool clear = dynamicShadowMapFlags[0] == 1;
  dynamicShadowMapFlags[0] = 0;
  OpenSurface(this, shadowSurface, VIEWPORT_AFTER_MODE, clear);
  const CVector P = LookFromLight(this, light, direction, true);
  // The projected-map pass binds its receivers itself.
  const Receivers other = noReceiverBinding ? RECEIVERS_NONE : RECEIVERS_SPOT;
  BindLight(this, P, Binding{"REF", &shadowRefMatrices[0], 666, other, 0});
  const int drawn = DynamicCasters(this, light, view, 0.5f * shadowMapRange, true);
  if (drawn) dynamicShadowMapFlags[0] = 1;
  return drawn;
}

int QEL::SingleShadowMappingFourtyGeneric(int part, CMatrix& view, int light, CVector& direction, int,
                                          int quality) {
  C3DAPIBASE* r = Renderer;
  if (!r || part < 0 || part >= kParts || !TableLight(r, light)) return 0;
  shadowCameraView = view;
  shadowLightVector = direction;
  // Quality 0 the largest set; any other value keeps the set in force.
  if (quality >= 0 && quality <= 2) UseSurfaceSet(this, 2 - quality);
  OpenSurface(this, shadowSurface + part, VIEWPORT_NONE, true);
  dynamicShadowMapFlags[part] = 0;
  const CVector P = LookFromLight(this, light, direction, false);
  BindLight(this, P, Binding{kPartNames[part], nullptr, part, RECEIVERS_FOURTY, part});
  scriptLightPosition = P;
  r->CalcViewProj(&shadowRefMatrices[part]);
  const int drawn = ScriptCasters(this, light, view);
  if (!drawn) return 0;
  dynamicShadowMapFlags[part] = 1;
  for (int i = 0; i < Count(nbWorld); ++i) DrawWorldIntoMap(this, i);
  return drawn;
}

namespace {

// A light's reach for the volumes of this scene's added objects; the secondary
// scenes' casters and the bone trees have fixed ones whatever the range.
bool WithinRange(float d, float radius, float range) { return d < radius + range || d < range; }
bool WithinFixedReach(float d, float radius) { return d < radius + 4 || d < 6; }
// The script's pass: this scene's added objects 4 past their radius or its range.
bool WithinScriptReach(float d, float radius, float range) { return d < radius + 4 || d < range; }

// A zone counts when its world object is visible.
bool ZoneVisible(QEL* q, int zone) {
  if (zone < 0) return true;
  const CObject3D* w = WorldAt(q, zone);
  return w && w->Status5;
}

// Whether clones' volumes were drawn: the draw count moves.
bool ClonesCastFor(QEL* main, QEL* owner, int light) {
  const int before = main->Renderer->statDraws;
  owner->ClonesStencilBufferShadowingSingleLight(light, 12.0f, main);
  return main->Renderer->statDraws != before;
}

// A keyed object's volume from its own edge buffer, extruded by its radius plus
// the volume length; without the camera in the shadow only its sides are drawn.
void MorphVolume(QEL* main, QEL* owner, int i, CObject3D* o, const CVector& light) {
  CVertexBuffer* b = owner->AddedEdgesVB[i];
  if (!b) return;
  const CVector p = o->M.Translation();
  if (main->DynamicLightBounds) {
    CVector apex = light, axis = o->BoxCenter + p - light, eye = main->Camera;
    const long long sides = 3LL * b->edge_triangle_count;
    if (!Conic(apex, axis, eye, o->BoxRadius) && sides > 0 && sides <= b->index_capacity) b->index_count = (int)sides;
  }
  main->Renderer->LoadWorldMatrix(o->M);
  owner->DrawObjMorphShadowVolume(b, o, p, light, o->Radius + main->shadowVolumeLength);
  b->index_count = b->index_capacity;
}

}  // namespace

bool QEL::DynamicLightVolumes(int light, int kind, int rules) {
  C3DAPIBASE* r = Renderer;
  // The three passes run the same stage.
  if (!r || (kind != DYN_POINT && kind != DYN_SPOT && kind != DYN_SPOTMAP) || !TableLight(r, light)) return false;
  const CLight3D& l = r->lights[light];
  const CVector L = {l.pos[0], l.pos[1], l.pos[2]};
  const float range = l.range;
  const bool script = rules == VOLUMES_SCRIPT;
  const int only = script ? -1 : shadowVolumeAddedOnly;
  auto reached = [&](float d, float radius) {
    return script ? WithinScriptReach(d, radius, range) : WithinRange(d, radius, range);
  };
  // The rooms the bone trees stand in: visible for the script, lit for the passes.
  auto zoneTaken = [&](int z) { return script ? ZoneVisible(this, z) : ZoneLit(this, z); };

  r->SetEffect(nullptr);
  if (!stencilClean) r->ClearStencilBuffer();
  stencilClean = 1;
  r->SetParams(11, script ? -1 : 1);
  r->SetParams(1, 1);
  r->SetParams(4, 5);
  bool drawn = false;

  for (int j = 0; j < Count(nbAdded); ++j) {
    CObject3D* o = Added[j];
    if (!o) continue;
    o->Mark = 0;
    if (!o->Status5 || !o->Lit || !Casts(o) || !AddedVisible[j] || (only >= 0 && only != j)) continue;
    SetMorph(j);
    const CVector p = o->M.Translation();
    if (!reached((p - L).Norme(), o->Radius)) continue;
    o->Mark = 1;
    if (HasKeys(j) <= 0) DrawAddedShadowVolumeConic(j, light, o, o->M, this);
    else MorphVolume(this, this, j, o, L);
    // A keyed object without an edge buffer still shadows the pass.
    drawn = true;
  }

  if (!LoadedAsSecondary && only < 0) {
    for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
      SecondaryScene* s = e->data;
      if (!s || !s->scene || s->scene == this) continue;
      QEL* Q = s->scene;
      PlaceSecondary(s);
      InstallSecondaryContainers(s);
      for (int j = 0; j < Count(Q->nbAdded); ++j) {
        CObject3D* o = Q->Added[j];
        if (!o) continue;
        Q->AddedGround[j] = o->Status4 = s->addedZones[j];
        o->Status5 = s->addedVisible[j];
        s->addedLightMarks[j] = 0;
        if (!o->Status5 || !Casts(o) || !Q->AddedVisible[j]) continue;
        Q->SetMorph(j);
        const CMatrix* m = s->PlacedAddedMatrix(j);
        if (!m) continue;
        o->M = *m;
        if (!WithinFixedReach((o->M.Translation() - L).Norme(), o->Radius)) continue;
        s->addedLightMarks[j] = 1;
        if (o->nKeys <= 0) Q->DrawAddedShadowVolumeConic(j, light, o, o->M, this);
        else MorphVolume(this, Q, j, o, L);
        drawn = true;
      }
      RestoreRenderContainers();
    }
  }

  if (only < 0) {
    if (ClonesCastFor(this, this, light)) drawn = true;
    for (int j = 0; j < Count(nbWorld); ++j) {
      CObject3D* o = World[j];
      if (!o || !WorldTrees[j] || !WorldVisible[j]) continue;
      const int z = o->Status4;
      if (!zoneTaken(z)) continue;
      const CVector p = o->M.Translation();
      if (!WithinFixedReach((p - L).Norme(), o->Radius)) continue;
      r->LoadWorldMatrix(o->M);
      WorldObjectTreeDrawing(light, j, z, p, 2, 0, this);
    }

    if (!LoadedAsSecondary) {
      for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
        SecondaryScene* s = e->data;
        if (!s || !s->scene || s->scene == this) continue;
        QEL* Q = s->scene;
        PlaceSecondary(s);
        InstallSecondaryContainers(s);
        popDataClones(s);
        if (ClonesCastFor(this, Q, light)) drawn = true;
        for (int j = 0; j < Count(Q->nbWorld); ++j) {
          CObject3D* o = Q->World[j];
          const CMatrix* m = s->PlacedWorldMatrix(j);
          if (!o || !Q->WorldTrees[j] || !Q->WorldVisible[j] || !m) continue;
          o->M = *m;
          const int z = o->Status4 = s->worldZones[j];
          // The zone is a world object of this scene, where the tree stands.
          if (!zoneTaken(z)) continue;
          const CVector p = o->M.Translation();
          if (!WithinFixedReach((p - L).Norme(), o->Radius)) continue;
          r->LoadWorldMatrix(o->M);
          Q->WorldObjectTreeDrawing(light, j, z, p, 2, 0, this);
        }
        RestoreRenderContainers();
      }
    }
  }

  if (drawn) stencilClean = 0;
  return drawn;
}
