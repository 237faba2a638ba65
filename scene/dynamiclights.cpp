// The passes of one dynamic light added over a finished frame: the stages the point,
// spot and projected-map passes share (entry, the rooms holding the light, the lit
// draws of every object the light reaches, the end), the effect families the lit
// draws use, and the point light's own pass with its four shadow maps.
#include <algorithm>  // Required for: std::min, std::max
#include <vector>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/addeddraw.h"  // ObjectContext
#include "scene/drawhelpers.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

// SetParams kinds and values.
enum {
  DEPTH = 1, CULL = 4, TARGET = 9, DEPTH_BIAS = 11, STENCIL = 12, STAGE1 = 14, VARIANT = 18, ALPHA = 21,
  DEPTH_ON = 1, WRITE_OFF = 17, LESS_EQUAL = 259,
  CULL_SET = 1, CULL_CCW = 5,
  NORMAL_DRAWING = 20, UNDER_STENCIL = 21, STENCIL_ZERO = 25,
  VARIANT_1 = 65,
  ALPHA_ENABLE = 264, ALPHA_DISABLE = 265, ALPHA_REF = 16, ALPHA_GREATER = 257,
};

constexpr int kNoCastTag = 8;  // addedKind: the object casts no shadow
constexpr int kGlass = 4;      // kind bit of glass objects, drawn by the scene passes only
constexpr int kExterior = 2;   // world-object kind whose links do not share its light
constexpr int kLinks = 64;
// Bone trees are lit within this distance beyond their radius, whatever the range.
constexpr float kTreeReach = 4.0f;
constexpr int kSweeps = 4;  // draw classes 0 to 3: keyed or not, environment mapped or not
constexpr int kLitDepthBias = 4;

const CMatrix kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

int Count(int n) { return n < 0 ? 0 : (n > SCENE_OBJECTS ? SCENE_OBJECTS : n); }

bool LightInTable(int light) { return light >= 0 && light < RENDER_LIGHTS; }

CVector LightPosition(const CLight3D& l) { return CVector{l.pos[0], l.pos[1], l.pos[2]}; }

float Reciprocal(float v) { return v != 0 ? 1.0f / v : 0.0f; }

float Distance(const CVector& a, const CVector& b) { return (a - b).Norme(); }

// The registered secondary scenes (their records), unless this scene is one.
template <class F>
void ForSecondaries(QEL* q, F f) {
  if (q->LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
    SecondaryScene* s = e->data;
    if (s && s->scene && s->scene != q) f(s, s->scene);
  }
}

// The eleven lit selectors of an effect family: scene effect positions, -1 for a
// slot the family leaves empty. The spot and projected-map families have no "A"
// and no environment-mapped effects: those slots name reserved positions that no
// effect set-up fills.
struct VariantSlots {
  int bump2;
  int wo[3];
  int woMorph[3];
  int envmap[2];
  int morph[2];
};

