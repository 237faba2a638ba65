// A scene script's ToggleSuperRendu(1) (the super-render lighting recomputed on
// the calling thread) against the scene calculation (InitThreadProcessing) on
// the calling thread, its pools unused, on the editor's scene over the recording
// back end: a terrain, 99 boxes on it and 4 point lights. Before timing, the
// light maps' RGBA copies and every world object's uploaded buffers of the two
// sides must be the same bytes. Each side is timed warm and as a first call in a
// forked child.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <chrono>
#include <string>
#include <vector>

#include "first_call.h"
#include "foundation/globals.h"
#include "lightmap_stage.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/api.h"
#include "scene/lighting/calculate.h"
#include "scene/lighting/pools.h"
#include "scene/qel.h"
#include "script/program.h"
#include "scriptapi/world/passes.h"
#include "shader/vertexprogram.h"
#include "tests/support/light_scenes.h"

namespace {

constexpr int kBoxes = 99, kLights = 4;

struct Sides {
  std::string error;
  bool ready = false;
};

// The script's call, from a scene not yet in super-render mode.
double Toggle() {
  Scene.SuperRendu = 0;
  Variable args[1];
  args[0].owns = 0;
  args[0].ival = 1;
  const auto start = std::chrono::steady_clock::now();
  script_toggle_superrendu(args);
  return SecondsSince(start);
}

// The scene calculation on this thread.
double Calculate() {
  Scene.SuperRendu = 0;
  CalculationScene = &Scene;
  THREADSCALC = 0;
  processing_world_illumination = 0;
  const auto start = std::chrono::steady_clock::now();
  InitThreadProcessing();
  return SecondsSince(start);
}

Sides& Prepared() {
  static Sides s;
  if (s.ready) return s;
  s.ready = true;
  DuzodInstallRecording();
  ShaderInstallCompiler();
  Render.InitVideoWindowed(640, 480, 0);
  Scene.Renderer = &Render;
  ActualScene = &Scene;
  lightscenes::Append(&Scene, lightscenes::Flat("terrain", 2, CVector{0, 0, 0}, 60, 60, 12, 12));
  for (int i = 0; i < kBoxes; ++i) {
    const CVector at{(float)(i % 10) * 5 - 22.5f, 1, (float)(i / 10) * 5 - 22.5f};
    lightscenes::Append(&Scene, lightscenes::Box("box", 1, at, CVector{1, 1, 1}, 2, false));
  }
  for (int l = 0; l < kLights; ++l)
    lightscenes::Light(&Scene, &Render, l, CVector{(float)(l % 2) * 30 - 15, 6, (float)(l / 2) * 30 - 15});
  Scene.CalcLinks();
  Toggle();
  long count = 0, triangles = 0;
  const std::vector<unsigned char> maps = LightmapBytes(&Render);
  const std::vector<unsigned char> buffers = WorldBufferBytes(&Scene, &count, &triangles);
  Calculate();
  const std::vector<unsigned char> maps2 = LightmapBytes(&Render);
  const std::vector<unsigned char> buffers2 = WorldBufferBytes(&Scene, &count, &triangles);
  printf("ToggleSuperRendu against the calculation: %d world objects, %d lights; %zu light-map bytes, %ld buffers"
         " of %ld triangles, %zu buffer bytes%s%s\n",
         Scene.nbWorld, Render.lightCount, maps.size(), count, triangles, buffers.size(),
         maps == maps2 ? "" : ", light maps DIFFER", buffers == buffers2 ? "" : ", buffers DIFFER");
  fflush(stdout);
  if (maps.empty() || buffers.empty()) s.error = "no light maps or buffers to compare";
  else if (maps != maps2) s.error = "the two sides do not give the same light maps";
  else if (buffers != buffers2) s.error = "the two sides do not give the same buffers";
  return s;
}

// False, the benchmark stopped with the reason, when the two sides differ.
bool Checked(benchmark::State& st) {
  const Sides& s = Prepared();
  if (s.error.empty()) return true;
  st.SkipWithError(s.error.c_str());
  return false;
}

template <double (*Side)()>
void BM_Warm(benchmark::State& st) {
  if (!Checked(st)) return;
  for (auto _ : st) st.SetIterationTime(Side());
}

template <double (*Side)()>
void BM_First(benchmark::State& st) {
  if (!Checked(st)) return;
  for (auto _ : st) {
    const double t = InForkedChild(-1.0, [] { return Side(); });
    if (t < 0) {
      st.SkipWithError("the forked call failed");
      return;
    }
    st.SetIterationTime(t);
  }
}

BENCHMARK(BM_Warm<Toggle>)->Name("BM_ToggleSuperRendu")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Warm<Calculate>)->Name("BM_CalculationOneThread")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_First<Toggle>)->Name("BM_ToggleSuperRenduFirstCall")->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_First<Calculate>)->Name("BM_CalculationOneThreadFirstCall")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(3);

void Pairs() {
  AddPair("ToggleSuperRendu(1), 100 world objects and 4 lights, vs the calculation on one thread",
          "BM_ToggleSuperRendu/manual_time", "BM_CalculationOneThread/manual_time", 1.2);
  AddPair("ToggleSuperRendu(1), 100 world objects and 4 lights, vs the calculation on one thread, first call",
          "BM_ToggleSuperRenduFirstCall/iterations:3/manual_time",
          "BM_CalculationOneThreadFirstCall/iterations:3/manual_time", 1.2);
}
const BenchSetup pairs(Pairs);

}  // namespace
