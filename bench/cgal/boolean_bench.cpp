// The boolean compositions (union, intersection, difference: two workers, each
// part through OptimizeBooleanPart) beside CGAL's corefinement (Epick) on two
// noisy spheres of 2k, 20k and 100k triangles a side (argument: sphere
// segments), on the box with 64 cylinders and the finely curved torus through
// a sphere at 100k, and the booleans' steps as written at 2k.
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <benchmark/benchmark.h>
#include <malloc.h>  // Required for: mallopt()

#include <array>
#include <exception>
#include <thread>
#include <vector>

#include "boolean_inputs.h"
#include "boolean_literal.h"
#include "cgal_soup.h"
#include "mesh/booleans/boolean.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "pairs.h"

namespace {


// One half of a composition on its own worker: the boolean, then the step
// after it (weld and coplanar merge), both on the worker's threads of the half.
void Half(CObject3D* a, CObject3D* b, int mode, float bias, bool turn, CObject3D** out) {
  CWorkerScope workers(a->nFaces + b->nFaces >= 8192 ? BooleanWorkers() : 1);
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  CObject3D* r = Boolean(&bsp, a, b, mode, 1, bias);
  if (r && turn) {
    CObject3D* t = r->Inverse2();
    DeleteObject(r);
    r = t;
  }
  *out = r ? OptimizeBooleanPart(r) : nullptr;
  DeleteObject(r);
}

// Union, intersection and difference, each from two workers.
void Compose(CObject3D* a, CObject3D* b, benchmark::State& state) {
  const struct {
    int modeA, modeB;
    bool turnB;
  } ops[3] = {{2, 2, false}, {1, 1, false}, {2, 1, true}};
  long faces = 0;
  for (const auto& op : ops) {
    CObject3D *x = nullptr, *y = nullptr;
    std::thread first(Half, a, b, op.modeA, -1.0f, false, &x);
    std::thread second(Half, b, a, op.modeB, 1.0f, op.turnB, &y);
    first.join();
    second.join();
    faces += (x ? x->nFaces : 0) + (y ? y->nFaces : 0);
    DeleteObject(x);
    DeleteObject(y);
  }
  benchmark::DoNotOptimize(faces);
  state.counters["faces"] = double(faces);
}

void MakePair(int which, int n, CObject3D* a, CObject3D* b) {
  BooleanPair(which, n, a, b);
  a->Calculate();
  b->Calculate();
}

void BM_Compositions(benchmark::State& state) {
  CObject3D a, b;
  MakePair(int(state.range(1)), int(state.range(0)), &a, &b);
  state.counters["triangles_a"] = a.nFaces;
  state.counters["triangles_b"] = b.nFaces;
  for (auto _ : state) Compose(&a, &b, state);
  a.Free();
  b.Free();
}
BENCHMARK(BM_Compositions)
    ->Args({32, 0})
    ->Args({100, 0})
    ->Args({224, 0})
    ->Args({224, 2})
    ->Args({224, 5})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CgalCorefinement(benchmark::State& state) {
  CObject3D a, b;
  MakePair(int(state.range(1)), int(state.range(0)), &a, &b);
  const Mesh ma = ToCgal(&a), mb = ToCgal(&b);
  bool refused = false;
  for (auto _ : state) {
    for (int op = 0; op < 3 && !refused; ++op) {
      Mesh x = ma, y = mb, out;
      try {
        bool ok = op == 0   ? PMP::corefine_and_compute_union(x, y, out)
                  : op == 1 ? PMP::corefine_and_compute_intersection(x, y, out)
                            : PMP::corefine_and_compute_difference(x, y, out);
        benchmark::DoNotOptimize(ok);
      } catch (const std::exception& e) {  // the box with cylinders
        state.SkipWithError(e.what());
        refused = true;
      }
    }
    if (refused) break;
  }
  a.Free();
  b.Free();
}
BENCHMARK(BM_CgalCorefinement)
    ->Args({32, 0})
    ->Args({100, 0})
    ->Args({224, 0})
    ->Args({224, 2})
    ->Args({224, 5})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One cut without the welds (Boolean2Parts copies b plainly): a's pieces
// on both sides of b.
void BM_CutBothSides(benchmark::State& state) {
  CObject3D a, b;
  MakePair(0, int(state.range(0)), &a, &b);
  for (auto _ : state) {
    CBSPVolumic bsp;
    bsp.SplitBias = 1.0f;
    CObject3D *kept, *other;
    Boolean2Parts(&bsp, &a, &b, 2, 1, -1, &kept, &other);
    state.counters["pieces"] = double((kept ? kept->nFaces : 0) + (other ? other->nFaces : 0));
    DeleteObject(kept);
    DeleteObject(other);
  }
  a.Free();
  b.Free();
}
BENCHMARK(BM_CutBothSides)->Arg(32)->Arg(100)->Arg(224)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps as written (all pairs, the second tree), the halves in sequence.
void BM_CompositionsAsWritten(benchmark::State& state) {
  CObject3D a, b;
  MakePair(0, int(state.range(0)), &a, &b);
  for (auto _ : state) {
    CBSPVolumic bsp;
    bsp.SplitBias = 1.0f;
    const int modes[3][2] = {{2, 2}, {1, 1}, {2, 1}};
    for (const auto& m : modes) {
      CObject3D* x = literal::Boolean(&bsp, &a, &b, m[0], 1, -1);
      CObject3D* y = literal::Boolean(&bsp, &b, &a, m[1], 1, 1);
      DeleteObject(x);
      DeleteObject(y);
    }
  }
  a.Free();
  b.Free();
}
BENCHMARK(BM_CompositionsAsWritten)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void Setup() {
  // Freed working arrays stay with the process, as in a long-running editor:
  // otherwise every large array of a 100k-face boolean goes back to the
  // system when freed and is faulted in (and zeroed) again by the next one.
  // One arena for all threads: a worker's own arena gives its heaps back
  // whenever they empty, whatever the trim threshold (the peer, on the main
  // thread, keeps its memory).
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_ARENA_MAX, 1);
  AddPair("Boolean compositions B1 2k vs CGAL corefinement", "BM_Compositions/32/0/real_time",
          "BM_CgalCorefinement/32/0/real_time", 1.0);
  AddPair("Boolean compositions B1 20k vs CGAL corefinement", "BM_Compositions/100/0/real_time",
          "BM_CgalCorefinement/100/0/real_time", 1.0);
  AddPair("Boolean compositions B1 100k vs CGAL corefinement", "BM_Compositions/224/0/real_time",
          "BM_CgalCorefinement/224/0/real_time", 1.0);
}
const BenchSetup setup(Setup);

}  // namespace
