// The bevel of a sphere of 200 segments (79,600 faces): the command line's
// BEVEL on the scene's sphere as ADD SPHERE 1 200 makes it (the bevel, the weld
// and the coplanar merge), and the mesh bevel alone. Rows of their own: the
// bevel has no peer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "editor/textcommands/textcommands.h"
#include "empty_scene.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"

namespace {

constexpr int kSegments = 200;

void Check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "bevel benchmark: %s\n", what);
  abort();
}

// The scene as "ADD SPHERE 1 200" leaves it: the sphere world object 0, current.
void Stage() {
  CleanScene();
  Check(script_command("ADD SPHERE 1 200", &Scene) == 1 && Scene.nbWorld == 1, "no sphere was made");
  Scene.Focus = 0;
}

void Register() {
  benchmark::RegisterBenchmark("BEVEL/sphere_200", [](benchmark::State& st) {
    for (auto _ : st) {
      st.PauseTiming();
      Stage();
      const int before = Scene.World[0]->nFaces;
      st.ResumeTiming();
      script_command("BEVEL", &Scene);
      st.PauseTiming();
      Check(Scene.nbWorld == 1 && Scene.World[0]->nFaces > before, "the sphere was not bevelled");
      st.ResumeTiming();
    }
    CleanScene();
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ApplyBevel2/sphere_200", [](benchmark::State& st) {
    CObject3D sphere;
    sphere.OpenSphere(1.0f, kSegments);
    for (auto _ : st) {
      st.PauseTiming();
      CObject3D* work = sphere.Duplicate2();
      st.ResumeTiming();
      CObject3D* b = work->ApplyBevel2(0.4f);
      st.PauseTiming();
      Check(b && b->nFaces > sphere.nFaces, "no bevel");
      DeleteObject(b);
      DeleteObject(work);
      st.ResumeTiming();
    }
    sphere.Free();
  })->Unit(benchmark::kMillisecond);
}

const BenchSetup setup(Register);

}  // namespace