const VariantSlots kVariantSets[] = {
    // BASIC
    {FX_BUMP2_BASIC,
     {FX_BUMPWO_BASIC, FX_BUMPWO_A_BASIC, FX_BUMPWO_D_BASIC},
     {FX_BUMPWO_MORPH_BASIC, FX_BUMPWO_A_MORPH_BASIC, FX_BUMPWO_D_MORPH_BASIC},
     {FX_BUMP_ENVMAP_BASIC, FX_BUMP_ENVMAP_MORPH_BASIC},
     {FX_MORPH_EMPTY_BASIC, FX_MORPH_PLAIN_BASIC}},
    // FOURTY
    {FX_BUMP2_FOURTY,
     {FX_BUMPWO_FOURTY, FX_BUMPWO_A_FOURTY, -1},
     {FX_BUMPWO_MORPH_FOURTY, FX_BUMPWO_A_MORPH_FOURTY, -1},
     {FX_BUMP_ENVMAP_FOURTY, FX_BUMP_ENVMAP_MORPH_FOURTY},
     {FX_MORPH_EMPTY_FOURTY, FX_MORPH_PLAIN_FOURTY}},
    // FOURTY_SOFT
    {FX_BUMP2_FOURTY_SOFT,
     {FX_BUMPWO_FOURTY_SOFT, FX_BUMPWO_A_FOURTY_SOFT, -1},
     {FX_BUMPWO_MORPH_FOURTY_SOFT, FX_BUMPWO_A_MORPH_FOURTY_SOFT, -1},
     {FX_BUMP_ENVMAP_FOURTY_SOFT, FX_BUMP_ENVMAP_MORPH_FOURTY_SOFT},
     {FX_MORPH_EMPTY_FOURTY_SOFT, FX_MORPH_PLAIN_FOURTY_SOFT}},
    // SPOT
    {FX_BUMP2_SPOT,
     {FX_BUMPWO_SPOT, FX_RESERVED_128, -1},
     {FX_BUMPWO_MORPH_SPOT, FX_RESERVED_129, -1},
     {FX_RESERVED_124, FX_RESERVED_125},
     {FX_MORPH_EMPTY_SPOT, FX_MORPH_PLAIN_SPOT}},
    // SPOT_SOFT
    {FX_BUMP2_SPOT_SOFT,
     {FX_BUMPWO_SPOT_SOFT, FX_RESERVED_137, -1},
     {FX_BUMPWO_MORPH_SPOT_SOFT, FX_RESERVED_138, -1},
     {FX_RESERVED_133, FX_RESERVED_134},
     {FX_MORPH_EMPTY_SPOT_SOFT, FX_MORPH_PLAIN_SPOT_SOFT}},
    // SPM
    {FX_BUMP2_SPM,
     {FX_BUMPWO_SPM, FX_RESERVED_146, -1},
     {FX_BUMPWO_MORPH_SPM, FX_RESERVED_147, -1},
     {FX_RESERVED_142, FX_RESERVED_143},
     {FX_MORPH_EMPTY_SPM, FX_MORPH_PLAIN_SPM}},
    // SPOTM
    {FX_BUMP2_SPOTM,
     {FX_BUMPWO_SPOTM, FX_RESERVED_155, -1},
     {FX_BUMPWO_MORPH_SPOTM, FX_RESERVED_156, -1},
     {FX_RESERVED_151, FX_RESERVED_152},
     {FX_MORPH_EMPTY_SPOTM, FX_MORPH_PLAIN_SPOTM}},
    // SPOTM_SOFT
    {FX_BUMP2_SPOTM_SOFT,
     {FX_BUMPWO_SPOTM_SOFT, FX_RESERVED_164, -1},
     {FX_BUMPWO_MORPH_SPOTM_SOFT, FX_RESERVED_165, -1},
     {FX_RESERVED_160, FX_RESERVED_161},
     {FX_MORPH_EMPTY_SPOTM_SOFT, FX_MORPH_PLAIN_SPOTM_SOFT}},
};
constexpr int kVariantSetCount = sizeof kVariantSets / sizeof kVariantSets[0];

// The eleven selectors of `to` take `from`'s values.
void CopyLitSelectors(QEL* to, QEL* from) {
  to->currentBump2Effect() = from->currentBump2Effect();
  for (int i = 0; i < 3; ++i) {
    to->currentBumpWOEffects(i) = from->currentBumpWOEffects(i);
    to->currentBumpWOMorphEffects(i) = from->currentBumpWOMorphEffects(i);
  }
  for (int i = 0; i < 2; ++i) {
    to->currentBumpEnvmapEffects(i) = from->currentBumpEnvmapEffects(i);
    to->currentMorphEffects(i) = from->currentMorphEffects(i);
  }
}

void SetDynamicShadowMethod(QEL* q, int method) {
  q->dynamicShadowsMethod = method;
  ForSecondaries(q, [method](SecondaryScene*, QEL* s) { s->dynamicShadowsMethod = method; });
}

// What the lit draws of one light share.
struct LitDraw {
  QEL* q;
  C3DAPIBASE* api;
  int light;
  int kind;
  int texture;
  CVector position;
  float range;
  float reach;      // added objects are drawn within their radius plus this
  bool unshadowed;  // the plain lit selector holds the family without shadows
};

