// The additive lit passes of the scene's lights: a light's pass right after its
// shadow marks (marked pixels left out, light-mapped geometry redrawn there without
// the light), the lights that got no shadows, and the glass added objects last.
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/addeddraw.h"    // ObjectContext
#include "scene/drawhelpers.h"  // ObjectLightSlots, SetPointLightParameters
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene/shadersetup.h"  // worldpart_without_light_*

namespace {

constexpr int kDay = -666;
constexpr int kHidden = 55;  // never drawn in colour

// SetParams kinds and values.
enum {
  DEPTH = 1, CULL = 4, BLEND = 6, DRAW = 9, DEPTH_BIAS = 11, STENCIL = 12, VARIANT = 18, ALPHA = 21,
  DEPTH_ON = 1, WRITE_OFF = 17, CULL_CW = 4, CULL_CCW = 5, BLEND_ALPHA = 1, BLEND_ADD = 104,
  DRAW_NORMAL = 20, STENCIL_ZERO = 25, STENCIL_SET = 29, VARIANT_1 = 65, VARIANT_2 = 67, ALPHA_OFF = 265,
};

int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }
CObject3D* WorldAt(const QEL* q, int n) { return n >= 0 && n < Count(q->nbWorld) ? q->World[n] : nullptr; }
CObject3D* AddedAt(const QEL* q, int n) { return n >= 0 && n < Count(q->nbAdded) ? q->Added[n] : nullptr; }

bool Glass(const CObject3D* o) { return (o->Status & 4) != 0; }
bool Exterior(const CObject3D* o) { return (o->Status2 & 3) == 2; }

int LightCount(const C3DAPIBASE* r) {
  return r->lightCount < 0 ? 0 : (r->lightCount < RENDER_LIGHTS ? r->lightCount : RENDER_LIGHTS);
}
bool PointLight(const C3DAPIBASE* r, int light) { return light >= 0 && light < LightCount(r); }

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

// The object's own effects (under the direct passes' shadows, those that read the
// maps), else the selectors'.
CVertexBuffer* LightEffect(QEL* q, const CObject3D* o, bool shadowMaps = false) {
  CVertexBuffer* fx = ObjectContext(o, shadowMaps ? CTX_SHADOW_FOURTY : CTX_LIGHT);
  return fx ? fx : q->currentBumpWOEffects(0);
}
CVertexBuffer* DaylightEffect(QEL* q, const CObject3D* o, bool shadowMaps = false) {
  CVertexBuffer* fx = ObjectContext(o, shadowMaps ? CTX_SHADOW_ONE : CTX_DAYLIGHT);
  return fx ? fx : q->currentBumpWOEffects(2);
}

// fx with the object's matrix and shader vectors, made current.
void UseEffect(QEL* q, CVertexBuffer* fx, const CObject3D* o) {
  if (!fx) return;
  fx->setMatrix("WORLD", o->M);
  q->PassShaderParams(fx, o);
  q->Renderer->SetEffect(fx);
}

void ClearEffect(C3DAPIBASE* r) {
  r->SetEffect(nullptr);
  r->SetEffectContext(nullptr);
}

void DrawBuffer(C3DAPIBASE* r, CVertexBuffer* vb) {
  if (!vb) return;
  r->SetVertexBuffer(vb);
  r->DrawVertexBuffer();
}

// World object n lit by point light `light` through slot k (0 to 2), with the
// current effect fx.
void SlotDraw(QEL* q, int n, CVertexBuffer* fx, int k, int light) {
  C3DAPIBASE* r = q->Renderer;
  if (!fx || !PointLight(r, light)) return;
  r->SetEffectContext(q->PartContext(k));
  SetPointLightParameters(fx, r->lights[light]);
  DrawBuffer(r, q->WorldVB[n]);
}

