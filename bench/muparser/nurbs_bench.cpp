// The iso-surface of a script function: a scene script's LOOP calling
// newNurbs on a torus (radius 2, tube about 1: (sqrt(x^2 + z^2) - 2)^2 + y^2 at
// level 1.05, off the lattice corners, which at level 1 would equal it and
// cross nothing) over the box -4 to 4 at cells 0.1 and 0.2, prepared against the editor's
// API table, in each executor; beside muparser evaluating the same formula at
// every grid point into an OpenVDB FloatGrid and volumeToMesh of it at the same
// level. The cell never falls below 0.1 in newNurbs, so 0.2 is the second size.
// Before timing, both meshes must enclose the same volume within 3 % and span
// the same box within two cells; both sides' evaluation counts are printed
// (ours evaluates every cell's eight corners and the bisections). Warm calls
// (our work arrays kept, as the built-in keeps them), and first calls (a forked
// child that prepares the program or the parser untimed, our work arrays
// released, then one timed build). Both run on one thread.
#include <benchmark/benchmark.h>
#include <muParser.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <stdio.h>
#include <string.h>
#include <tbb/global_control.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "openvdb/vdb_surface.h"
#include "editor_script.h"
#include "first_call.h"
#include "pairs.h"
#include "scene/qel.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/registry.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/meshes/surfacesscript.h"
#include "scriptapi/sceneobjects.h"

namespace {

const float kCells[2] = {0.1f, 0.2f};

const char kScript[] =
    "{\n"
    "int res;\nfloat div;\n"
    "void torus()\n{\nfloat q;\nq = sqrt(X * X + Z * Z) - 2;\nNURB = q * q + Y * Y;\n}\n"
    "void OPEN()\n{\nborneSup(4, 4, 4);\nborneInf(-4, -4, -4);\n}\n"
    "void LOOP()\n{\nres = newNurbs(div, 1.05, \"torus\");\n}\n"
    "void CLOSE()\n{\n}\n"
    "}\n";

const char kFormula[] = "q = sqrt(x * x + z * z) - 2, q * q + y * y";

// The program in mode with its OPEN run (the box) and div set for cell; null
// when it does not prepare.
Program* PrepareIn(int mode, float cell) {
  Program* p = PrepareEditorScript(kScript, mode, "nurbs bench");
  if (p && p->open) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    function_in_execution = p->open;
    p->open->floatExecute(nullptr, nullptr);
    p->globals[p->FindGlobal("div")].fval = cell / 7;
    if (!SCRIPT_RUNTIME_ERROR) return p;
  }
  delete p;
  return nullptr;
}

// One LOOP: the index of the new added object, -1 after a refusal or a run-time error.
int Build(Program* p) {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  ActualScene = &Scene;
  function_in_execution = p->loop;
  p->loop->floatExecute(nullptr, nullptr);
  return SCRIPT_RUNTIME_ERROR ? -1 : p->globals[p->FindGlobal("res")].ival;
}

// The last added object released, the table as before the build.
void Drop() {
  const int n = Scene.nbAdded - 1;
  if (n < 0) return;
  CObject3D* o = Scene.Added[n];
  ScriptReleaseObject(&Scene, SCRIPT_ADDED_TABLE, n, o);
  Scene.Added[n] = nullptr;
  Scene.nbAdded = n;
}

// The work arrays as a fresh program meets them: absent.
void ReleaseWorkArrays() {
  delete[] CSS.Vertices;
  delete[] CSS.Triangles;
  CSS.Vertices = nullptr;
  CSS.Triangles = nullptr;
  std::unordered_map<long long, std::vector<int>>().swap(CSS.Grid);
}

struct MuTorus {
  mu::Parser parser;
  double x = 0, y = 0, z = 0, q = 0;
  long long evaluations = 0;
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec4I> quads;
  std::vector<openvdb::Vec3I> tris;
  MuTorus() {
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    parser.DefineVar("z", &z);
    parser.DefineVar("q", &q);
    parser.SetExpr(kFormula);
    parser.Eval();  // the expression compiled, as our program is prepared
  }
  // Every grid point of the box, indices lo to hi on each axis at cell, then meshed.
  size_t Mesh(int lo, int hi, float cell) {
    evaluations = 0;
    openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(1e30f);
    grid->setTransform(openvdb::math::Transform::createLinearTransform(cell));
    auto acc = grid->getAccessor();
    for (int i = lo; i <= hi; ++i)
      for (int j = lo; j <= hi; ++j)
        for (int k = lo; k <= hi; ++k) {
          x = (float)i * cell, y = (float)j * cell, z = (float)k * cell;
          float v = (float)parser.Eval();
          ++evaluations;
          if (!std::isfinite(v)) v = -FLT_MAX;
          acc.setValue(openvdb::Coord(i, j, k), v);
        }
    points.clear();
    quads.clear();
    tris.clear();
    openvdb::tools::volumeToMesh(*grid, points, tris, quads, (double)1.05f);
    return points.size();
  }
};

// Our cell range and size on each axis for each cell (the same on the three axes of the box).
int CellLo[2], CellHi[2];
float CellSize[2];

