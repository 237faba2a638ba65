// The lights that added objects carry: collected after the frame's scene pass into
// the renderer's light table behind the scene's own lights and drawn one by one by
// the point, spot and projected-map passes; the same lights drawn into a reflection
// by two reduced passes without shadows; the soft effects' fall-off from a script.
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/addeddraw.h"  // ObjectContext, CTX_*
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

#include "foundation/globals.h"  // SC_VR_SCALINGFACTOR

static_assert((int)QEL::CARRIED_LIGHTS == (int)RENDER_LIGHTS, "one working entry per light of the table");

namespace {

// A first light's precision byte: bits 0-1 the precision, bit value 8 "always".
const int kAlways = 8;
// An added object's kind bit value 8: it casts no shadow.
const int kNoCastShadows = 8;
// Objects of kind bit value 4 are glass: the lit draws leave them out.
const int kGlass = 4;
// Reflections take the lights of objects nearer the camera than this part of the
// projection distance.
const float kReflectionReach = 0.033333335f;
// Hook light types: point, spot, projected map.
const int kTypePoint = 2, kTypeSpot = 3, kTypeMap = 4;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

float Reciprocal(float v) { return v != 0 ? 1.0f / v : 0.0f; }

float Distance(const CVector& a, const CVector& b) { return (a - b).Norme(); }

CVertexBuffer* Fx(QEL* q, int position) { return q->SceneEffects[position]; }

// Every registered secondary scene but this one; none on a scene that is itself secondary.
template <class F>
void ForSecondaries(QEL* q, F f) {
  if (q->LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
    SecondaryScene* s = e->data;
    if (s && s->scene && s->scene != q) f(s);
  }
}

void SetOn(QEL* q, const int* positions, int count, const char* name, const CVector& v) {
  for (int k = 0; k < count; ++k)
    if (CVertexBuffer* fx = Fx(q, positions[k])) fx->setVector(name, v);
}

// The soft projected-map, soft spot and soft four-part effects; the projected-map
// effects of the unshadowed, shadowed and soft passes.
const int kSoftMap[] = {FX_BUMP2_SPOTM_SOFT, FX_BUMPWO_SPOTM_SOFT, FX_BUMPWO_MORPH_SPOTM_SOFT,
                        FX_MORPH_EMPTY_SPOTM_SOFT, FX_MORPH_PLAIN_SPOTM_SOFT};
const int kSoftSpot[] = {FX_BUMP2_SPOT_SOFT, FX_BUMPWO_SPOT_SOFT, FX_BUMPWO_MORPH_SPOT_SOFT,
                         FX_MORPH_EMPTY_SPOT_SOFT, FX_MORPH_PLAIN_SPOT_SOFT};
const int kSoftFourty[] = {FX_BUMP2_FOURTY_SOFT,          FX_BUMPWO_FOURTY_SOFT,      FX_BUMPWO_MORPH_FOURTY_SOFT,
                           FX_BUMPWO_A_FOURTY_SOFT,       FX_BUMPWO_A_MORPH_FOURTY_SOFT, FX_MORPH_EMPTY_FOURTY_SOFT,
                           FX_MORPH_PLAIN_FOURTY_SOFT};
const int kMap[] = {FX_BUMP2_SPM, FX_BUMPWO_SPM, FX_BUMPWO_MORPH_SPM, FX_MORPH_EMPTY_SPM, FX_MORPH_PLAIN_SPM};
const int kMapShadowed[] = {FX_BUMP2_SPOTM, FX_BUMPWO_SPOTM, FX_BUMPWO_MORPH_SPOTM, FX_MORPH_EMPTY_SPOTM,
                            FX_MORPH_PLAIN_SPOTM};
const int kCount = 5, kFourtyCount = 7;

// The eleven lit selectors of this scene alone on the unshadowed effects.
void BasicSelectors(QEL* q) {
  q->currentBump2Effect() = Fx(q, FX_BUMP2_BASIC);
  q->currentBumpWOEffects(0) = Fx(q, FX_BUMPWO_BASIC);
  q->currentBumpWOEffects(1) = Fx(q, FX_BUMPWO_A_BASIC);
  q->currentBumpWOEffects(2) = Fx(q, FX_BUMPWO_D_BASIC);
  q->currentBumpWOMorphEffects(0) = Fx(q, FX_BUMPWO_MORPH_BASIC);
  q->currentBumpWOMorphEffects(1) = Fx(q, FX_BUMPWO_A_MORPH_BASIC);
  q->currentBumpWOMorphEffects(2) = Fx(q, FX_BUMPWO_D_MORPH_BASIC);
  q->currentBumpEnvmapEffects(0) = Fx(q, FX_BUMP_ENVMAP_BASIC);
  q->currentBumpEnvmapEffects(1) = Fx(q, FX_BUMP_ENVMAP_MORPH_BASIC);
  q->currentMorphEffects(0) = Fx(q, FX_MORPH_EMPTY_BASIC);
  q->currentMorphEffects(1) = Fx(q, FX_MORPH_PLAIN_BASIC);
}

// "FALLOFF" and the projected map's "Radius" for one carried light. Under the soft
// method a spot or projected-map light feeds its own soft family; everything else
// the soft four-part maps' (which also read the fall-off of the point lights).
void FalloffAndRadius(QEL* q, const QEL::CarriedLight& e, const CVector& f) {
  const int method = q->dynamicShadowsMethod;
  const bool map = e.spot != 0 && e.map;
  if (e.spot != 0 && method == 3)
    SetOn(q, map ? kSoftMap : kSoftSpot, kCount, "FALLOFF", f);
  else
    SetOn(q, kSoftFourty, kFourtyCount, "FALLOFF", f);
  if (!map) return;
  const float inverse = Reciprocal(e.mapRadius);
  const CVector radius = {inverse, -inverse, 0};
  SetOn(q, kMap, kCount, "Radius", radius);
  if (method >= 2) SetOn(q, kMapShadowed, kCount, "Radius", radius);
  if (method == 3) SetOn(q, kSoftMap, kCount, "Radius", radius);
}

// The frame's rooms that may hold active lights (pvsMark), from the rooms of the
// camera and of the target; true when every room counts (no rooms, or the camera
// or the target in an exterior one).
bool MarkLightZones(QEL* q) {
  const int worlds = Count(q->nbWorld);
  if (worlds == 0) return true;
  auto markAll = [&](int value) {
    for (int j = 0; j < worlds; ++j)
      if (q->World[j]) q->World[j]->Mark = value;
  };
  auto room = [&](int z) { return z >= 0 && z < worlds ? q->World[z] : nullptr; };
  const int zones[2] = {q->WO_w_added(q->Camera), q->WO_w_added(q->Target)};
  for (int z : zones)
    if (room(z) && room(z)->Status == 2) {
      markAll(1);
      return true;
    }
  markAll(0);
  // Both must stand in rooms for the marks to narrow anything down.
  for (int z : zones) {
    if (z >= 0)
      q->Recurs_pPVS(-1, z, 0, q->dynamicLightRecursDepth);
    else
      markAll(1);
  }
  for (int z : zones)
    if (room(z)) room(z)->Mark = 1;
  // Rooms overlapping a marked one join it; one marked here acts later only when
  // its index comes after the room that marked it.
  for (int j = 0; j < worlds; ++j) {
    const CObject3D* a = q->World[j];
    if (!a || !a->Mark) continue;
    const float* A = a->Bounds;
    for (int k = 0; k < worlds; ++k) {
      CObject3D* b = q->World[k];
      if (!b || b->Mark) continue;
      const float* B = b->Bounds;
      if (B[0] < A[1] && B[1] > A[0] && B[2] < A[3] && B[3] > A[2] && B[4] < A[5] && B[5] > A[4]) b->Mark = 1;
    }
  }
  return false;
}

// What the acceptance of one carried light looks at.
struct Acceptance {
  float far;            // the light counts only nearer the camera than this
  bool secondNeedsLit;  // the second light also needs its carrier lit by dynamic lights
};

// Carried light `slot` of object o (index i in its scene) written at entry *n of
// the light table when it passes; nothing once the table is full.
void Consider(QEL* q, CObject3D* o, int i, int slot, bool inZone, bool secondary, const Acceptance& rule, int* n) {
  const CObjectLight& l = o->Lights[slot];
  if (!(l.Att > 0)) return;
  if (*n < 0 || *n >= QEL::CARRIED_LIGHTS) return;
  if (slot == 1 && rule.secondNeedsLit && !o->Lit) return;
  const CVector p = l.Pos * o->M;
  const bool seen = q->Occlusion(p, l.Range);
  const float d = Distance(p, q->Camera);
  bool accepted;
  if (slot == 0) {
    // The "always" bit lets a first light past the view, the zone and the distance.
    const bool always = l.Quality & kAlways;
    accepted = (seen || always) && ((inZone && d < rule.far) || always);
  } else {
    accepted = seen && inZone && d < rule.far;
  }
  if (!accepted) return;
  q->Renderer->SetLightPoint(*n, p, l.Color.r, l.Color.g, l.Color.b, l.Att, l.Range);
  QEL::CarriedLight& e = q->carriedLights[*n];
  e = QEL::CarriedLight();
  e.owner = !l.World ? i : (o->Status2 & kNoCastShadows) ? -666 : -1;
  e.precision = slot == 0 ? (l.Quality & 3) : l.Quality;
  e.falloff = l.Falloff;
  e.shadows = d < q->ZFarShadows * SC_VR_SCALINGFACTOR ? l.Shadow : 0;
  e.spot = l.Type == 0 ? 0 : l.Type > 0 ? i + 1 : -(i + 1);
  e.map = l.Type == 666 || l.Type == -666;
  e.mapRadius = l.Rad;
  e.mapTexture = o->LightNT[slot];
  e.axis = CVector{0, l.Type < 0 ? -1.0f : 1.0f, 0} * o->M.Transform();
  e.secondary = secondary;
  ++*n;
}

void SetHookLight(QEL* q, int k, const QEL::CarriedLight& e, int type) {
  q->preshaderLightValue = k;
  q->preshaderShadowing = e.owner;
  q->preshaderDetails = e.precision;
  q->preshaderType = type;
}

int HookType(const QEL::CarriedLight& e) { return e.spot == 0 ? kTypePoint : e.map ? kTypeMap : kTypeSpot; }

// ---- The reduced passes inside a reflection ----

enum QuickKind { QUICK_POINT, QUICK_MAP };

struct QuickLight {
  int index;
  CVector position;
  float red, green, blue;
  float attenuation, range;
};

QuickLight Light(const C3DAPIBASE* r, int k) {
  const CLight3D& l = r->lights[k];
  return {k, CVector{l.pos[0], l.pos[1], l.pos[2]}, l.color[0], l.color[1], l.color[2], l.attenuation, l.range};
}

// "Light", "Color" and "Attenuation" of the light on an effect.
void LightOn(CVertexBuffer* fx, const QuickLight& L) {
  if (!fx) return;
  fx->setPoint("Light", L.position);
  fx->setRGB("Color", L.red, L.green, L.blue);
  fx->setFloat("Attenuation", Reciprocal(L.attenuation));
}

CVector4 RangeOf(const QuickLight& L) { return CVector4{L.range, 0.7f * L.range, 3.3333333f * Reciprocal(L.range), 0}; }

// The dynamic shadow method this pass runs with (the script's override, in the
// secondary scenes too); the scene's own is returned to be put back.
int QuickEntry(QEL* q) {
  C3DAPIBASE* r = q->Renderer;
  q->frameTextures = r->textureContainer;
  q->frameLightmaps = r->lightmapContainer;
  const int remembered = q->dynamicShadowsMethod;
  if (q->dynamicShadowMethodOverride >= 0) {
    q->dynamicShadowsMethod = q->dynamicShadowMethodOverride;
    ForSecondaries(q, [q](SecondaryScene* s) { s->scene->dynamicShadowsMethod = q->dynamicShadowMethodOverride; });
  }
  return remembered;
}

void QuickMethodBack(QEL* q, int remembered) {
  q->dynamicShadowsMethod = remembered;
  ForSecondaries(q, [remembered](SecondaryScene* s) { s->scene->dynamicShadowsMethod = remembered; });
}

// The effect that lights object o of scene owner: its own of the pass, else the
// plain selector (of the morphs for a keyed one). Inside a reflection nothing is
// shadowed, so a point light always takes the unshadowed own effect; a projected
// map takes it while the plain selector holds the projected-map effect.
CVertexBuffer* OwnEffect(QEL* q, QEL* owner, const CObject3D* o, QuickKind kind, bool added, bool keyed) {
  CVertexBuffer* fx;
  if (kind == QUICK_POINT || !added)
    fx = ObjectContext(o, CTX_LIGHT);
  else
    fx = ObjectContext(o, owner->currentBumpWOEffects(0) == Fx(q, FX_BUMPWO_SPM) ? CTX_LIGHT_SPOT_MAPPING
                                                                                 : CTX_SHADOW_SPOT);
  if (!fx) fx = keyed ? owner->currentBumpWOMorphEffects(0) : owner->currentBumpWOEffects(0);
  return fx;
}

void ObjectParameters(QEL* q, CVertexBuffer* fx, const CObject3D* o) {
  fx->setMatrix("WORLD", o->M);
  q->PassShaderParams(fx, o);
}

// The buffer drawn, texture stage 1 on the projected map first; nothing without a buffer.
void Draw(C3DAPIBASE* r, CVertexBuffer* vb, QuickKind kind, int texture) {
  if (!vb) return;
  r->SetVertexBuffer(vb);
  if (kind == QUICK_MAP) r->SetTexture2(texture);
  r->DrawVertexBuffer();
}

int DrawClass(QEL* owner, const CObject3D* o, int i, bool* keyed) {
  *keyed = owner->HasKeys(i) > 0;
  return (*keyed ? 1 : 0) + 2 * o->Env;
}

// Added object i of scene owner drawn once for the light; placed: what a secondary
// scene's object gets between its parameters and its draw.
void QuickAddedDraw(QEL* q, QEL* owner, CObject3D* o, int i, bool keyed, QuickKind kind, int texture,
                    SecondaryScene* placed) {
  C3DAPIBASE* r = q->Renderer;
  owner->SetMorph(i);
  CVertexBuffer* fx = OwnEffect(q, owner, o, kind, true, keyed);
  if (!fx) return;
  r->SetEffect(fx);
  ObjectParameters(q, fx, o);
  if (keyed) fx->setFloat("Interpolant", o->KeyRatio);
  if (placed) {
    owner->AddedGround[i] = o->Status4 = placed->addedZones[i];
    if (const CMatrix* m = placed->PlacedAddedMatrix(i)) o->M = *m;
  }
  Draw(r, owner->AddedVB[i], kind, texture);
  if (keyed)
    if (CVertexBuffer* plain = owner->currentBumpWOEffects(0)) r->SetEffect(plain);
}

// The added objects in their draw order: those drawn before, the others farthest
// from the camera first, those drawn after.
void QuickSortList(QEL* q) {
  const int added = Count(q->nbAdded);
  q->addedSortCount = 0;
  auto append = [q](float key, int i) {
    q->addedSortList[q->addedSortCount].key = key;
    q->addedSortList[q->addedSortCount].index = i;
    ++q->addedSortCount;
  };
  for (int i = 0; i < added; ++i)
    if (q->Added[i] && q->Added[i]->DrawOrder == -1) append(0, i);
  const int first = q->addedSortCount;
  for (int i = 0; i < added; ++i)
    if (q->Added[i] && q->Added[i]->DrawOrder == 0) append(Distance(q->Camera, q->Added[i]->M.Translation()), i);
  const int sorted = q->addedSortCount - first;
  for (int i = 0; i < added; ++i)
    if (q->Added[i] && q->Added[i]->DrawOrder == 1) append(0, i);
  if (sorted > 1) QEL::QuickSort(q->addedSortList, first, first + sorted - 1);
}

// A bone-tree world object whose zone is a room (of the main scene) not in view is left out.
bool ZoneHidden(QEL* main, int z) {
  if (z < 0) return false;
  const CObject3D* w = z < Count(main->nbWorld) ? main->World[z] : nullptr;
  return !w || !w->Status5;
}

// Everything after the light's effects are ready: world objects, added objects,
// the secondary scenes' added objects, clones and bone trees.
void QuickDraws(QEL* q, const QuickLight& L, QuickKind kind, int texture, int secondaries, int clones) {
  C3DAPIBASE* r = q->Renderer;
  const int worlds = Count(q->nbWorld);

  // World objects the light reaches (the frame's marks).
  for (int j = 0; j < worlds; ++j) {
    CObject3D* o = q->World[j];
    if (!o || !o->Mark || q->WorldTrees[j]) continue;
    CVertexBuffer* fx = OwnEffect(q, q, o, kind, false, false);
    if (!fx) continue;
    r->SetEffect(fx);
    if (kind == QUICK_POINT) r->SetParams(4, 4);
    ObjectParameters(q, fx, o);
    Draw(r, q->WorldLightingMode[j] ? q->WorldVB[j] : q->WorldDynamicVB[j], kind, texture);
  }

  r->SetParams(21, 264);
  r->SetParams(21, 16);
  r->SetParams(21, 257);
  r->SetParams(4, 4);
  r->SetParams(1, 1);
  r->SetParams(1, 17);
  QuickSortList(q);
  if (q->shadowsMethod == 0) r->SetParams(11, 0);

  for (int sweep = 0; sweep < 4; ++sweep)
    for (int e = 0; e < q->addedSortCount; ++e) {
      const int i = q->addedSortList[e].index;
      CObject3D* o = i >= 0 && i < SCENE_OBJECTS ? q->Added[i] : nullptr;
      if (!o) continue;
      bool keyed;
      int group = DrawClass(q, o, i, &keyed);
      if (q->onlyShadowsActive && q->AddedOnlyShadows[i] == 1) group = -1;
      if (!o->Lit || !o->Mark || (o->Status & kGlass) || group != sweep) continue;
      QuickAddedDraw(q, q, o, i, keyed, kind, texture, nullptr);
    }

  r->SetParams(1, 1);
  r->SetParams(21, 265);
  r->SetParams(4, 4);
  r->SetParams(21, 264);
  r->SetParams(21, 16);
  r->SetParams(21, 257);
  r->SetParams(1, 1);
  r->SetParams(1, 17);

  // The secondary scenes' added objects that the last shadow-volume stage found in reach.
  if (secondaries)
    ForSecondaries(q, [&](SecondaryScene* s) {
      QEL* Q = s->scene;
      q->PlaceSecondary(s);
      q->InstallSecondaryContainers(s);
      if (CVertexBuffer* plain = Q->currentBumpWOEffects(0)) r->SetEffect(plain);
      const int added = Count(Q->nbAdded);
      for (int sweep = 0; sweep < 4; ++sweep)
        for (int j = 0; j < added; ++j) {
          CObject3D* o = Q->Added[j];
          if (!o) continue;
          bool keyed;
          const int group = DrawClass(Q, o, j, &keyed);
          if (!o->Lit || !s->addedLightMarks[j] || (o->Status & kGlass) || group != sweep || Q->AddedVisible[j] != 1)
            continue;
          QuickAddedDraw(q, Q, o, j, keyed, kind, texture, s);
        }
      if (CVertexBuffer* plain = q->currentBumpWOEffects(0)) r->SetEffect(plain);
      q->RestoreRenderContainers();
    });

  r->SetParams(21, 265);
  r->SetParams(1, 1);
  r->SetParams(18, 65);
  r->SetEffect(nullptr);
  r->SetEffectContext(nullptr);
  if (!clones) return;

  auto treeInReach = [&](const CObject3D* o) {
    const float d = Distance(o->M.Translation(), L.position);
    return d < o->Radius + 4 || d < L.range;
  };
  auto treeDraw = [&](QEL* owner, CObject3D* o, int j, int z) {
    r->LoadWorldMatrix(o->M);
    if (kind == QUICK_MAP) r->SetTexture2(texture);
    owner->WorldObjectTreeDrawing(L.index, j, z, o->M.Translation(), -1, 0, q);
  };

  if (kind == QUICK_MAP) q->spotCloneDrawing = 2;
  q->ClonesDrawingSingleLight(L.index, L.range, q);
  if (kind == QUICK_MAP) q->spotCloneDrawing = 0;
  for (int j = 0; j < worlds; ++j) {
    CObject3D* o = q->World[j];
    if (!o || !q->WorldTrees[j] || !q->WorldVisible[j]) continue;
    const int z = o->Status4;
    if (ZoneHidden(q, z)) continue;
    if (q->onlyShadowsActive && q->WorldOnlyShadows[j] == 1) continue;
    if (treeInReach(o)) treeDraw(q, o, j, z);
  }

  ForSecondaries(q, [&](SecondaryScene* s) {
    QEL* Q = s->scene;
    q->PlaceSecondary(s);
    q->InstallSecondaryContainers(s);
    popDataClones(s);
    if (kind == QUICK_MAP) q->spotCloneDrawing = 2;
    Q->ClonesDrawingSingleLight(L.index, L.range, q);
    if (kind == QUICK_MAP) q->spotCloneDrawing = 0;
    const int theirs = Count(Q->nbWorld);
    for (int j = 0; j < theirs; ++j) {
      CObject3D* o = Q->World[j];
      if (!o || !Q->WorldTrees[j] || !Q->WorldVisible[j]) continue;
      if (const CMatrix* m = s->PlacedWorldMatrix(j)) o->M = *m;
      const int z = s->worldZones[j];
      o->Status4 = z;
      if (ZoneHidden(q, z)) continue;
      if (treeInReach(o)) treeDraw(Q, o, j, z);
    }
    q->RestoreRenderContainers();
  });
}

// "VIEWPROJ" and "REFLEC" on the bump world-object effects of both groups
// (withA: the "A" entries too), then the light on their plain entries.
void QuickLitEffects(QEL* q, const QuickLight& L, bool withA) {
  const CMatrix& reflection = q->Renderer->reflection;
  for (int group = 0; group < 2; ++group)
    for (int e = 0; e < 3; ++e) {
      if (e == 1 && !withA) continue;
      CVertexBuffer* fx = group == 0 ? q->currentBumpWOEffects(e) : q->currentBumpWOMorphEffects(e);
      if (!fx) continue;
      fx->setMatrixViewProj("VIEWPROJ");
      fx->setMatrix("REFLEC", reflection);
    }
  CVertexBuffer* plain[2] = {q->currentBumpWOEffects(0), q->currentBumpWOMorphEffects(0)};
  for (CVertexBuffer* fx : plain) LightOn(fx, L);
  for (CVertexBuffer* fx : plain)
    if (fx) fx->setVector4("Range", RangeOf(L));
  q->SetupDynamicLightEffects(L.index);
}

// The scene's script effects that some object projects a map with get the light.
void QuickScriptEffects(QEL* q, const QuickLight& L) {
  bool marked[SCENE_SCRIPT_SHADERS] = {};
  auto mark = [&](const CObject3D* o) {
    if (!o) return;
    const CVertexBuffer* own[2] = {ObjectContext(o, CTX_LIGHT_SPOT_MAPPING), ObjectContext(o, CTX_SHADOW_SPOT)};
    for (const CVertexBuffer* fx : own)
      if (fx)
        for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k)
          if (q->ScriptShaders[k] == fx) marked[k] = true;
  };
  for (int j = 0; j < Count(q->nbWorld); ++j) mark(q->World[j]);
  for (int i = 0; i < Count(q->nbAdded); ++i) mark(q->Added[i]);
  for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k) {
    CVertexBuffer* fx = q->ScriptShaders[k];
    if (!fx || !marked[k]) continue;
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setMatrix("REFLEC", q->Renderer->reflection);
    fx->setVector("MULTI", VECTOR_MULTI);
    LightOn(fx, L);
    fx->setVector4("Range", RangeOf(L));
  }
}