// World object n in the daylight's first slot.
void DaylightDraw(QEL* q, int n, bool shadowMaps = false) {
  CObject3D* o = q->World[n];
  CVertexBuffer* fx = DaylightEffect(q, o, shadowMaps);
  if (!fx) return;
  UseEffect(q, fx, o);
  q->Renderer->SetEffectContext(q->PartContext(0));
  fx->setVector("LightDir", -q->DayLightVector);
  fx->setRGB("Color", q->DayLightColor);
  DrawBuffer(q->Renderer, q->WorldVB[n]);
}

// A water surface lit by the daylight, added on top.
void WaterDraw(QEL* q, int n) {
  C3DAPIBASE* r = q->Renderer;
  CObject3D* o = q->World[n];
  r->SetTexture(q->waterTexture);
  r->SetParams(BLEND, BLEND_ADD);
  if (CVertexBuffer* fx = q->currentWaterEffect(0)) {
    UseEffect(q, fx, o);
    r->SetEffectContext(nullptr);
    fx->setRGB("Color", q->DayLightColor);
    DrawBuffer(r, q->WorldVB[n]);
  }
}

// A light-mapped world object n under the direct passes' shadow of light: its
// buffer drawn without per-part smoothing with the ambient of the light's shadow,
// a morph at its own buffer's key blend.
void AmbientShadowDraw(QEL* q, int n, int light) {
  C3DAPIBASE* r = q->Renderer;
  CObject3D* o = q->World[n];
  CVertexBuffer* vb = q->WorldDynamicVB[n];
  const bool morph = o->nKeys > 0, day = light == kDay;
  CVertexBuffer* fx = q->SceneEffects[day ? (morph ? FX_AMBIENT_MORPH_ONE : FX_AMBIENT_ONE)
                                          : (morph ? FX_AMBIENT_MORPH_FOURTY : FX_AMBIENT_FOURTY)];
  if (!fx || !vb) return;
  if (morph) fx->setFloat("Interpolant", vb->interpolant);
  fx->setMatrixViewProj("VIEWPROJ");
  fx->setMatrix("REFLEC", r->reflection);
  r->SetEffectContext(nullptr);
  r->SetEffect(fx);
  fx->setMatrix("WORLD", o->M);
  q->PassShaderParams(fx, o);
  fx->setRGB("Ambient", q->AmbientSecond);
  r->SetParams(DEPTH_BIAS, 2);
  DrawBuffer(r, vb);
  r->SetParams(DEPTH_BIAS, 0);
  r->SetEffect(nullptr);
}

// A water surface under the direct passes' shadowed light: the light's shadow
// texture on stage 1 beside the water surface's, through the second water
// selector; stage 0 names the shadow texture again afterwards, without a flush.
void ShadowedWaterDraw(QEL* q, int n) {
  C3DAPIBASE* r = q->Renderer;
  CObject3D* o = q->World[n];
  r->LoadWorldMatrix(o->M);
  const int shadow = r->textures[0];
  r->SetTexture(q->waterTexture);
  r->SetTexture2(shadow);
  if (CVertexBuffer* fx = q->currentWaterEffect(1)) {
    UseEffect(q, fx, o);
    fx->setRGB("Color", q->DayLightColor);
    DrawBuffer(r, q->WorldVB[n]);
  }
  ClearEffect(r);
  r->textures[0] = shadow;
}

// The day light's water surface n of the direct passes' unshadowed pass, blended
// over the ambient image it was left out of.
void UnshadowedWaterDraw(QEL* q, int n) {
  C3DAPIBASE* r = q->Renderer;
  CObject3D* o = q->World[n];
  r->SetParams(BLEND, BLEND_ALPHA);
  r->SetTexture(q->waterTexture);
  if (CVertexBuffer* fx = q->currentWaterEffect(1)) {
    UseEffect(q, fx, o);
    const CRGBA &a = q->Ambient, &d = q->DayLightColor;
    fx->setRGBA("Color", a.r + d.r, a.g + d.g, a.b + d.b, a.a + d.a);
    DrawBuffer(r, q->WorldVB[n]);
  }
  ClearEffect(r);
}

