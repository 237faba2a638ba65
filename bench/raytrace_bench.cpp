// The ray tracer's lit frame (one ray a pixel, 256 x 160) of the scene of
// raytrace_scene.h: the persistent worker pool against a new
// thread a row in each batch of as many rows as workers, joined at the batch's
// end (the same rows, shaders and worker slots), and the pool with 1, 2, 4 and
// all workers. Every side's image is compared with the one-worker image before
// timing. Pairs: pool / thread a row (goal at most 1.0), N workers / one
// worker (goal at most 1 / (0.6 N)), and the pre-tests against none (the gain).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "publish/raytrace/frame.h"
#include "publish/raytrace/intersect.h"
#include "publish/raytrace/prepare.h"
#include "raytrace_scene.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

const int W = 256, H = 160;

}  // namespace

const RayTrace& RayBenchFrame() {
  static RayTrace t;
  if (t.api) return t;
  TextureSlot& tex = Scene.Textures[0];
  tex = TextureSlot{};
  tex.Width = tex.Height = 4;
  tex.Pixels = (unsigned char*)malloc(64);
  for (int i = 0; i < 16; ++i) {
    unsigned char* p = tex.Pixels + 4 * i;
    p[0] = (unsigned char)(40 + 13 * i), p[1] = (unsigned char)(200 - 9 * i), p[2] = 90, p[3] = 255;
  }
  Scene.Ambient.Init(1, 1, 1);
  for (int k = 0; k < 120; ++k) {
    CObject3D* o = new CObject3D;
    o->Sphere(0.6f, 24);
    const CVector at{(float)(k % 12) * 1.1f - 6.0f, (float)(k / 12 % 5) * 1.2f - 3.0f, 9.0f + (float)(k / 60) * 3};
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = o->Vertices[i].Stok + at;
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 0;
    Scene.Added[Scene.nbAdded++] = o;
  }
  Camera = CVector{0, 0, 0};
  Target = CVector{0, 0, 1};
  MVIEW.Id();
  MVIEW.View(Camera, Target - Camera, 0);
  Render.width = RayBenchW, Render.height = RayBenchH;
  Render.SetViewport(0, 0, RayBenchW, RayBenchH);
  Render.SetProjection(RayBenchW, RayBenchH);
  Render.LoadViewMatrix(MVIEW);
  Tags(&Scene, Render.view);
  t.view.scene = &Scene, t.view.api = &Render, t.api = &Render, t.renderx = RayBenchW, t.rendery = RayBenchH;
  return t;
}

namespace {

struct Frame {
  const RayTrace& t;
  std::vector<unsigned char> reference;
};

Frame& Make() {
  static Frame f{RayBenchFrame(), {}};
  if (!f.reference.empty()) return f;
  RayPoolRestart(1);
  f.reference.assign((size_t)W * H * 4, 0);
  RayTraceRows(f.t, RAY_LIT, W, H, f.reference.data());
  return f;
}

int AllWorkers() { return RayWorkerCount(getNumCores()); }

// A new thread a row for each batch of `workers` rows, joined before the next.
void ThreadPerRow(const RayTrace& t, int workers, unsigned char* out) {
  static RayShader shaders[kRayWorkers];
  for (int i = 0; i < kRayWorkers; ++i) shaders[i].ray.SetWorker(i);
  std::vector<std::thread> threads;
  for (int first = 0; first < H; first += workers) {
    threads.clear();
    for (int i = 0; i < workers && first + i < H; ++i)
      threads.emplace_back([&t, out, i, first] { RayTraceRow(t, shaders[i], RAY_LIT, W, H, out, first + i); });
    for (std::thread& th : threads) th.join();
  }
}

void Fail(benchmark::State& state, const char* what) {
  state.SkipWithError(what);
  fprintf(stderr, "raytrace bench: %s\n", what);
}

void BM_RayPool(benchmark::State& state) {
  Frame& f = Make();
  const int workers = state.range(0) > 0 ? (int)state.range(0) : AllWorkers();
  std::vector<unsigned char> px((size_t)W * H * 4, 0);
  RayPoolRestart(workers);
  RayTraceRows(f.t, RAY_LIT, W, H, px.data());  // starts the pool: the first call outside the timing
  if (px != f.reference) return Fail(state, "the pool's image differs from the one-worker image");
  for (auto _ : state) {
    RayTraceRows(f.t, RAY_LIT, W, H, px.data());
    benchmark::DoNotOptimize(px.data());
  }
  state.counters["workers"] = workers;
  state.counters["rays/s"] = benchmark::Counter((double)W * H, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RayThreadPerRow(benchmark::State& state) {
  Frame& f = Make();
  const int workers = AllWorkers();
  std::vector<unsigned char> px((size_t)W * H * 4, 0);
  ThreadPerRow(f.t, workers, px.data());
  if (px != f.reference) return Fail(state, "the thread-a-row image differs from the one-worker image");
  for (auto _ : state) {
    ThreadPerRow(f.t, workers, px.data());
    benchmark::DoNotOptimize(px.data());
  }
  state.counters["workers"] = workers;
  state.counters["rays/s"] = benchmark::Counter((double)W * H, benchmark::Counter::kIsIterationInvariantRate);
}

// The sphere and root-box pre-tests and the facing rule (range 1) against
// every face of every object tested (range 0), at 64 x 40 on all workers.
void BM_RayPreTests(benchmark::State& state) {
  const RayTrace& t = RayBenchFrame();
  const int w = 64, h = 40;
  std::vector<unsigned char> with((size_t)w * h * 4, 0), without((size_t)w * h * 4, 1);
  RayPoolRestart(AllWorkers());
  RayPreTests = true;
  RayTraceRows(t, RAY_LIT, w, h, with.data());
  RayPreTests = false;
  RayTraceRows(t, RAY_LIT, w, h, without.data());
  RayPreTests = state.range(0) != 0;
  if (with != without) {
    RayPreTests = true;
    return Fail(state, "the image without the pre-tests differs");
  }
  for (auto _ : state) {
    RayTraceRows(t, RAY_LIT, w, h, with.data());
    benchmark::DoNotOptimize(with.data());
  }
  RayPreTests = true;
}

// The arguments: workers, 0 for all of them.
BENCHMARK(BM_RayPool)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RayThreadPerRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RayPreTests)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BenchSetup pairs([] {
  const int n = AllWorkers();
  AddPair("ray tracer: pool vs a thread a row, " + std::to_string(n) + " workers", "BM_RayPool/0/real_time",
          "BM_RayThreadPerRow/real_time", 1.0);
  for (int k : {2, 4}) {
    if (k > n) continue;
    AddPair("ray tracer: " + std::to_string(k) + " workers vs 1", "BM_RayPool/" + std::to_string(k) + "/real_time",
            "BM_RayPool/1/real_time", 1.0 / (0.6 * k));
  }
  AddPair("ray tracer: " + std::to_string(n) + " workers vs 1", "BM_RayPool/0/real_time", "BM_RayPool/1/real_time",
          1.0 / (0.6 * n));
  AddPair("ray tracer: pre-tests and facing rule vs every face tested (gain = 1 / ratio)", "BM_RayPreTests/1/real_time",
          "BM_RayPreTests/0/real_time", 1.0);
});

}  // namespace