// Objects drawn with the projected map carry it on texture stage 1.
void ProjectedMap(const LitDraw& c) {
  if (c.kind == QEL::DYN_SPOTMAP) c.api->SetTexture2(c.texture);
}

// The object's own effect for the light, else the plain lit selector of its scene.
CVertexBuffer* OwnEffect(const LitDraw& c, QEL* owner, const CObject3D* o, bool keyed) {
  AddedContext field;
  if (c.unshadowed) field = c.kind == QEL::DYN_SPOTMAP ? CTX_LIGHT_SPOT_MAPPING : CTX_LIGHT;
  else if (c.kind == QEL::DYN_POINT) field = CTX_SHADOW_FOURTY;
  else field = c.kind == QEL::DYN_SPOT ? CTX_SHADOW_SPOTLIGHT : CTX_SHADOW_SPOT;
  if (CVertexBuffer* fx = ObjectContext(o, field)) return fx;
  return keyed ? owner->currentBumpWOMorphEffects(0) : owner->currentBumpWOEffects(0);
}

void ObjectParameters(const LitDraw& c, CVertexBuffer* fx, const CObject3D* o) {
  fx->setMatrix("WORLD", o->M);
  c.q->PassShaderParams(fx, o);
}

// The marks (Mark) of what the light reaches: the secondary scenes' casting added
// objects, this scene's world and added objects.
void MarkReached(const LitDraw& c) {
  QEL* q = c.q;
  ForSecondaries(q, [&c](SecondaryScene*, QEL* s) {
    for (int j = 0; j < Count(s->nbAdded); ++j) {
      CObject3D* o = s->Added[j];
      if (!o) continue;
      o->Mark = 0;
      if (!o->Status5 || !o->Lit || !o->Lights[0].Shadow || (o->Status2 & kNoCastTag) || !s->AddedVisible[j])
        continue;
      const float d = Distance(o->M.Translation(), c.position);
      if (d < o->Radius + c.range || d < c.range) o->Mark = 1;
    }
  });
  if (c.kind == QEL::DYN_SPOTMAP) {
    c.api->SetParams(CULL, CULL_SET);
    c.api->SetParams(CULL, CULL_CCW);
  }
  for (int j = 0; j < Count(q->nbWorld); ++j) {
    CObject3D* o = q->World[j];
    if (!o) continue;
    o->Mark = 0;
    if (q->WaterEffect[0] && o->nPlanes > 0) continue;  // water surfaces draw their own light
    if (Distance(o->M.Translation(), c.position) < 0.5f * c.range + o->Radius) o->Mark = 1;
  }
  for (int j = 0; j < Count(q->nbAdded); ++j) {
    CObject3D* o = q->Added[j];
    if (!o) continue;
    o->Mark = 0;
    if (o->Status5 && q->AddedVisible[j] == 1 && Distance(o->M.Translation(), c.position) < 0.8f * c.range + o->Radius)
      o->Mark = 1;
  }
}

