// The scene calculation's lighting stages on the seeded town with its 20 trees
// and 10 windows (no peer), over the recording back end:
//
// Light-map stage (light-map size 16, shadows in the light maps) with 1, 2, 4
// and 8 workers, as the load runs it: the day light's BSP and every point
// light's with the reservation in table order, on as many threads as the pool
// has workers (CalculeShadowTreesAndReserve: the trees that
// CalculeBSPDayLight(0) and CalculeBSPLight(l, 1, 1) give one after another,
// and CreateLightmapWorldObjects1's coordinates and numbers),
// DuplicateBaseBSP for the workers, PrepareLightmapWorkers, the light-map pool
// (LM_THStart, LM_THGive for every world object, the most light-map sets
// first, LM_THFinish, LM_THWaitThreads) and UploadLightmapWorldObjects. The
// light maps' RGBA copies of every worker count must be those of one worker.
// Vertex-buffer stage (BSP shadows: ShadowsInLightmaps 0) with 1, 2, 4 and 8
// workers, over the BSPs built once: DuplicateBaseBSP, the vertex-buffer pool
// (THStart, THGive for every world object, THFinish, THWaitThreads),
// CleanGenerators and FinalizeVertexBuffer for every object. The buffers'
// uploaded bytes must be those of one worker. The old buffers are released
// before each run, outside the time.
// The speed-ups are registered as pairs of the N-worker run against the
// one-worker run: their ratio is 1 / speed-up.
// ShadowMapsVegetalsInit (quality 1) and LightMapsInit (the 10 windows over
// every other world object) are timed alone, and the whole calculation pass
// stage by stage, with the time its progress calls take.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "lightmap_stage.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/lighting/calculate.h"
#include "scene/lighting/lightbsp.h"
#include "scene/lighting/pools.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "tests/support/light_scenes.h"
#include "tests/support/town_extras.h"

