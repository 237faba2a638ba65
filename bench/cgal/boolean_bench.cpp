// The boolean compositions (union, intersection and difference, each from two
// halves, each half through OptimizeBooleanPartOf) beside CGAL's corefinement
// (Epick) on the operand pairs of boolean_inputs.h at about 2k, 20k and 100k
// triangles a side, the spheres and the torus also at 200k and 800k for the
// growth (arguments: sphere segments, pair), and the booleans' steps as
// written at 2k.
//
// CGAL's corefinement changes its operands: each operation gets copies made
// outside the timing (ours leaves its operands as they are).
// Ours runs two ways: with one worker (the halves in turn on the calling
// thread), and as the editor runs it (each half on its own thread with up to
// BooleanWorkers() workers); CGAL's corefinement runs on one thread. Before a
// row is timed, both sides' outputs are compared: ours closed after the
// closedness weld (no open edge, corners welded within SMALLF), both ways
// alike, and every volume within the printed tolerance of CGAL's; otherwise
// the row's benchmarks stop with the reason and its pairs are not printed.
// Each side is timed warm (a loop in one process) and on a first call (a
// forked child that has handed its free heap back), whose counter gives the
// call's peak memory.
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <string.h>  // Required for: memcmp()

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "boolean_inputs.h"
#include "boolean_literal.h"
#include "cgal_soup.h"
#include "closed_soup.h"
#include "fresh_call.h"
#include "mesh/booleans/boolean.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "pairs.h"

namespace {

// The program's worker count, read before any run changes it.
int defaultWorkers = 1;

// The same corners in the same order, bit for bit.
bool SameSoup(const ClosedSoup& x, const ClosedSoup& y) {
  return x.p.size() == y.p.size() && (x.p.empty() || memcmp(x.p.data(), y.p.data(), x.p.size() * sizeof(CVector)) == 0);
}

// One half of a composition: the boolean, then the step after it (weld and
// coplanar merge), both on the worker's threads of the half.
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
  *out = OptimizeBooleanPartOf(r);  // frees r, as the builder script's cut does
}

// Union, intersection and difference; threaded: each half on its own thread
// with the program's workers, else the halves in turn with one worker. With
// soups, each composition's two parts go there.
long Compose(CObject3D* a, CObject3D* b, bool threaded, ClosedSoup* soups = nullptr) {
  const struct {
    int modeA, modeB;
    bool turnB;
  } ops[3] = {{2, 2, false}, {1, 1, false}, {2, 1, true}};
  SetBooleanWorkers(threaded ? defaultWorkers : 1);
  long faces = 0;
  for (int k = 0; k < 3; ++k) {
    const auto& op = ops[k];
    CObject3D *x = nullptr, *y = nullptr;
    if (threaded) {
      std::thread first(Half, a, b, op.modeA, -1.0f, false, &x);
      std::thread second(Half, b, a, op.modeB, 1.0f, op.turnB, &y);
      first.join();
      second.join();
    } else {
      Half(a, b, op.modeA, -1.0f, false, &x);
      Half(b, a, op.modeB, 1.0f, op.turnB, &y);
    }
    faces += (x ? x->nFaces : 0) + (y ? y->nFaces : 0);
    if (soups) {
      soups[k].Add(x);
      soups[k].Add(y);
    }
    DeleteObject(x);
    DeleteObject(y);
  }
  SetBooleanWorkers(defaultWorkers);
  return faces;
}

// The operands of CGAL's three operations: corefinement changes both meshes,
// so each operation gets copies, made outside the timing.
struct CgalOperands {
  Mesh x[3], y[3];
  void Copy(const Mesh& ma, const Mesh& mb) {
    for (int op = 0; op < 3; ++op) {  // fresh meshes, as a user's copies are: no storage left from the last run
      x[op] = Mesh(ma);
      y[op] = Mesh(mb);
    }
  }
};