// The states of the lit draws and the light on the effects.
void LitSetUp(const LitDraw& c, bool shadowed) {
  QEL* q = c.q;
  C3DAPIBASE* api = c.api;
  const CLight3D& l = api->lights[c.light];
  api->LoadViewMatrix(q->ViewMatrix);
  api->SetParams(CULL, CULL_CCW);
  api->SetParams(DEPTH, DEPTH_ON);
  if (shadowed) {
    ++DRAWDYNAMICLIGHTSSHADOWS_NB;
    q->stencilClean = 0;
    if (q->dynamicShadowsMethod > 1) {
      api->SetParams(TARGET, NORMAL_DRAWING);
      q->SetupSecondarySceneSizeValue(c.light);
    } else {
      // The shadowed pixels carry a stencil mark: they get none of the light.
      api->SetParams(TARGET, UNDER_STENCIL);
      api->SetParams(STENCIL, STENCIL_ZERO);
    }
  } else {
    api->SetParams(TARGET, NORMAL_DRAWING);
  }
  api->SetParams(DEPTH_BIAS, dyn_zbias_value);

  // The spot families have no "A" effects.
  const bool point = c.kind == QEL::DYN_POINT;
  CVertexBuffer* const viewed[] = {q->currentBumpWOEffects(0),      point ? q->currentBumpWOEffects(1) : nullptr,
                                   q->currentBumpWOEffects(2),      q->currentBumpWOMorphEffects(0),
                                   point ? q->currentBumpWOMorphEffects(1) : nullptr, q->currentBumpWOMorphEffects(2)};
  for (CVertexBuffer* fx : viewed) {
    if (!fx) continue;
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setMatrix("REFLEC", kIdentity);
  }
  const CVector range = LightRangeVector(l.range);
  CVertexBuffer* const plain[] = {q->currentBumpWOEffects(0), q->currentBumpWOMorphEffects(0)};
  for (CVertexBuffer* fx : plain) {
    if (!fx) continue;
    fx->setPoint("Light", c.position);
    fx->setRGB("Color", l.color[0], l.color[1], l.color[2]);
    fx->setFloat("Attenuation", Reciprocal(l.attenuation));
  }
  for (CVertexBuffer* fx : plain)
    if (fx) fx->setVector("Range", range);
  q->SetupDynamicLightEffects(c.light);

  if (c.kind == QEL::DYN_SPOTMAP) {
    // The script shaders that objects use as their projected-map effects.
    bool marked[SCENE_SCRIPT_SHADERS] = {};
    auto mark = [q, &marked](const CObject3D* o) {
      if (!o) return;
      for (AddedContext field : {CTX_LIGHT_SPOT_MAPPING, CTX_SHADOW_SPOT}) {
        const CVertexBuffer* fx = ObjectContext(o, field);
        if (!fx) continue;
        for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k)
          if (q->ScriptShaders[k] == fx) marked[k] = true;
      }
    };
    for (int j = 0; j < Count(q->nbWorld); ++j) mark(q->World[j]);
    for (int j = 0; j < Count(q->nbAdded); ++j) mark(q->Added[j]);
    for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k) {
      CVertexBuffer* fx = q->ScriptShaders[k];
      if (!fx || !marked[k]) continue;
      fx->setMatrixViewProj("VIEWPROJ");
      fx->setMatrix("REFLEC", kIdentity);
      fx->setVector("MULTI", VECTOR_MULTI);
      fx->setPoint("Light", c.position);
      fx->setRGB("Color", l.color[0], l.color[1], l.color[2]);
      fx->setFloat("Attenuation", Reciprocal(l.attenuation));
      fx->setVector("Range", range);
    }
  }
  api->SetParams(VARIANT, VARIANT_1);
  api->SetParams(DEPTH_BIAS, dyn_zbias_value);
}

// The reached world objects without bone trees.
void LitWorldObjects(const LitDraw& c) {
  QEL* q = c.q;
  C3DAPIBASE* api = c.api;
  for (int j = 0; j < Count(q->nbWorld); ++j) {
    CObject3D* o = q->World[j];
    if (!o || !o->Mark || q->WorldTrees[j]) continue;
    CVertexBuffer* fx = OwnEffect(c, q, o, false);
    CVertexBuffer* vb = q->WorldLightingMode[j] ? q->WorldVB[j] : q->WorldDynamicVB[j];
    if (!fx || !vb) continue;
    api->SetEffect(fx);
    api->SetParams(CULL, CULL_CCW);
    ObjectParameters(c, fx, o);
    api->SetVertexBuffer(vb);
    ProjectedMap(c);
    api->DrawVertexBuffer();
  }
}

void AlphaTestedNoDepthWrite(C3DAPIBASE* api) {
  api->SetParams(ALPHA, ALPHA_ENABLE);
  api->SetParams(ALPHA, ALPHA_REF);
  api->SetParams(ALPHA, ALPHA_GREATER);
  api->SetParams(CULL, CULL_CCW);
  api->SetParams(DEPTH, DEPTH_ON);
  api->SetParams(DEPTH, WRITE_OFF);
}