bool ValidLight(const QEL* q, int light) { return q->Renderer && light >= 0 && light < RENDER_LIGHTS; }

}  // namespace

CVector QEL::CarriedLightAxis(int k) const {
  if (k < 0 || k >= CARRIED_LIGHTS) return CVector{0, 1, 0};
  return carriedLights[k].axis;
}

int QEL::CarriedLightShadows(int k, bool shadows) const {
  if (!shadows || k < 0 || k >= CARRIED_LIGHTS) return 0;
  const CarriedLight& e = carriedLights[k];
  // A secondary scene's light of one object names an object the drawing scene's
  // shadow volumes cannot single out: it is drawn without shadows.
  if (e.owner == -666 || (e.secondary && e.owner >= 0)) return 0;
  return e.shadows;
}

void QEL::SetFallOff(float fall) {
  if (dynamicShadowsMethod != 3) return;
  const CVector f = {fall, fall, fall};
  SetOn(this, kSoftMap, kCount, "FALLOFF", f);
  SetOn(this, kSoftSpot, kCount, "FALLOFF", f);
  SetOn(this, kSoftFourty, kFourtyCount, "FALLOFF", f);
  SetupShadersFalloff(f);
}

void QEL::DrawDynamicLighting(bool shadows) {
  C3DAPIBASE* r = Renderer;
  if (!DynamicLightingData || !r) return;
  const int base = r->lightCount;
  DRAWDYNAMICLIGHTS_NB = 0;
  DRAWDYNAMICLIGHTSSHADOWS_NB = 0;
  for (int& clear : dynamicShadowMapFlags) clear = 1;
  const int added = Count(nbAdded), worlds = Count(nbWorld);
  for (int i = 0; i < added; ++i)
    if (Added[i] && AddedVisible[i] == 1) Added[i]->Lit = Added[i]->Status5;
  const bool allZones = fullDrawDynamicLight ? false : MarkLightZones(this);

  const Acceptance rule = {ZFar * SC_VR_SCALINGFACTOR, false};
  int n = base;
  for (int i = 0; i < added; ++i) {
    CObject3D* o = Added[i];
    if (!o) continue;
    // A zone that names no room counts as standing in none.
    const int W = AddedGround[i];
    const CObject3D* room = W >= 0 && W < worlds ? World[W] : nullptr;
    const bool inZone = fullDrawDynamicLight || W < 0 || !room || room->Mark || allZones;
    for (int slot = 0; slot < 2; ++slot) Consider(this, o, i, slot, inZone, false, rule, &n);
  }
  ForSecondaries(this, [&](SecondaryScene* s) {
    if (!s->lightsOn) return;
    QEL* Q = s->scene;
    Q->shadowLightVector = shadowLightVector;
    PlaceSecondary(s);
    popDataClones(s);
    for (int j = 0; j < Count(Q->nbAdded); ++j) {
      CObject3D* o = Q->Added[j];
      if (!o || (!s->forceDynamicLights && !Q->AddedVisible[j])) continue;
      for (int slot = 0; slot < 2; ++slot) Consider(this, o, j, slot, true, true, rule, &n);
    }
  });
  if (n == base) return;

  shadowMethodContext = 1;
  stencilClean = 0;
  r->keepStates = 1;
  const CVector multi = VECTOR_MULTI;
  for (int k = base; k < n; ++k) {
    const CarriedLight& e = carriedLights[k];
    shadowVolumeAddedOnly = -1;
    globalActualLight = e.secondary ? 3 : -1;
    SetupVarsShadowMapping(k);
    BasicSelectors(this);
    const CVector f = {e.falloff, e.falloff, e.falloff};
    SetupShadersFalloff(f);
    FalloffAndRadius(this, e, f);
    const int type = HookType(e);
    SetHookLight(this, k, e, type);
    RunPassHook(PreShaderDynamic);
    const int precision = shadowMappingPrecision;
    shadowMappingPrecision = e.precision;
    const int s = CarriedLightShadows(k, shadows);
    if (shadows && e.owner >= 0 && !e.secondary) shadowVolumeAddedOnly = e.owner;
    if (type == kTypePoint)
      DrawDynamicLight(k, s);
    else if (type == kTypeSpot)
      DrawSpotLight(k, CarriedLightAxis(k), s);
    else
      DrawSpotLightMap(k, CarriedLightAxis(k), s, e.mapTexture);
    shadowMappingPrecision = precision;
    SetHookLight(this, k, e, type);
    RunPassHook(aftershaderDynamic);
  }
  VECTOR_MULTI = multi;
  MultiShaders();
  shadowMethodContext = 0;
  r->keepStates = 0;
  shadowVolumeAddedOnly = -1;
  r->lightCount = base;
}

