// The shadow stage of the scene pass: the light-use table and the objects' slot
// marks, the three light lists (per light slot, the lights that cast shadows with
// the world objects they light), and for each light of lists 0 and 1 its shadow
// maps, its stencil marks, the script hook and its shadowed lit pass (under the
// direct methods each light of the three lists takes its turn).
#include <string.h>  // Required for: memset

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/drawhelpers.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

constexpr int kSun = -666;
// Node lookup while the lists are built: [0] the day light, [1 + n] light n.
constexpr int kLightKeys = RENDER_LIGHTS + 1;

int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }

CObject3D* WorldAt(QEL* q, int n) { return n >= 0 && n < Count(q->nbWorld) ? q->World[n] : nullptr; }

// An added object's world object; null when it stands in none (or in one that is
// not there, which counts the same).
CObject3D* ParentOf(QEL* q, int added) { return WorldAt(q, q->AddedGround[added]); }

bool Exterior(const CObject3D* o) { return (o->Status2 & 3) == 2; }

int LightTableSize(const QEL* q) {
  if (!q->Renderer) return 0;
  const int n = q->Renderer->lightCount;
  return n < 0 ? 0 : (n < RENDER_LIGHTS ? n : RENDER_LIGHTS);
}

// The day light or an entry of the renderer's light table; anything else names no
// light and gets no node.
bool LightNumber(const QEL* q, int light) { return light == kSun || (light >= 0 && light < LightTableSize(q)); }

bool Active(const QEL* q, int light) {
  if (light == kSun) return q->activeDaylight != 0;
  return light >= 0 && q->activeLights && LightNumber(q, light) && q->Renderer->lights[light].shadow;
}

int Key(int light) { return light == kSun ? 0 : light + 1; }

// The lists as they are being built: each list's node of a light found at once,
// and whether a node has had its world objects gathered in this building.
class ListBuilder {
 public:
  explicit ListBuilder(QEL* q) : q_(q) {
    for (int k = 0; k < 3; ++k)
      for (QEL::wolight* n = q->shadowLightLists[k].head; n; n = n->next)
        if (LightNumber(q, n->light) && !nodes_[k][Key(n->light)]) nodes_[k][Key(n->light)] = n;
  }

  QEL::wolight* Find(int k, int light) const { return nodes_[k][Key(light)]; }

  QEL::wolight* Ensure(int k, int light) {
    QEL::wolight*& n = nodes_[k][Key(light)];
    if (n) return n;
    n = new QEL::wolight;
    n->light = light;
    QEL::wolightList& list = q_->shadowLightLists[k];
    n->previous = list.tail;
    if (list.tail) list.tail->next = n;
    else list.head = n;
    list.tail = n;
    ++list.count;
    return n;
  }

  bool InAnyList(int light) const { return nodes_[0][Key(light)] || nodes_[1][Key(light)] || nodes_[2][Key(light)]; }

  // World object i opens (or meets) the node of its light in slot k: i joins it,
  // then every world object without the frame mark that holds the light in one of
  // its slots, in index order. The objects gathered depend on the light alone, and
  // i is one of them, so a node gathered once in this building is complete.
  void Gather(int k, QEL::wolight* node, int i) {
    bool& done = gathered_[k][Key(node->light)];
    if (done) return;
    done = true;
    const unsigned stamp = NextStamp();
    for (CElement<int>* e = node->objects.First; e; e = e->next)
      if (e->data >= 0 && e->data < SCENE_OBJECTS) q_->shadowListMarks[e->data] = stamp;
    Join(node, i, stamp);
    const int light = node->light;
    for (int j = 0; j < Count(q_->nbWorld); ++j) {
      const CObject3D* o = q_->World[j];
      if (!o || o->Drawn) continue;
      const int* slots = ObjectLightSlots(o);
      if (slots[0] == light || slots[1] == light || slots[2] == light) Join(node, j, stamp);
    }
  }