// CGAL's union, intersection and difference on copies; false (with the reason)
// when it refuses one. With volumes, their volumes go there and closed tells
// whether every output is closed.
bool CgalCompose(CgalOperands* in, std::string* error = nullptr, double* volumes = nullptr, bool* closed = nullptr) {
  if (closed) *closed = true;
  for (int op = 0; op < 3; ++op) {
    Mesh out;
    Mesh& x = in->x[op];
    Mesh& y = in->y[op];
    bool ok = false;
    try {
      ok = op == 0   ? PMP::corefine_and_compute_union(x, y, out)
           : op == 1 ? PMP::corefine_and_compute_intersection(x, y, out)
                     : PMP::corefine_and_compute_difference(x, y, out);
    } catch (const std::exception& e) {
      if (error) *error = std::string("CGAL refused the pair: ") + e.what();
      return false;
    }
    if (!ok) {
      if (error) *error = "CGAL gave no output";
      return false;
    }
    if (volumes) volumes[op] = out.number_of_faces() ? CGAL::to_double(PMP::volume(out)) : 0.0;
    if (closed && !CGAL::is_closed(out)) *closed = false;
    benchmark::DoNotOptimize(out.number_of_faces());
  }
  return true;
}

// A row's operands, made once.
struct Input {
  CObject3D a, b;
  Mesh ma, mb;
  std::string verdict;  // empty when both sides agree
  Input(int segments, int which) {
    BooleanPair(which, segments, &a, &b);
    a.Calculate();
    b.Calculate();
    ma = ToCgal(&a);
    mb = ToCgal(&b);
    verdict = Check(segments, which);
  }
  ~Input() {
    a.Free();
    b.Free();
  }

  // Both sides' outputs compared; the reason they differ, or empty.
  std::string Check(int segments, int which) {
    double peer[3];
    bool peerClosed = false;
    std::string error;
    CgalOperands copies;
    copies.Copy(ma, mb);
    if (!CgalCompose(&copies, &error, peer, &peerClosed)) return error;
    if (!peerClosed) return "CGAL's output is not closed";
    const double tolerance =
        1e-5 * std::max(fabs(CGAL::to_double(PMP::volume(ma))), fabs(CGAL::to_double(PMP::volume(mb))));
    ClosedSoup one[3], threaded[3];
    Compose(&a, &b, false, one);
    Compose(&a, &b, true, threaded);
    static const char* names[3] = {"union", "intersection", "difference"};
    for (int op = 0; op < 3; ++op) {
      const int open = OpenSoupEdges(one[op], SMALLF);
      const double got = one[op].Volume();
      printf("%s %d %s: volume %.7f, CGAL %.7f, tolerance %.2g; open edges %d\n", BooleanPairName(which), segments,
             names[op], got, peer[op], tolerance, open);
      if (!SameSoup(one[op], threaded[op])) error = std::string(names[op]) + " differs between one worker and several";
      else if (open != 0) error = std::string(names[op]) + ": " + std::to_string(open) + " open edges";
      else if (fabs(got - peer[op]) > tolerance)
        error = std::string(names[op]) + ": volume " + std::to_string(got) + " instead of CGAL's " +
                std::to_string(peer[op]);
      if (!error.empty()) return error;
    }
    fflush(stdout);
    return "";
  }
};

Input& Row(int segments, int which) {
  static std::map<std::pair<int, int>, std::unique_ptr<Input>> rows;
  std::unique_ptr<Input>& in = rows[{segments, which}];
  if (!in) in.reset(new Input(segments, which));
  return *in;
}

// The row of the state's first two arguments, or null (the benchmark stopped)
// when the sides disagree.
Input* Checked(benchmark::State& state) {
  Input& in = Row(int(state.range(0)), int(state.range(1)));
  if (!in.verdict.empty()) {
    state.SkipWithError(in.verdict.c_str());
    return nullptr;
  }
  state.counters["triangles_a"] = in.a.nFaces;
  state.counters["triangles_b"] = in.b.nFaces;
  return &in;
}

