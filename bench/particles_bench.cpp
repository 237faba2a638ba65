// Script particle systems on the recording back end: 16 systems of 20,000
// kind-0 particles, each frame stepped through petalsCalculate (a detached
// worker thread a system) and drawn slot by slot (each draw waits for its
// system's step), beside the same 16 steps run on the main thread in turn and
// drawn the same way: what the worker threads gain. Both sides start from the
// same records and, after one frame, must hold the same bytes before timing.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "scene/particlebanks.h"
#include "scene/qel.h"
#include "script/program.h"
#include "foundation/runtime.h"  // Required for: ZFARPARTICLECALC
#include "scriptapi/view.h"       // Required for: TMP_Camera
#include "scriptapi/world/particles.h"
#include "scriptapi/world/petals.h"
#include "scriptapi/world/worldtab.h"
#include "shader/vertexprogram.h"

namespace {

constexpr int kSystems = 16, kParticles = 20000;
constexpr float kDt = 0.02f;
const CVector kEye{0, 0, -60};

// Slots 0 to 15 are ours, 16 to 31 the main thread's.
void Fill(particules* s, int k) {
  s->ymin = -1e30f, s->ymax = 1e30f;
  for (int i = 0; i < kParticles; ++i) {
    particule& p = s->particles[i];
    p = particule();
    p.kind = 0;
    p.pos = p.prev = p.prev2 = CVector{float(i % 200) * 0.1f - 10, float(k) - 8, float(i / 200) * 0.1f - 5};
    p.v = CVector{0.01f * float(i % 7 - 3), 0, 0.01f * float(i % 5 - 2)};
    p.r = p.g = p.b = 1;
    p.r1 = p.g1 = p.b1 = 1;
    p.r2 = 0.4f, p.g2 = 0.1f, p.b2 = 0.05f;
    p.life = 1e9f;
    p.R = 4, p.radius = 1.6f;
    p.nt = 1023;
  }
  s->count = kParticles;
}

bool Prepare() {
  static bool ready = [] {
    ShaderInstallCompiler();
    DuzodInstallRecording();
    TheClass3DAPI = nullptr;
    if (Render.InitVideoWindowed(640, 480, 0) != 1) return false;
    Scene.Renderer = &Render;
    ActualScene = &Scene;
    LoadWorldTab(nullptr, 0);
    setParticulesEngine();
    TMP_Camera = kEye;
    Variable args[2];
    for (Variable& a : args) a.owns = 0;
    for (int n = 0; n < 2 * kSystems; ++n) {
      args[0].ival = n, args[1].ival = kParticles;
      if (script_init(args) != n) return false;
      Fill(pParticules[n], n % kSystems);
    }
    return true;
  }();
  return ready;
}

void Frame(int first, bool threads) {
  Render.BEGIN();
  Render.SetViewport(0, 0, 640, 480);
  Render.SetProjection();
  CMatrix view;
  view.View(kEye, CVector{0, 0, 0} - kEye, 0);
  Render.LoadViewMatrix(view);
  Variable args[2];
  for (Variable& a : args) a.owns = 0;
  for (int k = 0; k < kSystems; ++k) {
    particules* s = pParticules[first + k];
    if (threads) {
      args[0].ival = first + k, args[1].fval = kDt;
      script_calulate(args);
    } else {
      s->waitCalculation();
      s->beginCalculation();
      anim(s, kDt, TMP_Camera, ZFARPARTICLECALC);
      s->endCalculation();
    }
  }
  for (int k = 0; k < kSystems; ++k) drawParticles(first + k);
  Render.END();
}

// One frame of each side from the same records gives the same records.
bool SameOutput() {
  Frame(0, true);
  Frame(kSystems, false);
  for (int k = 0; k < kSystems; ++k) {
    particules *a = pParticules[k], *b = pParticules[kSystems + k];
    a->waitCalculation();
    if (a->count != b->count || memcmp(a->particles, b->particles, sizeof(particule) * size_t(a->count)) != 0)
      return false;
  }
  return true;
}

void BM_Particles_Threads(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("recording back end");
  for (auto _ : state) Frame(0, true);
  for (int k = 0; k < kSystems; ++k) pParticules[k]->waitCalculation();
  state.SetItemsProcessed(state.iterations() * int64_t(kSystems) * kParticles);
}

void BM_Particles_MainThread(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("recording back end");
  for (auto _ : state) Frame(kSystems, false);
  state.SetItemsProcessed(state.iterations() * int64_t(kSystems) * kParticles);
}

void Setup() {
  if (!Prepare() || !SameOutput()) {
    fprintf(stderr, "particles: the two sides differ after one frame\n");
    return;
  }
  benchmark::RegisterBenchmark("BM_Particles_Threads", BM_Particles_Threads)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Particles_MainThread", BM_Particles_MainThread)->Unit(benchmark::kMillisecond);
}

BenchSetup setup(Setup);

}  // namespace