// The three lights of an added object standing in main-scene world object zone:
// the stored triple (the zone's, else its own) under the high shadow level, else
// the choice at its place.
void AddedTriple(QEL* q, CObject3D* o, int zone, int l[3], bool stencil = false) {
  if (q->shadowLevelHigh) {
    const CObject3D* w = WorldAt(q, zone);
    const int* t = ObjectLightSlots(w ? w : o);
    for (int k = 0; k < 3; ++k) l[k] = t[k];
    if (stencil && (o->Status2 & 3) == 2 && o->Drawn) l[0] = kDay;
    return;
  }
  q->LightSort(o, o->M.Translation(), zone, &l[0], &l[1], &l[2], q);
}

void TreeLights(QEL* q, const CObject3D* o, int zone, int l[3]) {
  q->LightSort(nullptr, o->M.Translation(), zone, &l[0], &l[1], &l[2], q);
}

// The first slot holding light whose mark is still 0; -1 none.
template <class Marks>
int FirstOpenSlot(const int l[3], const Marks& marks, int light) {
  for (int k = 0; k < 3; ++k)
    if (l[k] == light && !marks[k]) return k;
  return -1;
}

// Slot k (0 to 2) of added object n of scene s (this scene or a secondary one) lit
// in the shadowed pass of main's light; the environment-mapped draw mode follows
// the slot (under the direct passes' shadows it is 1 for every slot).
void ShadowedAddedDraw(QEL* main, QEL* s, int n, int k, int light, bool direct) {
  CObject3D* o = s->Added[n];
  const CVector pos = o->M.Translation();
  main->lightPass = k + 1;
  if (k == 0 && light == kDay) {
    s->drawingStage = 1;
    s->DrawAddedExt(n, LightCount(main->Renderer), pos, o->M, Identity(), -1, 0, 0, main);
  } else if (!Glass(o)) {
    s->drawingStage = o->Env ? (k == 0 || direct ? 1 : 2) : 0;
    s->DrawAdded(n, pos, o->M, Identity(), -1, -1, 0, 0, main);
  }
  s->drawingStage = 0;
}

// The unshadowed pass: added object n of scene s drawn once for the highest slot
// (1 to 3) that holds light; daylight only through the first slot of an object
// outdoors. Slot 0 would add its ambient image again.
void UnshadowedAddedDraw(QEL* main, QEL* s, int n, int slot, int light, const int l[3]) {
  CObject3D* o = s->Added[n];
  const CVector pos = o->M.Translation();
  if (slot < 1) return;
  if (light == kDay) {
    if (l[0] != kDay || !(Exterior(o) || main->exteriorLit)) return;
    if (main->inverseCulling == 1) main->Renderer->SetParams(DEPTH_BIAS, 0);
    main->lightPass = slot;
    s->drawingStage = 2;
    s->DrawAddedExt(n, LightCount(main->Renderer), pos, o->M, Identity(), -1, 0, 0, main);
  } else {
    main->lightPass = slot;
    s->drawingStage = 2;
    s->DrawAdded(n, pos, o->M, Identity(), -1, -1, 0, 0, main);
  }
  s->drawingStage = 0;
}

// Every secondary scene record with a scene of its own.
template <class F>
void ForSecondaries(QEL* q, F f) {
  if (q->LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
    SecondaryScene* s = e->data;
    if (s && s->scene && s->scene != q) f(s, s->scene);
  }
}

// The bone-tree world objects of secondary scene s drawn this frame, placed again
// from the record; f(index, zone) draws one.
template <class F>
void ForPlacedTrees(SecondaryScene* s, F f) {
  QEL* Q = s->scene;
  for (int i = 0; i < Count(Q->nbWorld); ++i) {
    CObject3D* o = Q->World[i];
    const CMatrix* m = s->PlacedWorldMatrix(i);
    if (!o || !Q->WorldTrees[i] || s->worldTreeMarks[i] != 1 || !m) continue;
    o->Status4 = s->worldZones[i];
    o->M = *m;
    f(i, o->Status4);
  }
}

