// The add and the sub command on the scene (the two workers, each result
// through PostBool, the placement; no undo record) on two exterior noisy
// spheres of about 100k triangles a side, beside CGAL's corefinement union and
// intersection (Epick) of the same meshes. Both sides' volumes are compared
// before timing. The process's allocator settings are boolean_bench.cpp's;
// for the default allocator's figures the process runs with mallopt ignored
// (LD_PRELOAD of a mallopt that does nothing).
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <benchmark/benchmark.h>
#include <math.h>

#include <array>
#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "cgal_soup.h"
#include "closed_soup.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/booleans.h"
#include "pairs.h"
#include "scene/qel.h"

namespace {


enum { kSegments = 224 };

struct Input {
  CObject3D a, b;
  Mesh ma, mb;
  Input() {
    BooleanPair(0, kSegments, &a, &b);
    a.Status = b.Status = 1;  // exterior: their faces look out
    ma = ToCgal(&a);
    mb = ToCgal(&b);
  }
};

Input& In() {
  static Input in;
  return in;
}

// The operands in world slots 0 and 1, A current.
void Stage(Input& in) {
  Scene.World[0] = in.a.Duplicate2();
  Scene.World[1] = in.b.Duplicate2();
  Scene.nbWorld = 2;
  Scene.Focus = 0;
  Scene.FocusOld = 1;
}

// The objects the command left, as one soup; the table emptied.
ClosedSoup Clear() {
  ClosedSoup s;
  for (int i = 0; i < Scene.nbWorld; ++i) {
    s.Add(Scene.World[i]);
    DeleteObject(Scene.World[i]);
    Scene.World[i] = nullptr;
  }
  Scene.nbWorld = 0;
  return s;
}

bool CgalRun(Input& in, bool sub, Mesh* out) {
  Mesh x = in.ma, y = in.mb;
  return sub ? PMP::corefine_and_compute_intersection(x, y, *out) : PMP::corefine_and_compute_union(x, y, *out);
}

void BM_BooleanCommand(benchmark::State& state) {
  const bool sub = state.range(0) == 1;
  Input& in = In();
  Mesh peer;
  CgalRun(in, sub, &peer);
  const double want = fabs(CGAL::to_double(PMP::volume(peer)));
  Stage(in);
  BooleanAddSub(&Scene, sub, nullptr);
  const ClosedSoup first = Clear();
  const double got = first.Volume();
  const int open = OpenSoupEdges(first, SMALLF);
  if (fabs(got - want) > 1e-4 * want) {
    state.SkipWithError(("volume " + std::to_string(got) + " instead of CGAL's " + std::to_string(want)).c_str());
    return;
  }
  long faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Stage(in);
    state.ResumeTiming();
    BooleanAddSub(&Scene, sub, nullptr);
    state.PauseTiming();
    faces = Clear().Faces();
    state.ResumeTiming();
  }
  state.counters["triangles_a"] = in.a.nFaces;
  state.counters["triangles_b"] = in.b.nFaces;
  state.counters["faces"] = double(faces);
  state.counters["open_edges"] = open;  // welded by position, as the boolean tables count them
}
BENCHMARK(BM_BooleanCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CgalCorefinementCommand(benchmark::State& state) {
  const bool sub = state.range(0) == 1;
  Input& in = In();
  for (auto _ : state) {
    Mesh out;
    benchmark::DoNotOptimize(CgalRun(in, sub, &out));
  }
}
BENCHMARK(BM_CgalCorefinementCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void Setup() {
  AddPair("Add command B1 100k vs CGAL corefine_and_compute_union", "BM_BooleanCommand/0/real_time",
          "BM_CgalCorefinementCommand/0/real_time", 1.0);
  AddPair("Sub command B1 100k vs CGAL corefine_and_compute_intersection", "BM_BooleanCommand/1/real_time",
          "BM_CgalCorefinementCommand/1/real_time", 1.0);
}
const BenchSetup setup(Setup);

}  // namespace
