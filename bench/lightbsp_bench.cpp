// The shadow pass on the seeded town: after QEL::Boxes fills the light slots,
// each of the 20 world objects with the most faces is cut by the BSPs of its
// world-light slots 0, 1 and 2 in turn (bits 1, 2 and 4): CBSPLight::BspApply
// for a point light, BspDirectionnalApply for the day light, each pass taking
// the previous one's mesh. Every point light's BSP is built by
// CalculeBSPLight(l, 1, 1) and the day light's by CalculeBSPDayLight, then
// indexed. The pass cuts, welds and merges the whole mesh once per tree whose
// shadow meets the mesh's box; the lights hold 1,100 to 1,950 trees each and
// the day light some 23,000, far more passes than a benchmark can wait for on
// the 51,200-face terrain, so each object's slot keeps only the first kPasses
// trees (in the light's order) whose shadow meets the object's box, by the
// pass's own test (the passes of a full run are printed beside them). No
// peer: the face counts before and after are printed and kept as counters.
// One thread.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "lightbsp_town.h"
#include "mesh/object/object3d.h"

namespace {

constexpr int kObjects = 20, kSlots = 3, kDayLightSlot = -666;
constexpr int kPasses = 40;

struct ApplyBench {
  // Per object and slot: the first kPasses trees of the slot light meeting the
  // object's box (shared), or null.
  std::vector<std::unique_ptr<CBSPLight>> parts;
  std::vector<int> objects;  // world indices, most faces first
  long facesBefore = 0, facesAfter = 0;
  bool ready = false;
};

// The full BSP of slot value l (a point light or the day light), or null.
CBSPLight* SlotBsp(QEL* q, int l) {
  if (l == kDayLightSlot) return q->BSPDayLight;
  return l >= 0 && l < lightscenes::kTownLights ? q->BSPLights[l] : nullptr;
}

CVector SlotVector(QEL* q, int l) { return l == kDayLightSlot ? q->DayLightVector : townbench::LightAt(q, l); }

// The k-th object cut by its three slot lights; the caller's mesh, or null
// when no slot holds a light with a BSP.
CObject3D* CutBySlots(QEL* q, ApplyBench& b, int k) {
  CObject3D* mesh = q->World[b.objects[k]];
  CObject3D* own = nullptr;
  for (int s = 0; s < kSlots; ++s) {
    const int l = mesh->Properties[s];
    CBSPLight* bsp = b.parts[(size_t)(kSlots * k + s)].get();
    if (!bsp) continue;
    CObject3D* from = own ? own : mesh;
    CVector v = SlotVector(q, l);
    CObject3D* next = l == kDayLightSlot ? bsp->BspDirectionnalApply(from, 1 << s, v) : bsp->BspApply(from, 1 << s, v);
    if (!next) continue;
    if (own) DeleteObject(own);
    own = next;
  }
  return own;
}

// The trees of source whose shadow meets o's world box (the pass's own test).
std::vector<CBSPLightNode*> Passing(CBSPLight* source, CObject3D* o, CVector v) {
  o->Calculate();
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Calc;
    const float c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
  }
  CObject3D* box = lightscenes::Box("box", 1, CVector{0, 0, 0},
                                    CVector{(hi[0] - lo[0]) / 2, (hi[1] - lo[1]) / 2, (hi[2] - lo[2]) / 2}, 1, false);
  const CVector centre{(hi[0] + lo[0]) / 2, (hi[1] + lo[1]) / 2, (hi[2] + lo[2]) / 2};
  for (int i = 0; i < box->nVertices; ++i) box->Vertices[i].Stok = box->Vertices[i].Stok + centre;
  std::vector<CBSPLightNode*> trees;
  for (CElement<CBSPLightNode*>* e = source->Roots.First; e; e = e->next)
    if (e->data && source->TestIfShadows(box, e->data, v)) trees.push_back(e->data);
  DeleteObject(box);
  return trees;
}

ApplyBench& Prepared() {
  static ApplyBench b;
  if (b.ready) return b;
  b.ready = true;
  QEL* q = townbench::TownScene().q;
  for (int l = 0; l < lightscenes::kTownLights; ++l) townbench::BuildLight(q, l);
  townbench::BuildDayLight(q);
  for (int w = 0; w < q->nbWorld; ++w)
    if (q->World[w]) b.objects.push_back(w);
  std::stable_sort(b.objects.begin(), b.objects.end(),
                   [q](int x, int y) { return q->World[x]->nFaces > q->World[y]->nFaces; });
  if (b.objects.size() > (size_t)kObjects) b.objects.resize(kObjects);
  printf("Shadow pass on the town's %d largest objects under their three slot lights, each slot's first %d"
         " passes:\n",
         (int)b.objects.size(), kPasses);
  for (size_t k = 0; k < b.objects.size(); ++k) {
    CObject3D* o = q->World[b.objects[k]];
    printf("  %-10s slots %4d %4d %4d, passes of a full run", o->Name, o->Properties[0], o->Properties[1],
           o->Properties[2]);
    for (int s = 0; s < kSlots; ++s) {
      const int l = o->Properties[s];
      CBSPLight* full = SlotBsp(q, l);
      std::unique_ptr<CBSPLight> part;
      if (full) {
        const std::vector<CBSPLightNode*> trees = Passing(full, o, SlotVector(q, l));
        part.reset(new CBSPLight);
        for (size_t t = 0; t < trees.size() && t < (size_t)kPasses; ++t) part->Roots.Add(trees[t]);
        part->SharedTrees = 1;
        printf(" %zu", trees.size());
      } else {
        printf(" -");
      }
      b.parts.push_back(std::move(part));
    }
    printf(": %6d faces before, ", o->nFaces);
    fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    CObject3D* r = CutBySlots(q, b, (int)k);
    const int after = r ? r->nFaces : o->nFaces;
    printf("%6d after (%.1f ms)\n", after, 1e3 * townbench::Seconds(start));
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
  QEL* q = townbench::TownScene().q;
  for (auto _ : st)
    for (size_t k = 0; k < b.objects.size(); ++k) {
      CObject3D* r = CutBySlots(q, b, (int)k);
      benchmark::DoNotOptimize(r);
      if (r) DeleteObject(r);
    }
  st.counters["faces_before"] = (double)b.facesBefore;
  st.counters["faces_after"] = (double)b.facesAfter;
}

BENCHMARK(BM_TownShadowPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