// Added object n of secondary scene s with its zone and visibility of this frame;
// false when the record placed it nowhere.
bool RestorePlacedAdded(SecondaryScene* s, int n) {
  QEL* Q = s->scene;
  CObject3D* o = AddedAt(Q, n);
  if (!o) return false;
  Q->AddedGround[n] = o->Status4 = s->addedZones[n];
  o->Status5 = s->addedVisible[n];
  const CMatrix* m = s->PlacedAddedMatrix(n);
  if (!m) return false;
  o->M = *m;
  return true;
}

// Whether main-scene world object zone lets an object standing in it show.
bool ZoneVisible(const QEL* q, int zone) {
  if (zone == -1) return true;
  const CObject3D* w = WorldAt(q, zone);
  return w && w->Status5;
}

void Preshader(QEL* q, int light, int shadowing, int details, int type) {
  q->preshaderLightValue = light;
  q->preshaderShadowing = shadowing;
  q->preshaderDetails = details;
  q->preshaderType = type;
}

}  // namespace

void QEL::LitPassShadowed(int k, wolight* node, int light, int variant) {
  C3DAPIBASE* r = Renderer;
  if (!r) return;
  const bool day = light == kDay;
  if (!node || k < 0 || k > 2 || (!day && !PointLight(r, light))) {
    stencilClean = 0;  // the marks of the light stay in the stencil
    return;
  }
  static const RenderContextFunction kWithoutLight[3] = {worldpart_without_light_0, worldpart_without_light_1,
                                                         worldpart_without_light_2};
  // The direct passes' lit effects read the shadow maps: no stencil test.
  const bool direct = DirectVariant(variant);
  auto stencil = [r, direct](int test) {
    if (!direct) r->SetParams(STENCIL, test);
  };

  // The light's world objects.
  for (CElement<int>* e = node->objects.First; e; e = e->next) {
    const int n = e->data;
    CObject3D* o = WorldAt(this, n);
    if (!o) continue;
    o->Mark = 1;
    r->LoadWorldMatrix(o->M);
    r->SetParams(VARIANT, VARIANT_1);
    if (WorldTrees[n] || !o->Status5) continue;
    const int* l = ObjectLightSlots(o);
    if (!WorldLightingMode[n]) {
      // Light-mapped: the shadowed pixels again, with the maps lacking this slot's light.
      if (o->Drawn || o->Status == kHidden) continue;
      if (variant == LIT_STENCIL && k == 2) continue;
      if (direct) {
        if (k == 0) AmbientShadowDraw(this, n, light);
        continue;
      }
      r->SetParams(STENCIL, STENCIL_SET);
      const bool ccw = (o->Status == 0) != (inverseCulling != 0);
      r->SetParams(CULL, ccw ? CULL_CCW : CULL_CW);
      r->SetFixedContextParameters(0, kWithoutLight[k]);
      r->SetEffect(nullptr);
      DrawBuffer(r, WorldVB[n]);
      r->SetFixedContextParameters(0, nullptr);
    } else if (o->Status == 2) {
      PassMirrorCulling();
      stencil(STENCIL_ZERO);
      if (!(WaterEffect[0] && o->nPlanes > 0)) {
        if (!day || l[0] != kDay || o->PassMarks[0]) {
          CVertexBuffer* fx = LightEffect(this, o, direct);
          UseEffect(this, fx, o);
          for (int s = 1; s < 3; ++s) {
            if (day || l[s] != light || o->PassMarks[s]) continue;
            o->PassMarks[s] = 1;
            SlotDraw(this, n, fx, s, light);
          }
        } else {
          o->PassMarks[0] = 1;
          DaylightDraw(this, n, direct);
        }
      }
      stencil(STENCIL_SET);
      ClearEffect(r);
    } else if (o->Status < 2) {
      r->LoadWorldMatrix(o->M);
      PassMirrorCulling();
      stencil(STENCIL_ZERO);
      CVertexBuffer* fx = LightEffect(this, o, direct);
      UseEffect(this, fx, o);
      for (int s = 0; s < 3; ++s) {
        if (day || l[s] != light || o->PassMarks[s]) continue;
        o->PassMarks[s] = 1;
        SlotDraw(this, n, fx, s, light);
      }
      ClearEffect(r);
      stencil(STENCIL_SET);
    }
  }

  if (variant == LIT_STENCIL) {
    ClearEffect(r);
    r->SetParams(DEPTH_BIAS, 0);
  }
  // The clones shadow themselves through the stencil marks only.
  ClonesDrawingSelfShadows(light, !direct, this);
  RunPassHook(preshaderClones);
  r->SetParams(DEPTH_BIAS, 0);
  stencil(STENCIL_ZERO);

  // Bone trees, once for each slot that holds the light.
  auto treeSlots = [&](QEL* owner, int i, int zone) {
    CObject3D* o = owner->World[i];
    int l[3];
    TreeLights(this, o, zone, l);
    for (int s = 0; s < 3; ++s) {
      if (l[s] != light) continue;
      lightPass = s + 1;
      r->LoadWorldMatrix(o->M);
      owner->WorldObjectTreeDrawing(light, i, zone, o->M.Translation(), 0, 0, this);
    }
  };
  for (int i = 0; i < Count(nbWorld); ++i) {
    CObject3D* o = World[i];
    if (o && o->Drawn == 1 && WorldTrees[i]) treeSlots(this, i, o->Status4);
  }

  // Clones and bone trees of the secondary scenes drawn before or after the added objects.
  auto secondaryClonesAndTrees = [&](unsigned char after) {
    ForSecondaries(this, [&](SecondaryScene* s, QEL* Q) {
      if ((s->drawnAfter != 0) != (after != 0)) return;
      PlaceSecondary(s);
      InstallSecondaryContainers(s);
      popDataClones(s);
      Q->ClonesDrawingSelfShadows(light, !direct, this);
      r->SetParams(DEPTH_BIAS, 0);
      stencil(STENCIL_ZERO);
      ForPlacedTrees(s, [&](int i, int zone) { treeSlots(Q, i, zone); });
      RestoreRenderContainers();
    });
  };
  secondaryClonesAndTrees(0);

  // Added objects: one slot per pass, each slot once a frame.
  stencil(STENCIL_SET);
  r->SetParams(DEPTH_BIAS, 0);
  PassMirrorCulling();
  int entries = addedSortCount < Count(nbAdded) ? addedSortCount : Count(nbAdded);
  if (entries < 0) entries = 0;
  for (int g = 0; g < 4; ++g) {
    for (int e = 0; e < entries; ++e) {
      const int n = addedSortList[e].index;
      CObject3D* o = AddedAt(this, n);
      if (!o || !AddedVisible[n] || !o->Status5 || Glass(o) || !AddedInGroup(n, g)) continue;
      if (HasKeys(n) > 0) SetMorph(n);
      r->SetParams(VARIANT, VARIANT_1);
      stencil(STENCIL_SET);
      if (direct) drawingStage = 0;
      int l[3];
      AddedTriple(this, o, AddedGround[n], l, variant == LIT_STENCIL);
      stencil(STENCIL_ZERO);
      const int s = FirstOpenSlot(l, o->PassMarks, light);
      if (s >= 0) {
        o->PassMarks[s] = 1;
        ShadowedAddedDraw(this, this, n, s, light, direct);
      }
      stencil(STENCIL_SET);
    }
  }

  RunPassHook(preshaderTime);
  secondaryClonesAndTrees(1);

  // Added objects of the secondary scenes, nearest last.
  r->SetParams(DEPTH_BIAS, 0);
  r->SetParams(CULL, CULL_CCW);
  ForSecondaries(this, [&](SecondaryScene* s, QEL* Q) {
    PlaceSecondary(s);
    InstallSecondaryContainers(s);
    BuildSecondarySortList(s);
    for (int e = 0; e < Count(secondarySortCount); ++e) {
      const int n = secondarySortList[e].index;
      if (!RestorePlacedAdded(s, n)) continue;
      CObject3D* o = Q->Added[n];
      // Glass is drawn once, at the end of the frame.
      if (!Q->AddedVisible[n] || !o->Status5 || Glass(o)) continue;
      Q->SetMorph(n);
      lightPass = Q->addedLightLink[n] < 0 ? -1 : 1;
      r->SetParams(VARIANT, VARIANT_1);
      stencil(STENCIL_SET);
      if (direct) Q->drawingStage = 0;
      int l[3];
      AddedTriple(this, o, s->addedZones[n], l);
      if (shadowLevelHigh && Exterior(o) && o->Drawn) l[0] = kDay;
      stencil(STENCIL_ZERO);
      const unsigned char marks[3] = {s->addedSlotDone[0][n], s->addedSlotDone[1][n], s->addedSlotDone[2][n]};
      const int k = FirstOpenSlot(l, marks, light);
      if (k >= 0) {
        s->addedSlotDone[k][n] = 1;
        ShadowedAddedDraw(this, Q, n, k, light, direct);
      }
      stencil(STENCIL_SET);
    }
    RestoreRenderContainers();
  });

  // Water surfaces of the light's objects.
  if (direct) r->SetParams(DEPTH_BIAS, 0);
  r->SetParams(DEPTH, DEPTH_ON);
  r->SetParams(DEPTH, WRITE_OFF);
  if (direct) r->SetParams(DRAW, DRAW_NORMAL);
  r->SetParams(VARIANT, VARIANT_1);
  for (CElement<int>* e = node->objects.First; e; e = e->next) {
    const int n = e->data;
    CObject3D* o = WorldAt(this, n);
    if (!o) continue;
    o->Mark = 1;
    if (WorldTrees[n] || !WorldLightingMode[n] || !o->Status5 || o->Status != 2) continue;
    if (!WaterEffect[0] || o->nPlanes <= 0 || inverseCulling) continue;
    if (direct) {
      // Drawn over, not added: once for each light whose shadow it takes.
      o->PassMarks[0] = 1;
      PassMirrorCulling();
      ShadowedWaterDraw(this, n);
      continue;
    }
    // The day light's colour once a frame, whichever light's list holds it first.
    if (o->PassMarks[0]) continue;
    r->SetParams(STENCIL, STENCIL_ZERO);
    o->PassMarks[0] = 1;
    r->LoadWorldMatrix(o->M);
    PassMirrorCulling();
    WaterDraw(this, n);
    r->SetParams(STENCIL, STENCIL_SET);
    ClearEffect(r);
    r->SetParams(BLEND, BLEND_ALPHA);
  }

  r->SetParams(VARIANT, VARIANT_1);
  if (day) {
    globalActualLight = kDay;
    Preshader(this, kDay, 1, 0, 0);
    RunPassHook(aftershaderExterior);
  } else {
    globalActualLight = 1;
    Preshader(this, light, 1, 0, 1);
    RunPassHook(aftershaderLight);
  }
  r->SetParams(ALPHA, ALPHA_OFF);
  r->SetParams(DEPTH_BIAS, 0);
  stencilClean = 0;
}