 private:
  unsigned NextStamp() {
    if (++q_->shadowListStamp == 0) {
      memset(q_->shadowListMarks, 0, sizeof q_->shadowListMarks);
      q_->shadowListStamp = 1;
    }
    return q_->shadowListStamp;
  }
  void Join(QEL::wolight* node, int i, unsigned stamp) {
    if (q_->shadowListMarks[i] == stamp) return;
    q_->shadowListMarks[i] = stamp;
    node->objects.Add(i);
  }

  QEL* q_;
  QEL::wolight* nodes_[3][kLightKeys] = {};
  bool gathered_[3][kLightKeys] = {};
};

}  // namespace

void QEL::ShadowLightUseTable() {
  if (Renderer) {
    Renderer->SetParams(6, 0);
    Renderer->SetParams(21, 265);
  }
  memset(lightUseTable, 0, sizeof lightUseTable);
  for (int i = 0; i < Count(nbWorld); ++i) {
    CObject3D* o = World[i];
    if (!o) continue;
    o->PassMarks[0] = !dayLightOff && o->nPlanes <= 0 && o->Status == 2;
    o->PassMarks[1] = o->PassMarks[2] = 0;
  }
  for (int i = 0; i < Count(nbAdded); ++i) {
    CObject3D* o = Added[i];
    if (!o) continue;
    const CObject3D* parent = ParentOf(this, i);
    int lit = !dayLightOff && (parent ? parent->Status == 2 : Exterior(o));
    if (o->Env) {
      const int light = parent ? ObjectLightSlots(parent)[0] : InteriorLightSlots(o)[0];
      lit = !(o->Status2 & 2) && light < 0;
    }
    o->PassMarks[0] = lit;
    o->PassMarks[1] = o->PassMarks[2] = 0;
  }
}

void QEL::BuildShadowLightLists(bool ownSlotsAlone) {
  ListBuilder lists(this);
  const int worlds = Count(nbWorld), addeds = Count(nbAdded);
  for (int k = 0; k < 3; ++k) {
    bool found = false;
    for (int i = 0; i < worlds; ++i) {
      CObject3D* o = World[i];
      if (!o || WorldTrees[i]) continue;
      if (!(o->Status5 || o->Radius > 32) || o->Lights[0].Shadow != 1 || o->Drawn) continue;
      const int light = ObjectLightSlots(o)[k];
      if (!Active(this, light)) continue;
      found = true;
      lists.Gather(k, lists.Ensure(k, light), i);
    }
    for (int i = 0; i < addeds; ++i) {
      const CObject3D* o = Added[i];
      if (!o) continue;
      const bool parent = ParentOf(this, i);
      if (parent && !(o->Status5 || o->Radius > 32)) continue;
      const int light = (ownSlotsAlone && !parent ? InteriorLightSlots(o) : ObjectLightSlots(o))[k];
      if (!Active(this, light)) continue;
      found = true;
      lists.Ensure(k, light);
    }
    if (activeDaylight && !found) {
      bool treeDrawn = false;
      for (int i = 0; i < worlds && !treeDrawn; ++i) treeDrawn = World[i] && World[i]->Drawn == 1;
      if (treeDrawn) {
        lists.Ensure(0, kSun);
      } else if (exteriorLighting == 1) {
        lists.Ensure(0, kSun);
        break;
      }
    }
    if (worlds == 0) {
      bool exterior = false;
      for (int i = 0; i < addeds && !exterior; ++i) exterior = Added[i] && Exterior(Added[i]);
      if (activeDaylight && exterior) lists.Ensure(0, kSun);
      if (activeLights) {
        for (int i = 0; i < addeds; ++i) {
          const CObject3D* o = Added[i];
          if (!o) continue;
          const int light = InteriorLightSlots(o)[1];
          if (light >= 0 && LightNumber(this, light)) lists.Ensure(1, light);
        }
      }
    }
  }
  // Added objects and clones alone: the visible lights not met above.
  if (nbVisibleLights >= 1 && activeLights && worlds == 0 && nbClones >= 1) {
    const int visible = nbVisibleLights < 1024 ? nbVisibleLights : 1024;
    for (int v = 0; v < visible; ++v) {
      const int light = visibleLights[v];
      if (light < 0 || !LightNumber(this, light) || lists.InAnyList(light)) continue;
      lists.Ensure(shadowLightLists[0].count > 0 ? 1 : 0, light);
    }
  }
}