namespace {

constexpr unsigned kSeed = 20261229u;
constexpr int kCounts[4] = {1, 2, 4, 8};

struct Town {
  QEL* q = nullptr;
  C3DAPI* api = nullptr;
  std::vector<unsigned char> maps[4], buffers[4];
  std::string mapError, bufferError;
  bool ready = false;
};


// FNV-1a of the bytes, to compare runs of different builds.
unsigned long long Digest(const std::vector<unsigned char>& bytes) {
  unsigned long long h = 1469598103934665603ull;
  for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

void Load(const char* when) {
  double l[3] = {};
  if (getloadavg(l, 3) == 3) printf("  machine load %s: %.2f %.2f %.2f\n", when, l[0], l[1], l[2]);
}

// The light-map stage with shadows in the maps (and, given phases, those of the
// BSPs, the reservation, the pool up to its last job, the upload and the joins).
double LightmapStage(QEL* q, int workers, double* phases = nullptr) {
  q->ShadowsInLightmaps = 1;
  return TimedLightmapStage(q, workers, phases);
}

// The stage's seconds (and, given phases, those of the pool up to its last
// job, the joins, CleanGenerators and the buffers made on this thread).
double BufferStage(QEL* q, int workers, double* phases = nullptr) {
  q->ShadowsInLightmaps = 0;
  for (int w = 0; w < q->nbWorld; ++w) q->ReleaseWorldObjectBuffers(w);
  q->VertexBufferThreadsOff = 0;
  const auto start = std::chrono::steady_clock::now();
  q->DuplicateBaseBSP();
  THStart(q, workers);
  for (int w = 0; w < q->nbWorld; ++w) THGive(w);
  THFinish();
  const double pooled = SecondsSince(start);
  THREADS_LIGHTING.store(0);
  THWaitThreads();
  const double joined = SecondsSince(start);
  q->CleanGenerators();
  const double cleaned = SecondsSince(start);
  for (int w = 0; w < q->nbWorld; ++w) q->FinalizeVertexBuffer(w);
  const double s = SecondsSince(start);
  q->VertexBufferThreadsOff = 1;
  if (phases) {
    phases[0] = pooled;
    phases[1] = joined - pooled;
    phases[2] = cleaned - joined;
    phases[3] = s - cleaned;
  }
  return s;
}

Town& Prepared() {
  static Town t;
  if (t.ready) return t;
  t.ready = true;
  DuzodInstallRecording();
  t.api = new C3DAPI;
  t.api->InitVideoWindowed(64, 48, 0);
  t.q = new QEL;
  QEL* q = t.q;
  lightscenes::BuildLitTown(q, t.api, kSeed);
  q->VegetalShadowQuality = 1;
  q->VegetalFullShadowMaps = 0;
  long faces = 0;
  for (int i = 0; i < q->nbWorld; ++i) faces += q->World[i]->nFaces;
  printf("Lighting stages on the town: %d world objects (%ld faces), %d trees\n", q->nbWorld, faces, q->nbVegetals);
  Load("before the checks");

  for (int k = 0; k < 4; ++k) {
    double phases[5];
    const double s = LightmapStage(q, kCounts[k], phases);
    t.maps[k] = LightmapBytes(t.api);
    printf("  light-map stage, %d workers: %.3f s (BSPs and reservation %.3f, copies and preparation %.3f, pool %.3f,"
           " joins %.4f, upload %.3f), %zu light-map bytes (digest %016llx)%s\n",
           kCounts[k], s, phases[0], phases[1], phases[2], phases[4], phases[3], t.maps[k].size(),
           Digest(t.maps[k]), k == 0 || t.maps[k] == t.maps[0] ? "" : ", NOT those of one worker");
    fflush(stdout);
    if (k > 0 && t.maps[k] != t.maps[0])
      t.mapError = std::to_string(kCounts[k]) + " workers do not give the light maps of one worker";
  }
  for (int l = 0; l < q->Renderer->lightCount; ++l) q->CalculeBSPLight(l, 1, 1);
  q->CalculeBSPDayLight(0);
  for (int k = 0; k < 4; ++k) {
    double phases[4];
    const double s = BufferStage(q, kCounts[k], phases);
    long buffers = 0, triangles = 0;
    t.buffers[k] = WorldBufferBytes(q, &buffers, &triangles);
    printf("  vertex-buffer stage, %d workers: %.3f s (pool %.3f, joins %.4f, CleanGenerators %.4f, buffers %.3f),"
           " %ld buffers, %ld triangles, %zu bytes (digest %016llx)%s\n",
           kCounts[k], s, phases[0], phases[1], phases[2], phases[3], buffers, triangles, t.buffers[k].size(),
           Digest(t.buffers[k]),
           k == 0 || t.buffers[k] == t.buffers[0] ? "" : ", NOT those of one worker");
    fflush(stdout);
    if (k > 0 && t.buffers[k] != t.buffers[0])
      t.bufferError = std::to_string(kCounts[k]) + " workers do not give the buffers of one worker";
  }
  Load("after the checks");
  fflush(stdout);
  return t;
}

void BM_TownLightmapWorkers(benchmark::State& st) {
  Town& t = Prepared();
  if (!t.mapError.empty()) {
    st.SkipWithError(t.mapError.c_str());
    return;
  }
  const int workers = (int)st.range(0);
  for (auto _ : st) st.SetIterationTime(LightmapStage(t.q, workers));
}

void BM_TownBufferWorkers(benchmark::State& st) {
  Town& t = Prepared();
  if (!t.bufferError.empty()) {
    st.SkipWithError(t.bufferError.c_str());
    return;
  }
  const int workers = (int)st.range(0);
  // The buffer stage reads the BSPs the light-map stage leaves.
  for (auto _ : st) st.SetIterationTime(BufferStage(t.q, workers));
}

void BM_TownVegetalShadowMaps(benchmark::State& st) {
  Town& t = Prepared();
  QEL* q = t.q;
  long maps = 0, receivers = 0, triangles = 0;
  for (auto _ : st) {
    q->ShadowMapsVegetalsKill();
    const auto start = std::chrono::steady_clock::now();
    q->ShadowMapsVegetalsInit();
    st.SetIterationTime(SecondsSince(start));
  }
  for (int i = 0; i < q->nbVegetals; ++i) maps += q->VegetalShadowMaps[i] != nullptr;
  for (int w = 0; w < q->nbWorld; ++w)
    if (q->VegetalShadowVB[w]) ++receivers, triangles += q->VegetalShadowVB[w]->index_count / 3;
  st.counters["maps"] = (double)maps;
  st.counters["receivers"] = (double)receivers;
  st.counters["triangles"] = (double)triangles;
  q->ShadowMapsVegetalsKill();
}

void BM_TownEmitters(benchmark::State& st) {
  Town& t = Prepared();
  QEL* q = t.q;
  long receivers = 0, triangles = 0;
  for (auto _ : st) {
    q->LightMapsKill();
    const auto start = std::chrono::steady_clock::now();
    q->LightMapsInit();
    st.SetIterationTime(SecondsSince(start));
  }
  for (int w = 0; w < q->nbWorld; ++w)
    if (q->WorldLightmapVB[w]) ++receivers, triangles += q->WorldLightmapVB[w]->index_count / 3;
  st.counters["receivers"] = (double)receivers;
  st.counters["triangles"] = (double)triangles;
  q->LightMapsKill();
}

// Progress hooks of the pass that note the time of each call: for each bar,
// the time from its last call before it reaches 1 to that end (the pool's last
// jobs, the joins and the uploads of the light-map and buffer stages).
struct PassClock {
  std::chrono::steady_clock::time_point last[4];
  float value[4] = {};
  double tail[4] = {};
  double inHooks = 0;
  long calls = 0;
};
PassClock passClock;

template <int bar>
void PassProgress(float v) {
  const auto now = std::chrono::steady_clock::now();
  PassClock& c = passClock;
  if (v >= 1 && c.value[bar] < 1) c.tail[bar] = std::chrono::duration<double>(now - c.last[bar]).count();
  c.last[bar] = now;
  c.value[bar] = v;
  ++c.calls;
  c.inHooks += SecondsSince(now);
}

// The whole calculation pass on the town, stage by stage (ProgressionCalcul 1
// to 6: preparation, shadow trees, light maps, buffers, added objects with the
// vegetal shadow maps and the windows' projections, report), with the shadows
// in the light maps (argument 1) or cut into the buffers (0), and the pools
// sized for the 8 processors it runs on.
void BM_TownCalculationPass(benchmark::State& st) {
  Town& t = Prepared();
  QEL* q = t.q;
  CalculationScene = q;
  PoolProcessorOverride = 8;
  q->ShadowsInLightmaps = (int)st.range(0);
  q->DayLightMode = 0;
  SetProgressBar1Hook = PassProgress<1>;
  SetProgressBar2Hook = PassProgress<2>;
  SetProgressBar3Hook = PassProgress<3>;
  double stages[6] = {}, total = 0, hooks = 0, tails[2] = {};
  long calls = 0;
  for (auto _ : st) {
    passClock = PassClock{};
    double sum = 0;
    for (int s = 1; s <= 6; ++s) {
      const auto start = std::chrono::steady_clock::now();
      ProgressionCalcul(s);
      const double d = SecondsSince(start);
      stages[s - 1] += d;
      sum += d;
    }
    total += sum;
    hooks += passClock.inHooks;
    calls += passClock.calls;
    tails[0] += passClock.tail[2];
    tails[1] += passClock.tail[3];
    st.SetIterationTime(sum);
  }
  SetProgressBar1Hook = SetProgressBar2Hook = SetProgressBar3Hook = nullptr;
  PoolProcessorOverride = 0;
  const double n = (double)st.iterations();
  const char* names[6] = {"prepare", "shadow_trees", "light_maps", "buffers", "added_vegetal_emitters", "report"};
  for (int s = 0; s < 6; ++s) st.counters[std::string("s") + std::to_string(s + 1) + "_" + names[s]] = stages[s] / n;
  st.counters["progress_calls"] = (double)calls / n;
  st.counters["progress_share"] = hooks / total;
  st.counters["light_map_tail"] = tails[0] / n;
  st.counters["buffer_tail"] = tails[1] / n;
  printf("Calculation pass, shadows %s: %.3f s a pass; stages",
         st.range(0) ? "in the light maps" : "cut into the buffers", total / n);
  for (int s = 0; s < 6; ++s) printf(" %s %.3f s (%.1f%%)", names[s], stages[s] / n, 100 * stages[s] / total);
  printf("; %.0f progress calls, %.6f s in them (%.4f%%); after the last progress of the light-map bar %.3f s,"
         " of the buffer bar %.3f s\n",
         (double)calls / n, hooks / n, 100 * hooks / total, tails[0] / n, tails[1] / n);
  fflush(stdout);
}

BENCHMARK(BM_TownLightmapWorkers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_TownBufferWorkers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_TownVegetalShadowMaps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_TownEmitters)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_TownCalculationPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void StagePairs() {
  for (int n : {2, 4, 8}) {
    const std::string a = std::to_string(n);
    AddPair("Light-map stage, " + a + " workers vs 1 (1 / speed-up)",
            "BM_TownLightmapWorkers/" + a + "/iterations:1/manual_time",
            "BM_TownLightmapWorkers/1/iterations:1/manual_time", n == 4 ? 1 / 3.0 : 1.0);
    AddPair("Vertex-buffer stage, " + a + " workers vs 1 (1 / speed-up)",
            "BM_TownBufferWorkers/" + a + "/iterations:1/manual_time",
            "BM_TownBufferWorkers/1/iterations:1/manual_time", n == 4 ? 1 / 2.5 : 1.0);
  }
}
const BenchSetup stageSetup(StagePairs);

}  // namespace