void NurbsSetup() {
  openvdb::initialize();
  static tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  ActualScene = &Scene;
  const ScriptBenchMode modes[] = {
      {SCRIPT_COMPILE_NATIVE, "native", "native", 10.0},
      // No goal: the figures are printed.
      {SCRIPT_COMPILE_BYTECODE, "bytecode", "bytecode (reported)", 1000.0},
      {SCRIPT_COMPILE_TREE, "tree", "tree walk (reported)", 1000.0},
  };
  for (int c = 0; c < 2; ++c) {
    const float cell = kCells[c];
    char peer_name[96];
    snprintf(peer_name, sizeof peer_name, "nurbs/muparser + volumeToMesh, cell %.1f", cell);
    bool peer_registered = false;
    for (const ScriptBenchMode& m : modes) {
      Program* p = PrepareIn(m.mode, cell);
      std::string error = p ? "" : std::string(m.label) + ": the script did not prepare";
      if (p) {
        const int n = Build(p);
        if (n < 0 || n != Scene.nbAdded - 1) {
          error = std::string(m.label) + ": newNurbs gave no object";
        } else {
          CellLo[c] = CSS.CellMin[0], CellHi[c] = CSS.CellMax[0], CellSize[c] = CSS.CellSize;
          MuTorus peer;
          peer.Mesh(CellLo[c], CellHi[c], CSS.CellSize);
          CObject3D* o = Scene.Added[n];
          VdbSurface a = VdbOurs(*o);
          a.lo = a.lo + o->Coo, a.hi = a.hi + o->Coo;
          const VdbSurface b = VdbPeer(peer.points, peer.quads, peer.tris);
          printf("nurbs torus, cell %g (%s): %d faces, %lld evaluations here; %zu triangles (quads split), "
                 "%lld evaluations there\n", CSS.CellSize, m.label, o->nFaces, CSS.Evaluations,
                 2 * peer.quads.size() + peer.tris.size(), peer.evaluations);
          printf("  enclosed volumes %.3f and %.3f (exact %.3f), box %.3f %.3f %.3f .. %.3f %.3f %.3f and "
                 "%.3f %.3f %.3f .. %.3f %.3f %.3f\n", fabs(a.volume), fabs(b.volume), 4.2 * M_PI * M_PI,
                 a.lo.x, a.lo.y, a.lo.z, a.hi.x, a.hi.y, a.hi.z, b.lo.x, b.lo.y, b.lo.z, b.hi.x, b.hi.y, b.hi.z);
          const float slack = 2 * cell;
          const CVector dl = a.lo - b.lo, dh = a.hi - b.hi;
          const bool same = o->nFaces > 0 && !peer.points.empty() &&
                            fabs(fabs(a.volume) - fabs(b.volume)) <= 0.03 * fabs(b.volume) &&
                            fabsf(dl.x) <= slack && fabsf(dl.y) <= slack && fabsf(dl.z) <= slack &&
                            fabsf(dh.x) <= slack && fabsf(dh.y) <= slack && fabsf(dh.z) <= slack;
          if (!same) error = std::string(m.label) + ": the two meshes are not the same surface";
        }
        Drop();
      }
      const std::string name = std::string("nurbs/") + m.label + " newNurbs torus, cell " + (c ? "0.2" : "0.1");
      benchmark::RegisterBenchmark(name.c_str(), [p, error](benchmark::State& st) {
        if (!error.empty()) {
          st.SkipWithError(error.c_str());
          return;
        }
        long long faces = 0;
        for (auto _ : st) {
          if (Build(p) < 0) {
            st.SkipWithError("newNurbs failed");
            break;
          }
          st.PauseTiming();
          faces = Scene.Added[Scene.nbAdded - 1]->nFaces;
          Drop();
          st.ResumeTiming();
        }
        st.counters["faces"] = (double)faces;
        st.counters["evaluations"] = (double)CSS.Evaluations;
      })->Unit(benchmark::kMillisecond)->UseRealTime();
      const int mode = m.mode;
      benchmark::RegisterBenchmark((name + " first call").c_str(), [mode, cell, error](benchmark::State& st) {
        if (!error.empty()) {
          st.SkipWithError(error.c_str());
          return;
        }
        Program* fresh = nullptr;
        TimeFirstCalls(
            st,
            [&] {
              fresh = PrepareIn(mode, cell);
              ReleaseWorkArrays();
            },
            [&] { return fresh && Build(fresh) >= 0; }, "our first call failed");
      })->UseManualTime()->Unit(benchmark::kMillisecond);
      if (!peer_registered) {
        peer_registered = true;
        benchmark::RegisterBenchmark(peer_name, [c](benchmark::State& st) {
          static std::unique_ptr<MuTorus> peer[2];
          if (!peer[c]) peer[c] = std::make_unique<MuTorus>();
          for (auto _ : st) benchmark::DoNotOptimize(peer[c]->Mesh(CellLo[c], CellHi[c], CellSize[c]));
          st.counters["faces"] = (double)(2 * peer[c]->quads.size() + peer[c]->tris.size());
          st.counters["evaluations"] = (double)peer[c]->evaluations;
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string(peer_name) + " first call").c_str(), [c](benchmark::State& st) {
          std::unique_ptr<MuTorus> fresh;
          TimeFirstCalls(
              st, [&] { fresh = std::make_unique<MuTorus>(); },
              [&] { return fresh->Mesh(CellLo[c], CellHi[c], CellSize[c]) > 0; }, "the peer's first call failed");
        })->UseManualTime()->Unit(benchmark::kMillisecond);
      }
      const std::string label = std::string("newNurbs torus ") + m.pair + ", cell " + (c ? "0.2" : "0.1");
      AddPair(label + " vs muparser + OpenVDB volumeToMesh", name + "/real_time",
              std::string(peer_name) + "/real_time", m.goal);
      AddPair(label + ", first call, vs muparser + OpenVDB volumeToMesh", name + " first call/manual_time",
              std::string(peer_name) + " first call/manual_time", m.goal);
    }
  }
}
const BenchSetup nurbs_setup(NurbsSetup);

}  // namespace
