// A light's shadowed pixels written into the stencil: once its maps are drawn, the
// objects the light reaches are drawn again without colour by their receiving
// effects, and every pixel a map shows in shadow writes 1. One pass serves the
// single map, the four-part maps of a scene light and of a dynamic light, and the
// script light's map; a table of rules holds what differs between them.
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

constexpr int kSun = -666;
constexpr int kNoCastTag = 8;
constexpr int kNoBias = -1;

// What differs between the four callers.
struct ReceiverRules {
  bool entryView;       // the shadow view record takes the camera view and direction
  bool entryContext;    // no effect context at entry
  int maps;             // shadow-map stages bound: 1, or 4 for the four-part maps
  bool alwaysClear;     // the stencil is cleared even when it holds no marks
  bool cleanFlag;       // stencilClean is consulted (unless always clearing) and set
  bool biasBefore;      // depth bias 0 before the marking state ...
  bool biasAfter;       // ... or after it
  int markings;         // times the marking state is applied
  bool fromList;        // the light's list gives the world receivers, else the visible set
  int worldBias;        // 0 none, 1 unless the object is smoothed, 2 always
  int addedBias;        // depth bias of the added receivers, kNoBias to leave it
  bool strictZone;      // a water zone seen from outside does not count as visible
  bool ranged;          // the light's range chooses the receivers, not its light slots
  bool noCastTag;       // added objects tagged not to cast are left out
  int clones;           // the DrawClones switch consulted, -1 clones always marked
  bool treeMatrix;      // bone trees load their world matrix
  bool treesShownOnly;  // bone trees must be shown
};

// The single map of a scene light, its receivers from the light's list.
constexpr ReceiverRules SingleMap() {
  ReceiverRules k{};
  k.maps = 1;
  k.cleanFlag = true;
  k.markings = 1;
  k.fromList = true;
  k.worldBias = 1;
  k.addedBias = 4;
  k.clones = 1;
  k.treeMatrix = k.treesShownOnly = true;
  return k;
}

// The four-part maps of a scene light: the single map's pass over four maps.
constexpr ReceiverRules FourPartMaps() {
  ReceiverRules k = SingleMap();
  k.entryView = k.entryContext = true;
  k.maps = 4;
  k.alwaysClear = true;
  k.cleanFlag = false;
  k.biasAfter = true;
  k.addedBias = kNoBias;
  k.strictZone = true;
  k.clones = -1;
  k.treeMatrix = false;
  return k;
}

// The four-part maps of a dynamic light: the receivers in its range, found through
// the frame's visible set.
constexpr ReceiverRules DynamicMaps() {
  ReceiverRules k = SingleMap();
  k.entryView = true;
  k.maps = 4;
  k.biasAfter = true;
  k.markings = 2;
  k.fromList = false;
  k.worldBias = 0;
  k.addedBias = kNoBias;
  k.strictZone = k.ranged = true;
  k.clones = 2;
  k.treeMatrix = false;
  return k;
}

// The script light's single map: the dynamic light's receivers over one map.
constexpr ReceiverRules ScriptMap() {
  ReceiverRules k = DynamicMaps();
  k.maps = 1;
  k.alwaysClear = true;
  k.biasBefore = true;
  k.biasAfter = false;
  k.markings = 1;
  k.worldBias = 2;
  k.noCastTag = true;
  k.clones = -1;
  k.treesShownOnly = false;
  return k;
}

constexpr ReceiverRules kSingleMap = SingleMap();
constexpr ReceiverRules kFourPartMaps = FourPartMaps();
constexpr ReceiverRules kDynamicMaps = DynamicMaps();
constexpr ReceiverRules kScriptMap = ScriptMap();

int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }

CObject3D* WorldAt(QEL* q, int n) { return n >= 0 && n < Count(q->nbWorld) ? q->World[n] : nullptr; }

const int* OwnLights(const CObject3D* o) { return o->Properties; }
const int* SecondLights(const CObject3D* o) { return o->Properties + 16; }

// The light slot of a list node: the shadow light list that holds it (0 when none does).
int SlotOf(QEL* q, const QEL::wolight* list) {
  for (int k = 0; k < 3; ++k)
    for (const QEL::wolight* n = q->shadowLightLists[k].head; n; n = n->next)
      if (n == list) return k;
  return 0;
}

class ReceiverPass {
 public:
  ReceiverPass(QEL* scene, const ReceiverRules& rules, int slot, const CMatrix& view, int light)
      : q(scene), r(scene->Renderer), k(rules), slot(slot), view(view), light(light) {}