// The two floats are the reflection's view size, which the reflected lights do not need.
int QEL::DrawQuickDynamicLighting(int secondaries, int clones, float, float) {
  C3DAPIBASE* r = Renderer;
  if (!r) return 0;
  const int base = r->lightCount;
  const int added = Count(nbAdded), worlds = Count(nbWorld);
  if (added == 0) return base;

  // Shadows reach no farther than the reflected lights.
  const Acceptance rule = {ZFarShadows * SC_VR_SCALINGFACTOR, true};
  const float reach = r->focal * kReflectionReach;
  int n = base;
  for (int i = 0; i < added; ++i) {
    CObject3D* o = Added[i];
    if (!o || Distance(Camera, o->M.Translation()) >= reach) continue;
    // The frame's room marks as the last zone marking left them; outside every room is out of zone.
    const int W = AddedGround[i];
    const CObject3D* room = W >= 0 && W < worlds ? World[W] : nullptr;
    const bool inZone = room && room->Mark;
    for (int slot = 0; slot < 2; ++slot) Consider(this, o, i, slot, inZone, false, rule, &n);
  }
  if (n == base) return base;

  for (int k = base; k < n; ++k) {
    const CarriedLight& e = carriedLights[k];
    const CVector f = {e.falloff, e.falloff, e.falloff};
    BasicSelectors(this);
    FalloffAndRadius(this, e, f);
    // A spot light is drawn as a point light: its direction is not used.
    if (e.spot != 0 && e.map)
      DrawQuickSpotLightMap(k, CarriedLightAxis(k), e.mapTexture, secondaries, clones);
    else
      DrawQuickDynamicLight(k, secondaries, clones);
  }
  r->lightCount = base;
  return n;
}