// The added objects' order: drawn before, by decreasing distance from the camera,
// drawn after; other orders are not drawn.
void AddedOrder(QEL* q) {
  int n = 0;
  for (int j = 0; j < Count(q->nbAdded); ++j)
    if (q->Added[j] && q->Added[j]->DrawOrder == -1) q->addedSortList[n++] = {0.0f, j};
  const int first = n;
  for (int j = 0; j < Count(q->nbAdded); ++j)
    if (q->Added[j] && q->Added[j]->DrawOrder == 0)
      q->addedSortList[n++] = {Distance(q->Camera, q->Added[j]->M.Translation()), j};
  const int last = n - 1;
  for (int j = 0; j < Count(q->nbAdded); ++j)
    if (q->Added[j] && q->Added[j]->DrawOrder == 1) q->addedSortList[n++] = {0.0f, j};
  q->addedSortCount = n;
  if (last > first) QEL::QuickSort(q->addedSortList, first, last);
}

// One added object i of `owner`, material group by material group; place
// gives it its placement in this scene first (the secondary scenes' objects).
template <class Place>
void LitAdded(const LitDraw& c, QEL* owner, int i, CObject3D* o, Place place) {
  C3DAPIBASE* api = c.api;
  CVertexBuffer* vb = owner->AddedVB[i];
  const bool keyed = owner->HasKeys(i) > 0;
  // One entry for the faces no material claims, one per group of either buffer.
  int groups = vb ? vb->material_groups.Count() : 0;
  if (vb && vb->lod_buffer) groups = std::max(groups, vb->lod_buffer->material_groups.Count());
  ++groups;
  std::vector<int> relatives((size_t)groups, -1);
  const int n = owner->GetMaterialRelatives(vb, relatives.data());
  for (int k = 0; k < n && k < groups; ++k) {
    CObject3D* m = owner->GetMaterialObject(o, relatives[(size_t)k]);
    api->SetFlag(k == 0 ? -1 : k);
    owner->SetMorph(i);
    CVertexBuffer* fx = OwnEffect(c, owner, m ? m : o, keyed);
    if (!fx) continue;
    api->SetEffect(fx);
    place();
    ObjectParameters(c, fx, o);
    if (keyed) fx->setFloat("Interpolant", o->KeyRatio);
    api->SetVertexBuffer(vb);
    ProjectedMap(c);
    if (vb) api->DrawVertexBuffer();
    if (keyed) api->SetEffect(owner->currentBumpWOEffects(0));
  }
  api->SetFlag(-1);
  owner->Resetnfo(vb);
}

int DrawClass(QEL* owner, int i, const CObject3D* o) { return (owner->HasKeys(i) > 0 ? 1 : 0) + 2 * o->Env; }

bool Reached(const LitDraw& c, const CObject3D* o, int cls, int sweep) {
  if (!o->Lit || !o->Mark || (o->Status & kGlass) || cls != sweep) return false;
  return Distance(o->Coo, c.position) < o->Radius + c.reach;
}

// This scene's added objects in four sweeps of the order.
void LitAddedObjects(const LitDraw& c) {
  QEL* q = c.q;
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    for (int e = 0; e < q->addedSortCount; ++e) {
      const int i = q->addedSortList[e].index;
      CObject3D* o = i >= 0 && i < Count(q->nbAdded) ? q->Added[i] : nullptr;
      if (!o) continue;
      int cls = DrawClass(q, i, o);
      if (q->onlyShadowsActive && q->AddedOnlyShadows[i] == 1) cls = -1;
      if (!Reached(c, o, cls, sweep)) continue;
      LitAdded(c, q, i, o, [] {});
    }
  }
}

// The secondary scenes' added objects, each scene's in index order.
void LitSecondaryAdded(const LitDraw& c) {
  QEL* q = c.q;
  ForSecondaries(q, [&c, q](SecondaryScene* s, QEL* other) {
    q->PlaceSecondary(s);
    q->InstallSecondaryContainers(s);
    c.api->SetEffect(other->currentBumpWOEffects(0));
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
      for (int j = 0; j < Count(other->nbAdded); ++j) {
        CObject3D* o = other->Added[j];
        if (!o || other->AddedVisible[j] != 1 || !Reached(c, o, DrawClass(other, j, o), sweep)) continue;
        // Placed before its parameters are set, so that its draws take the placement.
        LitAdded(c, other, j, o, [s, other, o, j] {
          other->AddedGround[j] = o->Status4 = s->addedZones[j];
          if (const CMatrix* m = s->PlacedAddedMatrix(j)) o->M = *m;
        });
      }
    }
    c.api->SetEffect(q->currentBumpWOEffects(0));
    q->RestoreRenderContainers();
  });
}