// Arguments: segments, pair, threaded.
void BM_Compositions(benchmark::State& state) {
  Input* in = Checked(state);
  if (!in) return;
  const bool threaded = state.range(2) != 0;
  long faces = 0;
  for (auto _ : state) faces = Compose(&in->a, &in->b, threaded);
  state.counters["faces"] = double(faces);
  state.counters["threads"] = threaded ? 2 * defaultWorkers : 1;
}

void BM_CgalCorefinement(benchmark::State& state) {
  Input* in = Checked(state);
  if (!in) return;
  CgalOperands copies;
  for (auto _ : state) {
    state.PauseTiming();
    copies.Copy(in->ma, in->mb);
    state.ResumeTiming();
    CgalCompose(&copies);
  }
}

// First calls: wall time (manual time) and peak memory.
void BM_CompositionsFirstCall(benchmark::State& state) {
  Input* in = Checked(state);
  if (!in) return;
  const bool threaded = state.range(2) != 0;
  FirstCalls(state, [&] { Compose(&in->a, &in->b, threaded); });
}

void BM_CgalCorefinementFirstCall(benchmark::State& state) {
  Input* in = Checked(state);
  if (!in) return;
  CgalOperands copies;
  FirstCalls(state, [&] { copies.Copy(in->ma, in->mb); }, [&] { CgalCompose(&copies); });
}

// The rows: segments, pair, size named.
const struct {
  int segments, which;
  const char* size;
} kRows[] = {{32, 0, "2k"},    {100, 0, "20k"},  {224, 0, "100k"}, {316, 0, "200k"}, {632, 0, "800k"},
             {100, 1, "20k"},   {224, 1, "100k"}, {316, 1, "200k"}, {632, 1, "800k"}, {224, 2, "100k"},
             {224, 5, "100k"}};

void RowArgs(benchmark::internal::Benchmark* b, bool threads) {
  for (const auto& r : kRows) {
    if (threads) {
      b->Args({r.segments, r.which, 0});
      b->Args({r.segments, r.which, 1});
    } else {
      b->Args({r.segments, r.which});
    }
  }
}

BENCHMARK(BM_Compositions)->Apply([](benchmark::internal::Benchmark* b) { RowArgs(b, true); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CgalCorefinement)->Apply([](benchmark::internal::Benchmark* b) { RowArgs(b, false); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompositionsFirstCall)->Apply([](benchmark::internal::Benchmark* b) { RowArgs(b, true); })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_CgalCorefinementFirstCall)->Apply([](benchmark::internal::Benchmark* b) { RowArgs(b, false); })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void MakePair(int which, int n, CObject3D* a, CObject3D* b) {
  BooleanPair(which, n, a, b);
  a->Calculate();
  b->Calculate();
}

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
  defaultWorkers = BooleanWorkers();
  const std::string several = "2 halves x up to " + std::to_string(defaultWorkers) + " workers";
  for (const auto& r : kRows) {
    const std::string row = std::to_string(r.segments) + "/" + std::to_string(r.which);
    const std::string what = std::string("Boolean compositions ") + BooleanPairName(r.which) + " " + r.size;
    const struct {
      const char *kind, *ours, *peer, *time;
    } kinds[2] = {{"warm", "BM_Compositions/", "BM_CgalCorefinement/", "/real_time"},
                  {"first call", "BM_CompositionsFirstCall/", "BM_CgalCorefinementFirstCall/", "/manual_time"}};
    for (const auto& k : kinds) {
      AddPair(what + ", 1 worker vs CGAL corefinement (1 thread), " + k.kind, k.ours + row + "/0" + k.time,
              k.peer + row + k.time, 1.0);
      AddPair(what + ", " + several + " vs CGAL (1 thread, it has no workers), " + k.kind,
              k.ours + row + "/1" + k.time, k.peer + row + k.time, 1.0);
    }
  }
}
const BenchSetup setup(Setup);

}  // namespace
