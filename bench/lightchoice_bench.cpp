// The scene's light choice beside plain code over the same inputs:
// - CalcVisibleLights of 1024 point lights (the sphere view test of each light,
//   then the visible ones nearest first) beside the same view test and
//   std::stable_sort of the same entries by distance;
// - LightSort of 8192 objects against the frame's visible lights (each object's
//   own first light kept, the two nearest visible lights in range added) beside
//   one scan per object that keeps the three nearest lights in range.
// Both sides run on one thread and write their results to arrays made beforehand;
// the results are compared before timing.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

const int kLights = 1024;
const int kObjects = 8192;
const int kKinds = 64;  // objects with distinct own lights; positions are all distinct

QEL* Q = nullptr;
C3DAPI* Api = nullptr;
std::vector<CObject3D*> Kinds;
struct Item {
  CObject3D* o;
  CVector p;
};
std::vector<Item> Items;

float Distance2(const CVector& a, float x, float y, float z) {
  const float dx = a.x - x, dy = a.y - y, dz = a.z - z;
  return dx * dx + dy * dy + dz * dz;
}

// ---- Visible lights ----

struct Entry {
  float distance;
  int light;
  CVector4 record;
};

// The peer's list: as the scene's, in arrays of its own.
int PeerCount = 0;
int PeerLights[RENDER_LIGHTS];
CVector4 PeerRecords[RENDER_LIGHTS];
std::vector<Entry> PeerEntries;  // reserved once, as a caller keeps it

