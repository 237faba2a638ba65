// The rebuild by texture number that RemodelizeTex runs (RegroupByTexture) on
// a 708 x 706 grid of 999,696 faces whose 8 x 8 blocks carry 64 textures,
// beside a plain grouping by std::sort of (texture, face) pairs that writes the
// same arrays: each group's vertices in source order, the faces re-indexed,
// the normals made afresh. Both start from a copy made outside the timing; the
// results are compared before timing.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "mesh/builder/partfields.h"
#include "mesh/object/object3d.h"
#include "modelling/groups/regroup.h"
#include "pairs.h"

namespace {

enum { NX = 708, NZ = 706, BLOCKS = 8 };

CObject3D* Grid() {
  CObject3D* o = new CObject3D;
  o->Init((NX + 1) * (NZ + 1), 2 * NX * NZ);
  for (int z = 0; z <= NZ; ++z)
    for (int x = 0; x <= NX; ++x) {
      CVertex& v = o->Vertices[z * (NX + 1) + x];
      v.Stok.Init((float)x, 2.0f * sinf(0.05f * x) * cosf(0.03f * z), (float)z);
      v.Map.Init((float)x / NX, (float)z / NZ);
    }
  int f = 0;
  for (int z = 0; z < NZ; ++z)
    for (int x = 0; x < NX; ++x) {
      const int a = z * (NX + 1) + x, b = a + 1, c = a + NX + 1, d = c + 1;
      // The 64 blocks take their textures in a scrambled order.
      const int block = (z * BLOCKS / NZ) * BLOCKS + x * BLOCKS / NX;
      const short t = (short)((block * 37 + 11) % 64);
      o->Faces[f].Init(a, c, b);
      o->Faces[f++].nT = t;
      o->Faces[f].Init(b, c, d);
      o->Faces[f++].nT = t;
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

CObject3D* Source() {
  static CObject3D* o = Grid();
  return o;
}

// The peer: faces sorted by (group, index), then per group the vertices it
// uses (marked, sorted) copied in order and the faces re-indexed.
void SortGrouping(CObject3D* o) {
  const int nf = o->nFaces, nv = o->nVertices;
  std::vector<std::pair<int, int>> order((size_t)nf);
  for (int i = 0; i < nf; ++i) {
    const int t = o->Faces[i].nT;
    order[i] = {t >= 0 && t < 4096 ? t : 4096, i};
  }
  std::sort(order.begin(), order.end());
  std::vector<int> mark((size_t)nv, -1), slot((size_t)nv), used, source;
  std::vector<std::pair<size_t, size_t>> runs;  // face range and vertex start of each group
  std::vector<size_t> vstart;
  for (size_t p = 0; p < order.size();) {
    size_t q = p;
    while (q < order.size() && order[q].first == order[p].first) ++q;
    used.clear();
    for (size_t k = p; k < q; ++k) {
      const CFace& f = o->Faces[order[k].second];
      for (const int v : {f.v0, f.v1, f.v2})
        if (mark[v] != order[p].first) mark[v] = order[p].first, used.push_back(v);
    }
    std::sort(used.begin(), used.end());
    runs.push_back({p, q});
    vstart.push_back(source.size());
    source.insert(source.end(), used.begin(), used.end());
    p = q;
  }
  CVertex* V = new CVertex[source.size()]();
  CFace* F = new CFace[nf]();
  int at = 0;
  for (size_t g = 0; g < runs.size(); ++g) {
    const size_t end = g + 1 < runs.size() ? vstart[g + 1] : source.size();
    for (size_t j = vstart[g]; j < end; ++j) {
      slot[source[j]] = (int)j;
      PartVertexFields(V[j], o->Vertices[source[j]], true);
    }
    for (size_t k = runs[g].first; k < runs[g].second; ++k) {
      const CFace& f = o->Faces[order[k].second];
      CFace& d = F[at++];
      d.v0 = slot[f.v0], d.v1 = slot[f.v1], d.v2 = slot[f.v2];
      PartFaceFields(d, f, true);
      d.tag = 1;
    }
  }
  ReplaceArrays(o, V, (int)source.size(), F, nf);
  o->SetFaces();
  if (runs.size() > 1) o->CalculateNormals(-1);
  o->Modified = 1;
}

bool Same(const CObject3D* a, const CObject3D* b) {
  if (a->nVertices != b->nVertices || a->nFaces != b->nFaces) return false;
  for (int i = 0; i < a->nFaces; ++i) {
    const CFace &f = a->Faces[i], &g = b->Faces[i];
    if (f.v0 != g.v0 || f.v1 != g.v1 || f.v2 != g.v2 || f.nT != g.nT || memcmp(&f.Norm, &g.Norm, sizeof f.Norm))
      return false;
  }
  for (int i = 0; i < a->nVertices; ++i)
    if (memcmp(&a->Vertices[i].Stok, &b->Vertices[i].Stok, sizeof(CVector)) ||
        memcmp(&a->Vertices[i].Norm, &b->Vertices[i].Norm, sizeof(CVector)))
      return false;
  return true;
}

template <class Run>
void Time(benchmark::State& s, Run run) {
  for (auto _ : s) {
    s.PauseTiming();
    CObject3D* o = Source()->Duplicate2();
    s.ResumeTiming();
    run(o);
    s.PauseTiming();
    DeleteObject(o);
    s.ResumeTiming();
  }
  s.counters["faces"] = Source()->nFaces;
}

void Register() {
  benchmark::RegisterBenchmark("remodelize_tex/1M", [](benchmark::State& s) {
    CObject3D* a = Source()->Duplicate2();
    CObject3D* b = Source()->Duplicate2();
    RegroupByTexture(a);
    SortGrouping(b);
    const bool same = Same(a, b);
    const int vertices = a->nVertices;
    DeleteObject(a);
    DeleteObject(b);
    if (!same) {
      s.SkipWithError("the two groupings differ");
      return;
    }
    Time(s, RegroupByTexture);
    s.counters["vertices"] = vertices;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("sort_grouping/1M", [](benchmark::State& s) {
    Time(s, SortGrouping);
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("RemodelizeTex 1M faces over 64 textures vs a std::sort grouping writing the same arrays",
          "remodelize_tex/1M/real_time", "sort_grouping/1M/real_time", 1.5);
}
const BenchSetup setup(Register);

}  // namespace