// The clones of `owner` lit by the light, with the clone drawing told which family
// (the clone and tree draws also choose the objects' own effects by the owner's
// singleLightKind, which the callers set to the pass kind).
void LitClones(const LitDraw& c, QEL* owner) {
  if (c.kind != QEL::DYN_POINT) c.q->spotCloneDrawing = c.kind == QEL::DYN_SPOT ? 1 : 2;
  owner->ClonesDrawingSingleLight(c.light, c.range, c.q);
  if (c.kind != QEL::DYN_POINT) c.q->spotCloneDrawing = 0;
}

// A bone tree within reach: its radius plus a fixed distance, or the range.
void LitTree(const LitDraw& c, QEL* owner, int j, CObject3D* o, int zone) {
  const CVector p = o->M.Translation();
  const float d = Distance(p, c.position);
  if (!(d < o->Radius + kTreeReach || d < c.range)) return;
  c.api->LoadWorldMatrix(o->M);
  ProjectedMap(c);
  owner->WorldObjectTreeDrawing(c.light, j, zone, p, -1, 0, c.q);
}

// Whether the room a zone names (a world object of this scene) is lit by the
// dynamic lights; a zone outside the table names no lit room.
bool ZoneLit(QEL* q, int zone) {
  if (zone < 0) return true;
  const CObject3D* w = zone < Count(q->nbWorld) ? q->World[zone] : nullptr;
  return w && w->Lit;
}

// This scene's clones and bone trees.
void LitClonesAndTrees(const LitDraw& c) {
  QEL* q = c.q;
  C3DAPIBASE* api = c.api;
  api->SetParams(ALPHA, ALPHA_DISABLE);
  api->SetParams(DEPTH, DEPTH_ON);
  api->SetParams(VARIANT, VARIANT_1);
  api->SetEffect(nullptr);
  api->SetEffectContext(nullptr);
  const int kindBefore = q->singleLightKind;
  q->singleLightKind = c.kind;
  LitClones(c, q);
  for (int j = 0; j < Count(q->nbWorld); ++j) {
    CObject3D* o = q->World[j];
    if (!o || !q->WorldTrees[j] || !q->WorldVisible[j]) continue;
    const int zone = o->Status4;
    if (!ZoneLit(q, zone) || (q->onlyShadowsActive && q->WorldOnlyShadows[j] == 1)) continue;
    LitTree(c, q, j, o, zone);
  }
  q->singleLightKind = kindBefore;
}

// The secondary scenes' clones and bone trees, placed in this scene. Their
// zones are this scene's world objects.
void LitSecondaryClonesAndTrees(const LitDraw& c) {
  QEL* q = c.q;
  ForSecondaries(q, [&c, q](SecondaryScene* s, QEL* other) {
    q->PlaceSecondary(s);
    q->InstallSecondaryContainers(s);
    popDataClones(s);
    const int kindBefore = other->singleLightKind;
    other->singleLightKind = c.kind;
    LitClones(c, other);
    for (int j = 0; j < Count(other->nbWorld); ++j) {
      CObject3D* o = other->World[j];
      if (!o || !other->WorldTrees[j] || !other->WorldVisible[j]) continue;
      if (const CMatrix* m = s->PlacedWorldMatrix(j)) o->M = *m;
      const int zone = o->Status4 = s->worldZones[j];
      if (!ZoneLit(q, zone)) continue;
      LitTree(c, other, j, o, zone);
    }
    other->singleLightKind = kindBefore;
    q->RestoreRenderContainers();
  });
}

}  // namespace