  void Run(QEL::wolight* list, const CVector& direction) {
    if (!r) return;
    if (k.ranged) {
      // Dynamic and script lights are entries of the light table (written past
      // lightCount, which stays as it was).
      if (light < 0 || light >= RENDER_LIGHTS) return;
      const CLight3D& l = r->lights[light];
      lightPosition = CVector{l.pos[0], l.pos[1], l.pos[2]};
      lightRange = l.range;
    }
    if (k.entryView) {
      q->shadowCameraView = view;
      q->shadowLightVector = direction;
    }
    if (k.entryContext) r->SetEffectContext(nullptr);
    r->SetTexture(q->shadowMapTexture);
    if (k.maps == 4) {
      r->SetTexture2(q->shadowMapTexture - 1);
      r->SetTexture3(q->shadowMapTexture - 2);
      r->SetTexture4(q->shadowMapTexture - 3);
    }
    if (k.alwaysClear || (k.cleanFlag && !q->stencilClean)) r->ClearStencilBuffer();
    if (k.cleanFlag) q->stencilClean = 1;
    if (k.biasBefore) r->SetParams(11, 0);
    for (int m = 0; m < k.markings; ++m) MarkingState();
    if (k.biasAfter) r->SetParams(11, 0);

    WorldReceivers(list);
    AddedReceivers();
    r->SetParams(11, 0);
    r->SetParams(18, 65);
    if (Clones(q)) q->ClonesStencilBufferShadowMappingStencil(light, q);
    TreeReceivers();
    if (!q->LoadedAsSecondary)
      for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next)
        if (e->data && e->data->scene && e->data->scene != q) SecondaryReceivers(e->data);
    r->SetParams(11, 0);
  }

 private:
  QEL* q;
  C3DAPIBASE* r;
  const ReceiverRules& k;
  const int slot;
  const CMatrix& view;
  const int light;
  CVector lightPosition = {0, 0, 0};
  float lightRange = 0;

  // No colour; the kept pixels that pass the depth test write 1.
  void MarkingState() {
    r->SetParams(18, 65);
    r->SetParams(9, 19);
    r->SetParams(12, 24);
    q->PassMirrorCulling();
    r->SetParams(1, 1);
    for (CVertexBuffer* fx : {q->currentShadowMapEffect(), q->currentShadowMapMorphEffect(),
                              q->currentShadowMapTreeEffect()})
      if (fx) fx->setMatrixViewProj("VIEWPROJ");
  }

  // Out of range only when beyond both the sphere's reach and the light's range.
  bool InRange(const CVector& p, float radius) const {
    const float d = (p - lightPosition).Norme();
    return !(d >= radius + 4 && d >= lightRange);
  }

  bool ZoneSeen(int W) {
    if (!k.strictZone) return q->ZoneShown(W);
    if (W < 0) return true;
    const CObject3D* w = WorldAt(q, W);
    return w && w->Status5;
  }

  // Whether o (of scene owner) takes the light through the pass's slot: the stored
  // slots when the scene keeps them, else the first light the owner chooses.
  bool LitThroughSlot(QEL* owner, CObject3D* o, int W, const CVector& p, const int* own) {
    if (q->shadowLevelHigh) return q->CastsForLight(o, W, p, slot, light, own, owner);
    int l0 = -1, l1 = -1, l2 = -1;
    owner->LightSort(o, p, W, &l0, &l1, &l2, q);
    return l0 == light;
  }

  bool Clones(QEL* owner) const { return k.clones < 0 || owner->DrawClones[k.clones]; }

  // A bone tree standing in no world object is lit by the sun alone.
  bool TreeLit(int W, int l0) const { return light == kSun ? (W < 0 || l0 == kSun) : (W >= 0 && l0 == light); }

  CVertexBuffer* ReceivingEffect(QEL* owner, CObject3D* o) {
    CVertexBuffer* fx = o->PassVB[1];
    if (!fx) return owner->currentShadowMapEffect();
    fx->setMatrixViewProj("VIEWPROJ");
    return fx;
  }

  void DrawWorld(int i, bool biased) {
    CObject3D* o = q->World[i];
    CVertexBuffer* vb = q->WorldLightingMode[i] == 1 ? q->WorldVB[i] : q->WorldDynamicVB[i];
    CVertexBuffer* fx = ReceivingEffect(q, o);
    if (!fx || !vb) return;
    if (biased) r->SetParams(11, 2);
    fx->setMatrix("WORLD", o->M);
    q->PassShaderParams(fx, o);
    r->SetEffect(fx);
    r->SetEffectContext(nullptr);
    r->SetVertexBuffer(vb);
    r->DrawVertexBuffer();
    r->SetEffect(nullptr);
    if (biased) r->SetParams(11, 0);
  }

  bool WorldBiased(int i) const { return k.worldBias == 2 || (k.worldBias == 1 && q->WorldLightingMode[i] != 1); }

  void WorldReceivers(QEL::wolight* list) {
    if (k.fromList) {
      if (!list) return;
      CList<int>& objects = list->objects;
      for (objects.Current = objects.First; objects.Current; objects.Current = objects.Current->next) {
        const int i = objects.Current->data;
        CObject3D* o = WorldAt(q, i);
        if (o && o->Status5) DrawWorld(i, WorldBiased(i));
      }
      return;
    }
    for (int i = 0; i < Count(q->nbWorld); ++i) {
      CObject3D* o = q->World[i];
      if (o && o->Mark && !q->WorldTrees[i] && o->Status5) DrawWorld(i, WorldBiased(i));
    }
  }

  // Added object i of owner, its matrix already placed, through this scene's draws.
  void DrawAdded(QEL* owner, int i, CObject3D* o) {
    CVertexBuffer* vb = owner->AddedVB[i];
    if (!vb) return;
    r->LoadWorldMatrix(o->M);
    owner->SetMorph(i);
    if (owner->HasKeys(i) > 0) q->DrawMorphShadowMappingStencil(vb, o, light);
    else q->DrawShadowMappingStencil(vb, o, light);
  }

  void AddedReceivers() {
    if (k.addedBias != kNoBias) r->SetParams(11, k.addedBias);
    for (int i = 0; i < Count(q->nbAdded); ++i) {
      CObject3D* o = q->Added[i];
      if (!o || !q->AddedVisible[i] || !o->Lights[0].Shadow || !o->Lit) continue;
      if (k.noCastTag && (o->Status2 & kNoCastTag)) continue;
      const int W = q->AddedGround[i];
      if (!ZoneSeen(W)) continue;
      const CVector p = o->M.Translation();
      if (k.ranged) {
        // The shadow view left is the last map's: with four maps it sees one part of
        // the light's surroundings only, so the range alone bounds their receivers.
        if (k.maps == 1 && !q->OcclusionShadowMap(p, o->Radius)) continue;
        if (!InRange(p, o->Radius) || !q->OcclusionShadows(p, view)) continue;
        o->Mark = 1;
      } else if (!LitThroughSlot(q, o, W, p, OwnLights(o))) {
        continue;
      }
      DrawAdded(q, i, o);
    }
  }

  // Bone tree i of owner at p standing in zone W (of this scene).
  void DrawTree(QEL* owner, int i, CObject3D* o, int W, const CVector& p) {
    if (k.ranged && !InRange(p, o->Radius)) return;
    int l0 = -1, l1 = -1, l2 = -1;
    q->LightSort(nullptr, p, W, &l0, &l1, &l2, q);
    if (CVertexBuffer* fx = ReceivingEffect(owner, o)) {
      fx->setMatrix("WORLD", o->M);
      owner->PassShaderParams(fx, o);
    }
    if (k.treeMatrix) r->LoadWorldMatrix(o->M);
    if (TreeLit(W, l0)) owner->WorldObjectTreeDrawingShadowMappingStencil(light, i, 0, p, 0, q);
  }

  void TreeReceivers() {
    for (int i = 0; i < Count(q->nbWorld); ++i) {
      CObject3D* o = q->World[i];
      if (!o || o->Drawn != 1 || (k.treesShownOnly && !q->WorldVisible[i])) continue;
      DrawTree(q, i, o, o->Status4, o->M.Translation());
    }
  }

  void SecondaryReceivers(SecondaryScene* s) {
    QEL* owner = s->scene;
    owner->shadowLightVector = q->shadowLightVector;
    q->PlaceSecondary(s);
    q->InstallSecondaryContainers(s);
    popDataClones(s);
    if (Clones(owner)) owner->ClonesStencilBufferShadowMappingStencil(light, q);

    for (int i = 0; i < Count(owner->nbWorld); ++i) {
      CObject3D* o = owner->World[i];
      const CMatrix* placed = s->PlacedWorldMatrix(i);
      if (!o || s->worldTreeMarks[i] != 1 || !placed) continue;
      o->Status4 = s->worldZones[i];
      o->M = *placed;
      DrawTree(owner, i, o, o->Status4, o->M.Translation());
    }

    for (int i = 0; i < Count(owner->nbAdded); ++i) {
      CObject3D* o = owner->Added[i];
      if (!o) continue;
      const int zone = s->addedZones[i];
      owner->AddedGround[i] = o->Status4 = zone;
      o->Status5 = s->addedVisible[i];
      if (!owner->AddedVisible[i] || !o->Lights[0].Shadow || (o->Status2 & kNoCastTag)) continue;
      const CMatrix* placed = s->PlacedAddedMatrix(i);
      if (!ZoneSeen(zone) || !placed) continue;
      o->M = *placed;
      const CVector p = o->M.Translation();
      if (k.ranged ? !InRange(p, o->Radius) : !LitThroughSlot(owner, o, zone, p, SecondLights(o))) continue;
      if (!q->OcclusionShadows(p, view)) continue;
      DrawAdded(owner, i, o);
    }
    q->RestoreRenderContainers();
  }
};

}  // namespace

void QEL::MarkReceiversSingle(wolight* list, int light) {
  ReceiverPass(this, kSingleMap, SlotOf(this, list), shadowCameraView, light).Run(list, shadowLightVector);
}

int QEL::MainSingleShadowMappingStencil(int slot, CMatrix& view, wolight* list, int light, CVector& direction, int) {
  ReceiverPass(this, kFourPartMaps, slot, view, light).Run(list, direction);
  return 0;
}

int QEL::SingleShadowMappingStencil(CMatrix& view, int light, CVector& direction, int) {
  ReceiverPass(this, kDynamicMaps, 0, view, light).Run(nullptr, direction);
  return 0;
}

void QEL::MarkReceiversGeneric(CMatrix& view, int light) {
  ReceiverPass(this, kScriptMap, 0, view, light).Run(nullptr, shadowLightVector);
}