void QEL::DrawQuickDynamicLight(int light, int secondaries, int clones) {
  if (!ValidLight(this, light)) return;
  C3DAPIBASE* r = Renderer;
  const QuickLight L = Light(r, light);
  const int remembered = QuickEntry(this);
  r->SetParams(4, 1);
  r->SetParams(4, 5);
  r->SetParams(1, 1);
  r->SetParams(1, 17);
  r->LoadViewMatrix(ViewMatrix);
  r->SetParams(14, 0);
  r->SetParams(1, 1);
  r->SetParams(1, 259);
  r->SetParams(4, 5);

  // The added objects of this scene that the light reaches.
  for (int j = 0; j < Count(nbAdded); ++j) {
    CObject3D* o = Added[j];
    if (!o) continue;
    o->Mark = 0;
    const float d = Distance(o->M.Translation(), L.position);
    if (o->Status5 && o->Lit && o->Lights[0].Shadow && !(o->Status2 & kNoCastShadows) && AddedVisible[j] &&
        (d < o->Radius + L.range || d < L.range))
      o->Mark = 1;
  }
  SelectVariantSet(VARIANT_BASIC);

  r->SetParams(4, 5);
  r->SetParams(1, 1);
  QuickLitEffects(this, L, true);
  r->SetParams(18, 66);
  if (shadowsMethod == 0) r->SetParams(11, 4);

  QuickDraws(this, L, QUICK_POINT, 0, secondaries, clones);

  if (dynamicShadowsMethod == 2) SelectVariantSet(VARIANT_BASIC);
  QuickMethodBack(this, remembered);
}