void QEL::SelectVariantSet(int set) {
  if (set < 0 || set >= kVariantSetCount) return;
  const VariantSlots& v = kVariantSets[set];
  auto fx = [this](int position) { return position >= 0 ? SceneEffects[position] : nullptr; };
  currentBump2Effect() = fx(v.bump2);
  for (int i = 0; i < 3; ++i) {
    currentBumpWOEffects(i) = fx(v.wo[i]);
    currentBumpWOMorphEffects(i) = fx(v.woMorph[i]);
  }
  for (int i = 0; i < 2; ++i) {
    currentBumpEnvmapEffects(i) = fx(v.envmap[i]);
    currentMorphEffects(i) = fx(v.morph[i]);
  }
  // A secondary scene draws with this scene's effects.
  ForSecondaries(this, [this](SecondaryScene*, QEL* s) { CopyLitSelectors(s, this); });
}

int QEL::DynamicLightEntry() {
  const int remembered = dynamicShadowsMethod;
  C3DAPIBASE* api = Renderer;
  if (!api) return remembered;
  frameTextures = api->textureContainer;
  frameLightmaps = api->lightmapContainer;
  // Every method draws its lit passes over the frame's depth with the same bias.
  dyn_zbias_value = kLitDepthBias;
  if (dynamicShadowMethodOverride >= 0) SetDynamicShadowMethod(this, dynamicShadowMethodOverride);
  ++DRAWDYNAMICLIGHTS_NB;
  api->SetParams(CULL, CULL_SET);
  api->SetParams(CULL, CULL_CCW);
  api->SetParams(DEPTH, DEPTH_ON);
  api->SetParams(DEPTH, WRITE_OFF);
  api->LoadViewMatrix(ViewMatrix);
  api->SetParams(STAGE1, 0);
  api->SetParams(TARGET, NORMAL_DRAWING);
  api->SetParams(DEPTH, DEPTH_ON);
  api->SetParams(DEPTH, LESS_EQUAL);
  return remembered;
}

void QEL::DynamicLightRooms(int light) {
  if (!Renderer || !LightInTable(light) || Count(nbWorld) == 0) return;
  const CVector p = LightPosition(Renderer->lights[light]);
  const int count = Count(nbWorld);
  for (int j = 0; j < count; ++j)
    if (World[j]) World[j]->Mark = 0;
  auto shown = [this](int j) { return World[j] && World[j]->Status5 && WorldVisible[j]; };
  for (int j = 0; j < count; ++j) {
    CObject3D* o = World[j];
    if (!o || WorldTrees[j] || !shown(j)) continue;
    // Strictly inside in x and z, and below the ceiling: nothing is asked of the floor.
    const float* b = o->Bounds;
    if (!(b[0] < p.x && p.x < b[1] && b[4] < p.z && p.z < b[5] && p.y < b[3])) continue;
    o->Mark = 1;
    if (o->Status == kExterior) continue;
    const int links = worldAdjacencyCount[j] < 0 ? 0 : std::min<int>(worldAdjacencyCount[j], kLinks);
    for (int k = 0; k < links; ++k) {
      const int l = worldAdjacency[j][k];
      if (l >= 0 && l < count && shown(l)) World[l]->Mark = 1;
    }
  }
}

void QEL::DynamicLightDraws(int light, int kind, bool shadowed, int texture) {
  C3DAPIBASE* api = Renderer;
  if (!api || !LightInTable(light) || kind < DYN_POINT || kind > DYN_SPOTMAP) return;
  const CLight3D& l = api->lights[light];
  LitDraw c;
  c.q = this;
  c.api = api;
  c.light = light;
  c.kind = kind;
  c.texture = texture;
  c.position = LightPosition(l);
  c.range = l.range;
  // Beyond what the threshold lets the attenuation reach the added objects are not
  // drawn (the projected map has no such limit); no attenuation: the range alone.
  const float threshold = l.attenuation != 0 ? LightDrawThreshold / l.attenuation : l.range;
  c.reach = kind == DYN_SPOTMAP ? l.range : std::min(threshold, l.range);
  c.unshadowed = currentBumpWOEffects(0) == SceneEffects[kind == DYN_SPOTMAP ? FX_BUMPWO_SPM : FX_BUMPWO_BASIC];

  MarkReached(c);
  LitSetUp(c, shadowed);
  LitWorldObjects(c);

  api->SetEffect(currentBumpWOEffects(0));
  AlphaTestedNoDepthWrite(api);
  AddedOrder(this);
  LitAddedObjects(c);

  api->SetParams(DEPTH, DEPTH_ON);
  api->SetParams(ALPHA, ALPHA_DISABLE);
  AlphaTestedNoDepthWrite(api);
  LitSecondaryAdded(c);

  LitClonesAndTrees(c);
  LitSecondaryClonesAndTrees(c);
}