void QEL::FreeShadowLightList(int k) {
  if (k >= 0 && k < 3) shadowLightLists[k].Free();
}

bool QEL::ShadowLightNode(int s, wolight* node, int savedTarget, const CMatrix& savedView) {
  C3DAPIBASE* const r = Renderer;
  const int light = node->light;
  if (!r || !LightNumber(this, light)) return false;
  ShadowTurnStart(light);

  // Each rendering gets the entry view afresh: they take it by reference.
  if (light != kSun) {
    SetShadowMapFamily(SHADOWMAP_FOUR);
    bool drew = false;
    for (int f = 0; f < 4; ++f) {
      CMatrix view = savedView;
      CVector d = FourtyDirection(f);
      const int part = MainSingleShadowMappingFourty(f, s, view, node, light, d, savedTarget);
      drew = drew || part != 0;
    }
    BackToDrawingSurface(savedTarget);
    r->LoadViewMatrix(savedView);
    if (drew) {
      CMatrix view = savedView;
      CVector d = FourtyDirection(3);
      MainSingleShadowMappingStencil(s, view, node, light, d, savedTarget);
    }
    SetShadowMapFamily(SHADOWMAP_ONE);
    if (!drew) return false;
  } else {
    if (noExteriorObject) return false;
    SetShadowMapFamily(SHADOWMAP_ONE);
    CMatrix view = savedView;
    CVector d = DayLightVector;
    const int drawn = MainSingleShadowMapping(s, view, node, kSun, d, savedTarget);
    if (!drawn) return false;
  }

  r->SetParams(9, 21);
  r->SetParams(12, 29);
  r->SetParams(30, 0);
  r->SetParams(21, 265);
  r->SetParams(11, 0);
  lightUseTable[light == kSun ? 0 : 1 + light] = 1;

  const bool sun = light == kSun;
  globalActualLight = sun ? kSun : 1;
  preshaderLightValue = light;
  preshaderShadowing = 1;
  preshaderDetails = 0;
  preshaderType = sun ? 0 : 1;
  RunPassHook(sun ? PreShaderExterior : PreShaderLighting);

  r->SetParams(1, 1);
  r->SetParams(1, 17);
  LitPassShadowed(s, node, light);
  return true;
}

void QEL::ShadowLightStage(int shadowLevel, int savedTarget, const CMatrix& savedView, int variant) {
  C3DAPIBASE* const r = Renderer;
  if (!r || inverseCulling) return;
  // The direct passes' lit effects read the maps themselves: no stencil marks.
  const bool direct = DirectVariant(variant);
  shadowLevelHigh = r->lightCount >= 1 && shadowLevel >= 2 ? 1 : 0;
  if (!direct) r->ClearStencilBuffer();
  stencilClean = 1;
  const CVector entryMultiplier = VECTOR_MULTI;
  BuildShadowLightLists();
  // List 2 is built for the passes to come but drawn by the direct passes alone.
  for (int s = 0; s < (direct ? 3 : 2); ++s) {
    wolightList& list = shadowLightLists[s];
    for (wolight* n = list.head; n; n = n->next) {
      list.cursor = n;
      if (direct) DirectLightTurn(s, n, savedTarget, savedView, variant == LIT_SOFT);
      else ShadowLightNode(s, n, savedTarget, savedView);
    }
    VECTOR_MULTI = entryMultiplier;
    MultiShaders();
    FreeShadowLightList(s);
  }
  r->SetParams(9, 20);
}
