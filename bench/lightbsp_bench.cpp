// The shadow pass on the seeded town: after QEL::Boxes fills the light slots,
// each of the 20 world objects with the most faces is cut by the BSPs of its
// world-light slots 0, 1 and 2 in turn (bits 1, 2 and 4): CBSPLight::BspApply
// for a point light, BspDirectionnalApply for the day light, each pass taking
// the previous one's mesh. Every point light's BSP is built by
// CalculeBSPLight(l, 1, 1) and the day light's by CalculeBSPDayLight, then
// indexed. No peer: the face counts before and after are printed and kept as
// counters. One thread.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "lightbsp_town.h"
#include "mesh/object/object3d.h"

namespace {

constexpr int kObjects = 20, kSlots = 3, kDayLightSlot = -666;

struct ApplyBench {
  std::vector<int> objects;  // world indices, most faces first
  long facesBefore = 0, facesAfter = 0;
  bool ready = false;
};

// Object w cut by its three slot lights; the caller's mesh, or null when no
// slot holds a light with a BSP.
CObject3D* CutBySlots(QEL* q, int w) {
  CObject3D* mesh = q->World[w];
  CObject3D* own = nullptr;
  for (int s = 0; s < kSlots; ++s) {
    const int l = mesh->Properties[s];
    CObject3D* next = nullptr;
    CObject3D* from = own ? own : mesh;
    if (l == kDayLightSlot && q->BSPDayLight) {
      CVector d = q->DayLightVector;
      next = q->BSPDayLight->BspDirectionnalApply(from, 1 << s, d);
    } else if (l >= 0 && l < lightscenes::kTownLights && q->BSPLights[l]) {
      CVector at = lighttown::LightAt(q, l);
      next = q->BSPLights[l]->BspApply(from, 1 << s, at);
    } else {
      continue;
    }
    if (!next) continue;
    if (own) DeleteObject(own);
    own = next;
  }
  return own;
}

ApplyBench& Prepared() {
  static ApplyBench b;
  if (b.ready) return b;
  b.ready = true;
  QEL* q = lighttown::TownScene().q;
  for (int l = 0; l < lightscenes::kTownLights; ++l) lighttown::BuildLight(q, l);
  lighttown::BuildDayLight(q);
  for (int w = 0; w < q->nbWorld; ++w)
    if (q->World[w]) b.objects.push_back(w);
  std::stable_sort(b.objects.begin(), b.objects.end(),
                   [q](int x, int y) { return q->World[x]->nFaces > q->World[y]->nFaces; });
  if (b.objects.size() > (size_t)kObjects) b.objects.resize(kObjects);
  printf("Shadow pass on the town's %d largest objects under their three slot lights:\n", (int)b.objects.size());
  for (int w : b.objects) {
    CObject3D* o = q->World[w];
    printf("  %-10s slots %4d %4d %4d: %6d faces before, ", o->Name, o->Properties[0], o->Properties[1],
           o->Properties[2], o->nFaces);
    fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    CObject3D* r = CutBySlots(q, w);
    const int after = r ? r->nFaces : o->nFaces;
    printf("%6d after (%.1f ms)\n", after, 1e3 * lighttown::Seconds(start));
    fflush(stdout);
    b.facesBefore += o->nFaces;
    b.facesAfter += after;
    if (r) DeleteObject(r);
  }
  printf("  total: %ld faces before, %ld after\n", b.facesBefore, b.facesAfter);
  fflush(stdout);
  return b;
}

void BM_TownShadowPass(benchmark::State& st) {
  ApplyBench& b = Prepared();
  QEL* q = lighttown::TownScene().q;
  for (auto _ : st)
    for (int w : b.objects) {
      CObject3D* r = CutBySlots(q, w);
      benchmark::DoNotOptimize(r);
      if (r) DeleteObject(r);
    }
  st.counters["faces_before"] = (double)b.facesBefore;
  st.counters["faces_after"] = (double)b.facesAfter;
}

BENCHMARK(BM_TownShadowPass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