void QEL::LitPassesUnshadowed(int depthBias, int variant) {
  C3DAPIBASE* r = Renderer;
  if (!r) return;
  const bool direct = DirectVariant(variant);
  const int lights = LightCount(r);
  r->SetParams(DEPTH_BIAS, 0);
  r->SetParams(VARIANT, VARIANT_2);
  if (!activeDaylight) lightUseTable[0] = -1;
  if (!activeLights)
    for (int e = 1; e <= lights; ++e) lightUseTable[e] = -1;
  PassMirrorCulling();
  r->SetParams(VARIANT, VARIANT_1);

  for (int e = 0; e <= lights; ++e) {
    if (lightUseTable[e] != 0) continue;
    const int light = e == 0 ? kDay : e - 1;
    const bool day = light == kDay;
    Preshader(this, light, 0, 0, day ? 0 : 1);
    RunPassHook(day ? PreShaderExterior : PreShaderLighting);
    PassMirrorCulling();
    r->SetParams(DEPTH_BIAS, depthBias);

    // Smoothed world objects (light-mapped ones carry their lights in their maps).
    for (int n = 0; n < Count(nbWorld); ++n) {
      CObject3D* o = World[n];
      if (!o || WorldTrees[n] || !WorldLightingMode[n] || !o->Status5 || o->Drawn) continue;
      const int* l = ObjectLightSlots(o);
      if (FirstOpenSlot(l, o->PassMarks, light) < 0) continue;
      // A slot already lit this frame is left out.
      auto open = [&](int s) { return l[s] == light && !o->PassMarks[s]; };
      if (o->Status == 2) {
        r->LoadWorldMatrix(o->M);
        if (WaterEffect[0] && o->nPlanes > 0) {
          // The direct passes draw the water surfaces last (below).
          if (day && !inverseCulling && !direct) {
            WaterDraw(this, n);
            ClearEffect(r);
            r->SetParams(BLEND, BLEND_ALPHA);
          }
          continue;
        }
        if (day && open(0)) DaylightDraw(this, n);
        if (!day) {
          CVertexBuffer* fx = LightEffect(this, o);
          UseEffect(this, fx, o);
          for (int s = 1; s < 3; ++s)
            if (open(s)) SlotDraw(this, n, fx, s, light);
        }
        ClearEffect(r);
      } else if (o->Status < 2 && !day) {
        r->LoadWorldMatrix(o->M);
        CVertexBuffer* fx = LightEffect(this, o);
        UseEffect(this, fx, o);
        for (int s = 0; s < 3; ++s)
          if (open(s)) SlotDraw(this, n, fx, s, light);
        ClearEffect(r);
      }
    }

    PassMirrorCulling();
    ClonesDrawingSelfShadows(light, false, this);
    r->SetParams(DEPTH_BIAS, depthBias);

    // Bone trees, once, for the highest slot that holds the light.
    auto tree = [&](QEL* owner, int i, int zone) {
      CObject3D* o = owner->World[i];
      int l[3];
      TreeLights(this, o, zone, l);
      lightPass = l[2] == light ? 3 : (l[1] == light ? 2 : (l[0] == light ? 1 : -1));
      if (lightPass < 0) return;
      if (day && o->Status != 2 && !exteriorLit) return;
      r->LoadWorldMatrix(o->M);
      owner->WorldObjectTreeDrawing(light, i, zone, o->M.Translation(), 0, 0, this);
    };
    for (int i = 0; i < Count(nbWorld); ++i) {
      CObject3D* o = World[i];
      if (o && o->Drawn == 1 && WorldTrees[i]) tree(this, i, o->Status4);
    }
    ForSecondaries(this, [&](SecondaryScene* s, QEL* Q) {
      PlaceSecondary(s);
      InstallSecondaryContainers(s);
      popDataClones(s);
      Q->ClonesDrawingSelfShadows(light, false, this);
      ForPlacedTrees(s, [&](int i, int zone) { tree(Q, i, zone); });
      RestoreRenderContainers();
    });

    // Added objects, each drawn at most once with the highest slot that holds the
    // light; environment-mapped ones mark their first two slots.
    PassMirrorCulling();
    for (int g = 0; g < 4; ++g) {
      for (int n = 0; n < Count(nbAdded); ++n) {
        CObject3D* o = Added[n];
        if (!o || Glass(o) || !AddedInGroup(n, g) || !AddedVisible[n] || !o->Status5) continue;
        lightPass = addedLightLink[n] < 0 ? -1 : 1;
        if (HasKeys(n) > 0) SetMorph(n);
        int l[3];
        AddedTriple(this, o, AddedGround[n], l);
        lightPass = 0;
        int slot = 0;
        int* marks = o->PassMarks;
        if (o->Env) {
          for (int k = 0; k < 2; ++k)
            if (l[k] == light && !marks[k]) slot = k + 1, marks[k] = 1;
        } else {
          for (int k = 0; k < 3; ++k)
            if (l[k] == light && !marks[k]) slot = k + 1;
        }
        UnshadowedAddedDraw(this, this, n, slot, light, l);
      }
    }

    ForSecondaries(this, [&](SecondaryScene* s, QEL* Q) {
      PlaceSecondary(s);
      InstallSecondaryContainers(s);
      for (int n = 0; n < Count(Q->nbAdded); ++n) {
        if (!RestorePlacedAdded(s, n)) continue;
        CObject3D* o = Q->Added[n];
        lightPass = Q->addedLightLink[n] < 0 ? -1 : 1;
        if (Glass(o) || !Q->AddedVisible[n] || !o->Status5) continue;
        Q->SetMorph(n);
        int l[3];
        AddedTriple(this, o, s->addedZones[n], l);
        lightPass = 0;
        int slot = 0;
        for (int k = 0; k < 3; ++k)
          if (l[k] == light && !s->addedSlotDone[k][n]) slot = k + 1;
        UnshadowedAddedDraw(this, Q, n, slot, light, l);
      }
      RestoreRenderContainers();
    });

    // The direct passes' water surfaces of the light, each over what the light drew.
    if (!direct) continue;
    bool culled = false;
    for (int n = 0; n < Count(nbWorld); ++n) {
      CObject3D* o = World[n];
      if (!o || WorldTrees[n] || !WorldLightingMode[n] || !o->Status5 || o->Drawn || o->Status != 2) continue;
      if (!WaterEffect[0] || o->nPlanes <= 0 || FirstOpenSlot(ObjectLightSlots(o), o->PassMarks, light) < 0) continue;
      if (!culled) PassMirrorCulling();
      culled = true;
      r->LoadWorldMatrix(o->M);
      if (day && !inverseCulling) UnshadowedWaterDraw(this, n);
    }
  }
  if (direct) {
    lightPass = -1;
    r->SetParams(DEPTH_BIAS, 0);
  }
}