void PeerVisibleLights() {
  PeerEntries.clear();
  const int count = std::min(Q->nbLights, (int)RENDER_LIGHTS);
  for (int i = 0; i < count; ++i) {
    const CLight3D& light = Api->lights[i];
    const CVector p{light.pos[0], light.pos[1], light.pos[2]};
    if (!Q->Occlusion(p, 1.1f * light.range)) continue;
    PeerEntries.push_back(Entry{Distance2(Q->Camera, p.x, p.y, p.z), i,
                                CVector4{p.x, p.y, p.z, (float)(1.2 * light.range * light.range)}});
  }
  std::stable_sort(PeerEntries.begin(), PeerEntries.end(),
                   [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
  PeerCount = (int)PeerEntries.size();
  for (int n = 0; n < PeerCount; ++n) PeerLights[n] = PeerEntries[(size_t)n].light, PeerRecords[n] = PeerEntries[(size_t)n].record;
}

bool SameVisibleLights() {
  if (Q->nbVisibleLights != PeerCount) return false;
  for (int n = 0; n < PeerCount; ++n) {
    if (Q->visibleLights[n] != PeerLights[n]) return false;
    if (memcmp(&Q->visibleLightRecords[n], &PeerRecords[n], sizeof(CVector4)) != 0) return false;
  }
  return true;
}

void BM_CalcVisibleLights_Ours(benchmark::State& state) {
  for (auto _ : state) {
    Q->CalcVisibleLights();
    benchmark::DoNotOptimize(Q->nbVisibleLights);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLights);
}

void BM_CalcVisibleLights_Peer(benchmark::State& state) {
  for (auto _ : state) {
    PeerVisibleLights();
    benchmark::DoNotOptimize(PeerCount);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLights);
}

// ---- Three lights per object ----

struct Choice {
  int first, second, third;
  bool operator==(const Choice& o) const { return first == o.first && second == o.second && third == o.third; }
};
std::vector<Choice> OurChoices, PeerChoices;

void OurSort() {
  for (size_t i = 0; i < Items.size(); ++i) {
    Choice& c = OurChoices[i];
    Q->LightSort(Items[i].o, Items[i].p, -1, &c.first, &c.second, &c.third, Q);
  }
}

// One scan: the three nearest visible lights in range, nearest first (the earlier
// entry first on equal distances); the slots left at -1 take the nearest of them
// that the object does not hold already.
Choice PeerChoose(const CObject3D* o, const CVector& p) {
  Choice c{o->Properties[0], o->Properties[1], o->Properties[2]};
  if (c.second != -1 && c.third != -1) return c;
  int best[3] = {-1, -1, -1};
  float near[3] = {0, 0, 0};
  int found = 0;
  const int n = Q->nbVisibleLights;
  for (int e = 0; e < n; ++e) {
    const CVector4& r = Q->visibleLightRecords[e];
    const float d = Distance2(p, r.x, r.y, r.z);
    if (!(d < r.w && d < 1e7f)) continue;
    if (found == 3 && !(d < near[2])) continue;
    int k = found < 3 ? found++ : 2;
    for (; k > 0 && d < near[k - 1]; --k) best[k] = best[k - 1], near[k] = near[k - 1];
    best[k] = Q->visibleLights[e], near[k] = d;
  }
  auto take = [&](int a, int b) {
    for (int k = 0; k < found; ++k)
      if (best[k] != a && best[k] != b) return best[k];
    return -1;
  };
  if (c.second == -1) c.second = take(c.first, c.third);
  if (c.second != -1 && c.third == -1) c.third = take(c.first, c.second);
  return c;
}

void PeerSort() {
  for (size_t i = 0; i < Items.size(); ++i) PeerChoices[i] = PeerChoose(Items[i].o, Items[i].p);
}

void BM_LightSort_Ours(benchmark::State& state) {
  for (auto _ : state) {
    OurSort();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_LightSort_Peer(benchmark::State& state) {
  for (auto _ : state) {
    PeerSort();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// ---- Inputs ----

// The eye at the origin looking along +z through a unit perspective; lights and
// objects in a box around and ahead of it, some behind and beyond the far plane.
void MakeInputs() {
  InstallRecordingOnce();
  Api = new C3DAPI;
  Q = new QEL;
  Q->Renderer = Api;
  Q->Clipping = 1;
  Q->ZFar = 400;
  Q->Camera = CVector{0, 0, 0};
  Q->Target = CVector{0, 0, 1};
  CMatrix view;
  view.Id();
  Api->LoadViewMatrix(view);
  CMatrix proj;
  memset(proj.m, 0, sizeof proj.m);
  proj.m[0] = 1, proj.m[5] = 1, proj.m[10] = 1, proj.m[11] = 1;
  Api->LoadProjMatrix(proj);
  Api->focal = 1;

  std::mt19937 rng(51);
  std::uniform_real_distribution<float> across(-200, 200), depth(-100, 500), range(10, 60);
  for (int i = 0; i < kLights; ++i) {
    const CVector p{across(rng), across(rng), depth(rng)};
    Api->SetLightPoint(i, p, 1, 1, 1, 1, range(rng));
  }
  // A few lights at equal distances from the eye, to show the order on ties.
  for (int i = 0; i < 8; ++i) Api->SetLightPoint(100 + i, CVector{(i & 1) ? 30.0f : -30.0f, 0, 40}, 1, 1, 1, 1, 20);
  Api->lightCount = kLights;
  Q->nbLights = kLights;

  std::uniform_int_distribution<int> light(0, kLights - 1);
  for (int k = 0; k < kKinds; ++k) {
    CObject3D* o = new CObject3D;
    o->Properties[0] = k % 2 ? light(rng) : -1;  // half hold an own first light
    o->Properties[1] = k % 8 == 3 ? light(rng) : -1;
    o->Properties[2] = -1;
    Kinds.push_back(o);
  }
  std::uniform_real_distribution<float> itemDepth(0, 400);
  for (int i = 0; i < kObjects; ++i) Items.push_back(Item{Kinds[(size_t)i % kKinds], CVector{across(rng), across(rng), itemDepth(rng)}});
  OurChoices.assign(Items.size(), Choice{0, 0, 0});
  PeerChoices.assign(Items.size(), Choice{1, 1, 1});
  PeerEntries.reserve(RENDER_LIGHTS);
}

void Setup() {
  MakeInputs();
  Q->CalcVisibleLights();
  PeerVisibleLights();
  if (!SameVisibleLights() || PeerCount < kLights / 4 || PeerCount == kLights) {
    fprintf(stderr, "lightchoice_bench: the visible lights differ (%d and %d of %d)\n", Q->nbVisibleLights, PeerCount,
            kLights);
    return;
  }
  benchmark::RegisterBenchmark("BM_CalcVisibleLights_Ours", BM_CalcVisibleLights_Ours)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_CalcVisibleLights_Peer", BM_CalcVisibleLights_Peer)->Unit(benchmark::kMicrosecond);
  // Ours: CalcVisibleLights; peer: the same view test and std::stable_sort. Target 1.5x.
  AddPair("CalcVisibleLights, 1024 lights, vs the view test and std::stable_sort by distance",
          "BM_CalcVisibleLights_Ours", "BM_CalcVisibleLights_Peer", 1.5);

  OurSort();
  PeerSort();
  long chosen = 0;
  for (const Choice& c : OurChoices) chosen += (c.second >= 0) + (c.third >= 0);
  if (OurChoices != PeerChoices || chosen < kObjects / 2) {
    long differ = 0;
    for (size_t i = 0; i < Items.size(); ++i) differ += !(OurChoices[i] == PeerChoices[i]);
    fprintf(stderr, "lightchoice_bench: the light choices differ for %ld objects (%ld chosen)\n", differ, chosen);
    return;
  }
  fprintf(stderr, "lightchoice_bench: %d of %d lights visible; %ld lights chosen for %d objects\n", PeerCount, kLights,
          chosen, kObjects);
  benchmark::RegisterBenchmark("BM_LightSort_Ours", BM_LightSort_Ours)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_LightSort_Peer", BM_LightSort_Peer)->Unit(benchmark::kMicrosecond);
  // Ours: LightSort per object; peer: one nearest-three scan per object. Target 1.5x.
  AddPair("LightSort, 8192 objects over the frame's visible lights, vs one nearest-three scan each",
          "BM_LightSort_Ours", "BM_LightSort_Peer", 1.5);
}

BenchSetup setup(Setup);

}  // namespace
