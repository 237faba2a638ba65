// Radius-completion vertex selection (plain search) of a thin two-sheet
// box of about 1M vertices, with all workers, beside the same search with
// each vertex's neighbours found by nanoflann's k-d tree radius query under
// the same index window and cell rules (tree built in the timing, the same
// workers). Both selections are compared before timing.
#include <benchmark/benchmark.h>
#include <math.h>
#include <unistd.h>

#include <nanoflann.hpp>
#include <string>
#include <thread>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/select/radius.h"
#include "pairs.h"

namespace {

enum { kSide = 707 };
const float kGap = 0.01f, kRadius = 0.012f;

// Two sheets of kSide x kSide vertices over [-1, 1] in x and z, kGap apart
// (normals facing away), with their faces; a slight roll keeps them uneven.
CObject3D* Sheets() {
  const int n = kSide - 1, per = kSide * kSide;
  CObject3D* o = new CObject3D;
  o->Init(2 * per, 4 * n * n);
  int f = 0;
  for (int s = 0; s < 2; ++s) {
    for (int z = 0; z < kSide; ++z)
      for (int x = 0; x < kSide; ++x) {
        CVertex& v = o->Vertices[s * per + z * kSide + x];
        const float px = -1 + 2.0f * x / n, pz = -1 + 2.0f * z / n;
        v.Stok = CVector{px, 0.5f + 0.02f * sinf(px * 3) * cosf(pz * 2) + (s ? kGap : 0), pz};
        v.Norm = CVector{0, s ? 1.0f : -1.0f, 0};
      }
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x) {
        const int a = s * per + z * kSide + x, b = a + 1, c = a + kSide + 1, d = a + kSide;
        o->Faces[f++].Init(a, c, b);
        o->Faces[f++].Init(a, d, c);
      }
  }
  o->SetFaces();
  return o;
}

CObject3D* Source() {
  static CObject3D* sheets = Sheets();
  return sheets;
}

struct Cloud {
  const CVertex* V;
  size_t n;
  size_t kdtree_get_point_count() const { return n; }
  float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? V[i].Stok.x : dim == 1 ? V[i].Stok.y : V[i].Stok.z; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};
typedef nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3, unsigned> Tree;

// The search's rules applied to the tree's candidates of vertex i.
struct Rules {
  const CVertex* V;
  const int* codes;
  int i, lo, hi;
  float r2;
  bool fullSearch, opposite = false, perpendicular = false;
  bool full() const { return true; }
  float worstDist() const { return r2; }
  bool addPoint(float d2, unsigned j) {
    if ((int)j < lo || (int)j >= hi || (int)j == i || codes[j] != codes[i] || !(d2 < r2)) return true;
    const CVector &m = V[i].Norm, &q = V[j].Norm;
    const float dot = m.x * q.x + m.y * q.y + m.z * q.z;
    if (dot < -0.9f) opposite = true;
    if (!fullSearch) return !opposite;
    if (fabsf(dot) < 0.1f) perpendicular = true;
    return !(opposite && perpendicular);
  }
};

int Processors() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
}

// The same steps as SelectVerticesFromRadiusCLoseAndCompletion with the
// window scan replaced by tree queries.
void TreeSelect(CObject3D* o, float radius, bool full) {
  o->Radius = o->CalculateRadius();
  const long long fullest = o->ReorderY();
  const int nv = o->nVertices;
  const int row = 2 * fullest > nv ? nv : (int)(2 * fullest);
  o->Modified = 1;
  CVertex* V = o->Vertices;
  float m = 0;
  for (int i = 0; i < nv; ++i) {
    const float d = V[i].Stok.Norme2();
    if (d > m && isfinite(d)) m = d;
  }
  const float s = m > 0 ? 4.0f / sqrtf(m) : 0.0f;
  std::vector<int> codes(nv);
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    V[i].tag = codes[i] = (int)(p.x * s + 4) + 8 * (int)(p.y * s + 4) + 64 * (int)(p.z * s + 4);
  }
  Cloud cloud{V, (size_t)nv};
  Tree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  tree.buildIndex();
  const float r2 = radius * radius;
  int workers = Processors();
  if (workers > SVC_MAX_THREADS) workers = SVC_MAX_THREADS;
  const int h = nv / workers;
  auto job = [&](int first, int end) {
    for (int i = first; i < end; ++i) {
      Rules r{V, codes.data(), i, i - row < 0 ? 0 : i - row, nv - i < row ? nv : i + row, r2, full};
      const float q[3] = {V[i].Stok.x, V[i].Stok.y, V[i].Stok.z};
      tree.findNeighbors(r, q, nanoflann::SearchParams());
      V[i].tag2 = r.opposite;
      V[i].flags = r.perpendicular;
    }
  };
  std::vector<std::thread> threads;
  for (int k = 0; k < workers; ++k) threads.emplace_back(job, k * h, k == workers - 1 ? nv : (k + 1) * h);
  for (std::thread& t : threads) t.join();
  if (full)
    for (int i = 0; i < nv; ++i)
      if (!V[i].flags) V[i].tag2 = 0;
}

void Ours(CObject3D* o, bool full) {
  SVCCalcFull = full ? 1 : 0;
  SelectVerticesFromRadiusCLoseAndCompletion(o, kRadius);
  SVCCalcFull = 0;
}

void Register() {
  for (bool full : {false}) {
    const std::string mode = full ? "full" : "plain";
    const std::string ours = "radius_select_" + mode + "/1M", peer = "radius_select_" + mode + "_nanoflann/1M";
    benchmark::RegisterBenchmark(ours.c_str(), [full](benchmark::State& s) {
      CObject3D* a = Source()->Duplicate2();
      CObject3D* b = Source()->Duplicate2();
      Ours(a, full);
      TreeSelect(b, kRadius, full);
      bool same = a->nVertices == b->nVertices;
      int selected = 0;
      for (int i = 0; same && i < a->nVertices; ++i) {
        same = a->Vertices[i].tag2 == b->Vertices[i].tag2;
        selected += a->Vertices[i].tag2;
      }
      DeleteObject(a);
      DeleteObject(b);
      if (!same || selected == 0) {
        s.SkipWithError("the selections differ");
        return;
      }
      for (auto _ : s) {
        s.PauseTiming();
        CObject3D* o = Source()->Duplicate2();
        s.ResumeTiming();
        Ours(o, full);
        s.PauseTiming();
        DeleteObject(o);
        s.ResumeTiming();
      }
      s.counters["vertices"] = Source()->nVertices;
      s.counters["selected"] = selected;
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(peer.c_str(), [full](benchmark::State& s) {
      for (auto _ : s) {
        s.PauseTiming();
        CObject3D* o = Source()->Duplicate2();
        s.ResumeTiming();
        TreeSelect(o, kRadius, full);
        s.PauseTiming();
        DeleteObject(o);
        s.ResumeTiming();
      }
      s.counters["vertices"] = Source()->nVertices;
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    AddPair("SelectVerticesFromRadiusCLoseAndCompletion (" + mode + ") of 1M vertices vs nanoflann radius queries",
            ours + "/real_time", peer + "/real_time", 1.5);
  }
}
const BenchSetup setup(Register);

}  // namespace
