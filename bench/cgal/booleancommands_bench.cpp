// The add and the sub command on the scene (the two halves, each result
// through PostBool, the placement; no undo record) on two exterior noisy
// spheres of about 100k triangles a side, beside CGAL's corefinement union and
// difference (Epick) of the same meshes. Ours runs with one worker (the
// halves in turn on the calling thread, as when no thread can be started) and
// as the editor runs it (two threads, each with up to BooleanWorkers()
// workers); CGAL's corefinement runs on one thread. Before timing, our output
// is closed edge for edge after a weld by position (no open edge, corners
// welded within SMALLF, no edge split), alike both ways, and its volume
// within the printed tolerance of CGAL's; otherwise the benchmarks stop with
// the reason. Warm loops and first
// calls (a forked child that has handed its free heap back; its counter gives
// the peak memory).
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <string.h>  // Required for: memcmp()

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "cgal_soup.h"
#include "closed_soup.h"
#include "fresh_call.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/booleans.h"
#include "pairs.h"
#include "scene/qel.h"

namespace {

enum { kSegments = 224 };

// The same corners in the same order, bit for bit.
bool SameSoup(const ClosedSoup& x, const ClosedSoup& y) {
  return x.p.size() == y.p.size() && (x.p.empty() || memcmp(x.p.data(), y.p.data(), x.p.size() * sizeof(CVector)) == 0);
}

bool NoThread(int) { return false; }

// Copies of the operands in world slots 0 and 1, A current, and the workers:
// one (no thread started) unless threaded. Gives the worker count to put back.
int PutOperands(CObject3D* a, CObject3D* b, bool threaded) {
  Scene.World[0] = a->Duplicate2();
  Scene.World[1] = b->Duplicate2();
  Scene.nbWorld = 2;
  Scene.Focus = 0;
  Scene.FocusOld = 1;
  const int workers = BooleanWorkers();
  if (!threaded) {
    BooleanWorkerStartHook = NoThread;
    SetBooleanWorkers(1);
  }
  return workers;
}

// The workers put back; the objects the command left deleted (added to soup
// when given), the table emptied.
void TakeResults(int workers, ClosedSoup* soup) {
  BooleanWorkerStartHook = nullptr;
  SetBooleanWorkers(workers);
  for (int i = 0; i < Scene.nbWorld; ++i) {
    if (soup) soup->Add(Scene.World[i]);
    DeleteObject(Scene.World[i]);
    Scene.World[i] = nullptr;
  }
  Scene.nbWorld = 0;
}

// The command on the operands; the objects it left as one soup.
ClosedSoup Command(CObject3D* a, CObject3D* b, bool sub, bool threaded) {
  const int workers = PutOperands(a, b, threaded);
  BooleanAddSub(&Scene, sub, nullptr);
  ClosedSoup s;
  TakeResults(workers, &s);
  return s;
}

bool CgalRun(const Mesh& ma, const Mesh& mb, bool sub, Mesh* out) {
  Mesh x = ma, y = mb;
  return sub ? PMP::corefine_and_compute_difference(x, y, *out) : PMP::corefine_and_compute_union(x, y, *out);
}

struct Input {
  CObject3D a, b;
  Mesh ma, mb;
  std::string verdict[2];  // add, sub: empty when both sides agree
  Input() {
    BooleanPair(0, kSegments, &a, &b);
    a.Status = b.Status = 1;  // exterior: their faces look out
    ma = ToCgal(&a);
    mb = ToCgal(&b);
    const double tolerance =
        1e-5 * std::max(fabs(CGAL::to_double(PMP::volume(ma))), fabs(CGAL::to_double(PMP::volume(mb))));
    for (int sub = 0; sub < 2; ++sub) {
      Mesh peer;
      if (!CgalRun(ma, mb, sub, &peer) || !CGAL::is_closed(peer)) {
        verdict[sub] = "CGAL's output is missing or not closed";
        continue;
      }
      const double want = fabs(CGAL::to_double(PMP::volume(peer)));
      const ClosedSoup one = Command(&a, &b, sub, false), several = Command(&a, &b, sub, true);
      const double got = one.Volume();
      const int open = OpenWeldedEdges(one, SMALLF);
      printf("%s command: volume %.7f, CGAL %.7f, tolerance %.2g; open edges %d\n", sub ? "sub" : "add", got, want,
             tolerance, open);
      fflush(stdout);
      if (!SameSoup(one, several)) verdict[sub] = "the output differs between one worker and several";
      else if (open != 0) verdict[sub] = std::to_string(open) + " open edges";
      else if (fabs(got - want) > tolerance)
        verdict[sub] = "volume " + std::to_string(got) + " instead of CGAL's " + std::to_string(want);
    }
  }
};

Input& In() {
  static Input in;
  return in;
}

Input* Checked(benchmark::State& state, bool sub) {
  Input& in = In();
  if (!in.verdict[sub].empty()) {
    state.SkipWithError(in.verdict[sub].c_str());
    return nullptr;
  }
  state.counters["triangles_a"] = in.a.nFaces;
  state.counters["triangles_b"] = in.b.nFaces;
  return &in;
}

// Arguments: sub, threaded. The copies into the scene and the soup are not timed.
void BM_BooleanCommand(benchmark::State& state) {
  const bool sub = state.range(0) == 1, threaded = state.range(1) != 0;
  Input* in = Checked(state, sub);
  if (!in) return;
  for (auto _ : state) {
    state.PauseTiming();
    const int workers = PutOperands(&in->a, &in->b, threaded);
    state.ResumeTiming();
    BooleanAddSub(&Scene, sub, nullptr);
    state.PauseTiming();
    TakeResults(workers, nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BooleanCommand)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CgalCorefinementCommand(benchmark::State& state) {
  const bool sub = state.range(0) == 1;
  Input* in = Checked(state, sub);
  if (!in) return;
  for (auto _ : state) {
    Mesh out;
    benchmark::DoNotOptimize(CgalRun(in->ma, in->mb, sub, &out));
  }
}
BENCHMARK(BM_CgalCorefinementCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// First calls: the command with its copies in and out, beside CGAL with its
// copies of the operands.
void BM_BooleanCommandFirstCall(benchmark::State& state) {
  const bool sub = state.range(0) == 1, threaded = state.range(1) != 0;
  Input* in = Checked(state, sub);
  if (!in) return;
  FirstCalls(state, [&] { Command(&in->a, &in->b, sub, threaded); });
}
BENCHMARK(BM_BooleanCommandFirstCall)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_CgalCorefinementCommandFirstCall(benchmark::State& state) {
  const bool sub = state.range(0) == 1;
  Input* in = Checked(state, sub);
  if (!in) return;
  FirstCalls(state, [&] {
    Mesh out;
    benchmark::DoNotOptimize(CgalRun(in->ma, in->mb, sub, &out));
  });
}
BENCHMARK(BM_CgalCorefinementCommandFirstCall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void Setup() {
  const std::string several = "2 halves x up to " + std::to_string(BooleanWorkers()) + " workers";
  const struct {
    const char *command, *peer;
  } commands[2] = {{"Add command spheres 100k", "corefine_and_compute_union"},
                   {"Sub command spheres 100k", "corefine_and_compute_difference"}};
  for (int sub = 0; sub < 2; ++sub) {
    const std::string s = std::to_string(sub), c = commands[sub].command, p = commands[sub].peer;
    AddPair(c + ", 1 worker vs CGAL " + p + " (1 thread), warm", "BM_BooleanCommand/" + s + "/0/real_time",
            "BM_CgalCorefinementCommand/" + s + "/real_time", 1.0);
    AddPair(c + ", " + several + " vs CGAL (1 thread, it has no workers), warm",
            "BM_BooleanCommand/" + s + "/1/real_time", "BM_CgalCorefinementCommand/" + s + "/real_time", 1.0);
    AddPair(c + ", 1 worker vs CGAL " + p + " (1 thread), first call",
            "BM_BooleanCommandFirstCall/" + s + "/0/manual_time",
            "BM_CgalCorefinementCommandFirstCall/" + s + "/manual_time", 1.0);
    AddPair(c + ", " + several + " vs CGAL (1 thread, it has no workers), first call",
            "BM_BooleanCommandFirstCall/" + s + "/1/manual_time",
            "BM_CgalCorefinementCommandFirstCall/" + s + "/manual_time", 1.0);
  }
}
const BenchSetup setup(Setup);

}  // namespace