void QEL::DynamicLightEnd(int remembered) {
  C3DAPIBASE* api = Renderer;
  if (!api) return;
  api->SetParams(DEPTH_BIAS, 0);
  SelectVariantSet(VARIANT_BASIC);
  api->SetParams(DEPTH_BIAS, 0);
  api->SetParams(TARGET, NORMAL_DRAWING);
  api->SetParams(CULL, CULL_SET);
  api->SetParams(CULL, CULL_CCW);
  api->SetParams(STAGE1, 0);
  api->SetParams(DEPTH, DEPTH_ON);
  api->SetParams(DEPTH, LESS_EQUAL);
  SetDynamicShadowMethod(this, remembered);
}

void QEL::DrawDynamicLight(int light, int shadows) {
  C3DAPIBASE* api = Renderer;
  if (!api || !LightInTable(light)) return;
  const int remembered = DynamicLightEntry();
  DynamicLightRooms(light);

  bool shadowed = false;
  if (!shadows) {
    if (dynamicShadowsMethod == 0) {
      if (!stencilClean) api->ClearStencilBuffer();
      stencilClean = 1;
    }
    api->SetParams(DEPTH, DEPTH_ON);
    api->SetParams(CULL, CULL_CCW);
    SelectVariantSet(VARIANT_BASIC);
  } else {
    if (dynamicShadowsMethod == 0) {
      shadowed = DynamicLightVolumes(light, DYN_POINT);
    } else {
      // The four maps around the light, seen from the frame's camera; the target to
      // come back to is the window while none was set.
      const int state = api->getState(74);
      const int target = state == RENDER_UNSET ? RENDER_TARGET_WINDOW : state;
      api->SetParams(VARIANT, VARIANT_1);
      api->SetParams(ALPHA, ALPHA_DISABLE);
      CMatrix view;
      view.Id();
      view.View(Camera, Target - Camera, 0);
      view = view * EyeMatrix;
      SetShadowMapFamily(SHADOWMAP_FOUR);
      const bool probe = fourtyProbeTarget != 0 && dynamicShadowsMethod >= 2;
      if (probe) {
        fourtyFov = PROBE_VALUE_FOV;
        fourtyAspect = PROBE_VALUE_ASPECT;
      }
      CVector direction = {0, 1, 0};
      for (int part = 0; part < 4; ++part) {
        direction = FourtyDirection(part);
        if (SingleShadowMappingFourty(part, view, light, direction, target)) shadowed = true;
      }
      fourtyFov = ANGLE_FOURTY;
      fourtyAspect = 1.0f;
      if (probe) FourtyProbeCopy();
      BackToDrawingSurface(target);
      api->LoadViewMatrix(view);
      if (dynamicShadowsMethod == 1) {
        if (!stencilClean) api->ClearStencilBuffer();
        stencilClean = 1;
        if (shadowed) SingleShadowMappingStencil(view, light, direction, target);
      } else {
        api->SetEffectContext(nullptr);
        if (fourtyProbeTarget) {
          api->SetTexture(SecondaryTextureFromSurface(fourtyProbeTarget));
        } else {
          api->SetTexture(shadowMapTexture);
          api->SetTexture2(shadowMapTexture - 1);
          api->SetTexture3(shadowMapTexture - 2);
          api->SetTexture4(shadowMapTexture - 3);
        }
        SelectVariantSet(dynamicShadowsMethod >= 3 ? VARIANT_FOURTY_SOFT : VARIANT_FOURTY);
      }
      SetShadowMapFamily(SHADOWMAP_ONE);
    }
    api->SetParams(CULL, CULL_SET);
    api->SetParams(CULL, CULL_CCW);
  }

  DynamicLightDraws(light, DYN_POINT, shadowed, 0);
  DynamicLightEnd(remembered);
}