void QEL::DrawQuickSpotLightMap(int light, CVector direction, int texture, int secondaries, int clones) {
  if (!ValidLight(this, light)) return;
  C3DAPIBASE* r = Renderer;
  QuickLight L = Light(r, light);
  const int remembered = QuickEntry(this);
  ++DRAWDYNAMICLIGHTS_NB;
  r->SetParams(4, 1);
  r->SetParams(4, 5);
  r->SetParams(1, 1);
  r->SetParams(1, 17);
  r->LoadViewMatrix(ViewMatrix);
  r->SetParams(14, 0);

  // The projector: its view and projection bound on the projected-map effects,
  // then the camera's view on the entry target again.
  CMatrix M;
  M.Id();
  M.View(Camera, Target - Camera, 0);
  M = M * EyeMatrix;
  const int E = r->getState(74);
  CMatrix P;
  P.Id();
  P.View(L.position, direction, 0);
  r->SetProjectionFov(135.0f);
  r->LoadViewMatrix(P);
  AffectRefsEffectsSpotMap(L.position);
  BackToDrawingSurface(E);
  r->LoadViewMatrix(M);
  r->SetEffectContext(nullptr);
  r->SetParams(18, 65);
  r->SetParams(21, 265);
  r->SetParams(1, 1);
  r->SetParams(1, 1);
  r->SetParams(4, 5);

  for (int j = 0; j < Count(nbAdded); ++j) {
    CObject3D* o = Added[j];
    if (!o) continue;
    const float d = Distance(o->M.Translation(), L.position);
    o->Mark = o->Status5 && d < 0.8f * L.range + o->Radius ? 1 : 0;
  }
  SelectVariantSet(VARIANT_SPM);

  r->LoadViewMatrix(ViewMatrix);
  r->SetParams(4, 1);
  r->SetParams(4, 4);
  r->SetParams(1, 1);
  QuickLitEffects(this, L, false);
  QuickScriptEffects(this, L);
  r->SetParams(18, 65);
  if (shadowsMethod == 0) r->SetParams(11, 4);

  QuickDraws(this, L, QUICK_MAP, texture, secondaries, clones);

  SelectVariantSet(VARIANT_BASIC);
  r->SetParams(11, 0);
  r->SetParams(9, 20);
  r->SetParams(4, 1);
  r->SetParams(4, 5);
  r->SetParams(14, 0);
  r->SetParams(1, 1);
  r->SetParams(1, 259);
  QuickMethodBack(this, remembered);
}
