// Report-only figures of two mesh operations without a peer: the removal of
// the faces that no view from above sees, on a 100k-face terrain, and the
// junction strip between two 500-point rings at the ends of two 200k-face
// tubes. Each run works on a fresh copy made outside the timing.
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "junction_tubes.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/junction/loops.h"
#include "modelling/raster/hidden.h"
#include "pairs.h"

namespace {

// 224 x 224 quads (100,352 faces) of rolling heights over x and z.
CObject3D* Terrain() {
  static CObject3D* o = [] {
    std::vector<CVector> p;
    std::vector<Tri> t;
    GridMesh(224, p, t, 0.05f);
    for (CVector& v : p) v.y = 0.4f * sinf(v.x * 1.3f) * cosf(v.z * 0.9f) + 0.15f * sinf(v.x * 5.1f + v.z * 3.7f);
    CObject3D* s = new CObject3D;
    Build(*s, p, t);
    s->CalculateNormals(-1);
    return s;
  }();
  return o;
}

// Tubes of 500 points a ring and 200 rows (200,000 faces each), end to end
// with a gap, their facing rings selected.
struct Tubes {
  CObject3D a, b;
  Tubes() {
    junction_tubes::Tube(a, 500, 1.0f, {0, 0, 0}, -10.0f, 0.0f, 200);
    junction_tubes::TagRing(a, 0.0f);
    junction_tubes::Tube(b, 500, 1.0f, {0, 0, 0}, 0.5f, 10.5f, 200);
    junction_tubes::TagRing(b, 0.5f);
  }
};

void Register() {
  benchmark::RegisterBenchmark("optimize_vertical_upper/100k", [](benchmark::State& s) {
    int kept = 0;
    for (auto _ : s) {
      s.PauseTiming();
      CObject3D* copy = Terrain()->Duplicate2();
      s.ResumeTiming();
      OptimizeVerticalUpper(copy, 1.0f);
      s.PauseTiming();
      kept = copy->nFaces;
      DeleteObject(copy);
      s.ResumeTiming();
    }
    s.counters["faces"] = Terrain()->nFaces;
    s.counters["kept"] = kept;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("junction_do/500_point_rings", [](benchmark::State& s) {
    static Tubes* tubes = new Tubes;
    int faces = 0;
    for (auto _ : s) {
      s.PauseTiming();
      CObject3D* a = tubes->a.Duplicate2();
      CObject3D* b = tubes->b.Duplicate2();
      Junction junction;
      s.ResumeTiming();
      CObject3D* strip = junction.Do(a, b);
      s.PauseTiming();
      faces = strip ? strip->nFaces : -1;
      if (strip) DeleteObject(strip);
      DeleteObject(a);
      DeleteObject(b);
      s.ResumeTiming();
    }
    s.counters["tube_faces"] = tubes->a.nFaces;
    s.counters["strip_faces"] = faces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
}
const BenchSetup setup(Register);

}  // namespace