void QEL::GlassAddedObjects() {
  C3DAPIBASE* r = Renderer;
  if (!r) return;
  lightPass = -1;
  PassMirrorCulling();
  if (!ShadowPasses || inverseCulling) return;
  r->SetParams(VARIANT, VARIANT_1);
  for (int n = 0; n < Count(nbAdded); ++n) {
    CObject3D* o = Added[n];
    if (!o || !Glass(o) || !o->Status5 || !AddedVisible[n] || !ZoneVisible(this, AddedGround[n])) continue;
    SetMorph(n);
    lightPass = -1;
    DrawAdded(n, o->M.Translation(), o->M, r->reflection, -1, -1, 0, 0, this);
  }
  ForSecondaries(this, [&](SecondaryScene* s, QEL* Q) {
    PlaceSecondary(s);
    InstallSecondaryContainers(s);
    for (int n = 0; n < Count(Q->nbAdded); ++n) {
      if (!RestorePlacedAdded(s, n)) continue;
      CObject3D* o = Q->Added[n];
      if (!Glass(o) || !o->Status5 || !Q->AddedVisible[n] || !ZoneVisible(this, s->addedZones[n])) continue;
      Q->SetMorph(n);
      lightPass = -1;
      Q->DrawAdded(n, o->M.Translation(), o->M, r->reflection, -1, -1, 0, 0, this);
    }
    RestoreRenderContainers();
  });
}
