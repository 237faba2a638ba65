// The scene's shadow light lists beside the same lists kept with a hash set:
// BuildShadowLightLists over 2,000 world objects that share 8 shadow-casting
// lights (per-object stamps tell whether an object is in the node being filled)
// beside the same building, node for node and object for object, where each node
// keeps a std::unordered_set of its objects. Both sides gather a node's objects
// once per building, free their lists after each building, and are compared
// before timing.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <random>
#include <unordered_set>
#include <vector>

#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

const int kObjects = 2000;
const int kLights = 8;
const int kSun = -666;

QEL* Q = nullptr;
C3DAPI* Api = nullptr;

// ---- The peer: the same lists, membership in a hash set per node ----

struct PeerNode {
  CList<int> objects;
  std::unordered_set<int> members;
  int light = -1;
  bool gathered = false;
  PeerNode* next = nullptr;
};
struct PeerList {
  PeerNode* head = nullptr;
  PeerNode* tail = nullptr;
  int count = 0;
};
PeerList PeerLists[3];

void PeerFree() {
  for (PeerList& l : PeerLists) {
    while (l.head) {
      PeerNode* n = l.head->next;
      delete l.head;
      l.head = n;
    }
    l.tail = nullptr;
    l.count = 0;
  }
}

PeerNode* PeerFind(int k, int light) {
  for (PeerNode* n = PeerLists[k].head; n; n = n->next)
    if (n->light == light) return n;
  return nullptr;
}

PeerNode* PeerEnsure(int k, int light) {
  if (PeerNode* n = PeerFind(k, light)) return n;
  PeerNode* n = new PeerNode;
  n->light = light;
  PeerList& l = PeerLists[k];
  if (l.tail) l.tail->next = n;
  else l.head = n;
  l.tail = n;
  ++l.count;
  return n;
}

void PeerJoin(PeerNode* n, int i) {
  if (n->members.insert(i).second) n->objects.Add(i);
}

bool PeerActive(int light) {
  if (light == kSun) return Q->activeDaylight;
  return light >= 0 && light < Api->lightCount && Q->activeLights && Api->lights[light].shadow;
}

// The world-object rules and the day light of a slot left empty, for a scene of
// world objects alone (the added-object rules have nothing to walk there).
void PeerBuild() {
  for (int k = 0; k < 3; ++k) {
    bool found = false;
    for (int i = 0; i < Q->nbWorld; ++i) {
      const CObject3D* o = Q->World[i];
      if (!o || Q->WorldTrees[i]) continue;
      if (!(o->Status5 || o->Radius > 32) || o->Lights[0].Shadow != 1 || o->Drawn) continue;
      const int light = o->Properties[k];
      if (!PeerActive(light)) continue;
      found = true;
      PeerNode* n = PeerEnsure(k, light);
      if (n->gathered) continue;
      n->gathered = true;
      PeerJoin(n, i);
      for (int j = 0; j < Q->nbWorld; ++j) {
        const CObject3D* w = Q->World[j];
        if (!w || w->Drawn) continue;
        if (w->Properties[0] == light || w->Properties[1] == light || w->Properties[2] == light) PeerJoin(n, j);
      }
    }
    if (Q->activeDaylight && !found) {
      bool treeDrawn = false;
      for (int i = 0; i < Q->nbWorld && !treeDrawn; ++i) treeDrawn = Q->World[i]->Drawn == 1;
      if (treeDrawn) {
        PeerEnsure(0, kSun);
      } else if (Q->exteriorLighting == 1) {
        PeerEnsure(0, kSun);
        break;
      }
    }
  }
}

void OursFree() {
  for (int k = 0; k < 3; ++k) Q->FreeShadowLightList(k);
}

bool SameLists(long* entries) {
  *entries = 0;
  for (int k = 0; k < 3; ++k) {
    const QEL::wolight* a = Q->shadowLightLists[k].head;
    const PeerNode* b = PeerLists[k].head;
    for (; a && b; a = a->next, b = b->next) {
      if (a->light != b->light || a->objects.Length != b->objects.Length) return false;
      for (const CElement<int>*x = a->objects.First, *y = b->objects.First; x && y; x = x->next, y = y->next)
        if (x->data != y->data) return false;
      *entries += a->objects.Length;
    }
    if (a || b || Q->shadowLightLists[k].count != PeerLists[k].count) return false;
  }
  return true;
}

void BM_ShadowLightLists_Ours(benchmark::State& state) {
  for (auto _ : state) {
    Q->BuildShadowLightLists();
    benchmark::DoNotOptimize(Q->shadowLightLists[2].count);
    OursFree();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_ShadowLightLists_Peer(benchmark::State& state) {
  for (auto _ : state) {
    PeerBuild();
    benchmark::DoNotOptimize(PeerLists[2].count);
    PeerFree();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// ---- Inputs ----

// Objects lit by three of the 8 lights or the day light (some slots empty); most
// cast shadows and are in view; a few carry the frame mark.
void MakeInputs() {
  InstallRecordingOnce();
  Api = new C3DAPI;
  Q = new QEL;
  Q->Renderer = Api;
  for (int i = 0; i < kLights; ++i) {
    Api->SetLightPoint(i, CVector{(float)i * 10, 5, 0}, 1, 1, 1, 1, 50);
    Api->lights[i].shadow = 1;
  }
  Api->lightCount = kLights;
  Q->activeDaylight = Q->activeLights = 1;
  std::mt19937 rng(52);
  std::uniform_int_distribution<int> light(-2, kLights - 1), percent(0, 99);
  for (int i = 0; i < kObjects; ++i) {
    CObject3D* o = new CObject3D;
    for (int k = 0; k < 3; ++k) {
      const int l = light(rng);
      o->Properties[k] = l == -2 ? kSun : l;
    }
    o->Lights[0].Shadow = percent(rng) < 80;
    o->Status5 = percent(rng) < 70;
    o->Radius = (float)percent(rng) / 2;
    o->Drawn = percent(rng) < 3;
    Q->World[i] = o;
  }
  Q->nbWorld = kObjects;
}

void Setup() {
  MakeInputs();
  Q->BuildShadowLightLists();
  PeerBuild();
  long entries = 0;
  const bool same = SameLists(&entries);
  const int nodes = Q->shadowLightLists[0].count + Q->shadowLightLists[1].count + Q->shadowLightLists[2].count;
  OursFree();
  PeerFree();
  if (!same || nodes < 3 * kLights) {
    fprintf(stderr, "shadowlists_bench: the lists differ (%d nodes)\n", nodes);
    return;
  }
  fprintf(stderr, "shadowlists_bench: %d nodes holding %ld world objects in all\n", nodes, entries);
  benchmark::RegisterBenchmark("BM_ShadowLightLists_Ours", BM_ShadowLightLists_Ours)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ShadowLightLists_Peer", BM_ShadowLightLists_Peer)->Unit(benchmark::kMicrosecond);
  // Ours: stamps per object; peer: a std::unordered_set per node. Target 1.2x.
  AddPair("shadow light lists, 2000 world objects over 8 lights, vs std::unordered_set membership per node",
          "BM_ShadowLightLists_Ours", "BM_ShadowLightLists_Peer", 1.2);
}

BenchSetup setup(Setup);

}  // namespace
