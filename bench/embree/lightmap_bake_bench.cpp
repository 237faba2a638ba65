// The light-map stage on the seeded town with its 20 trees and 10 windows, at
// light-map size 16 with the shadows in the light maps, on 8 workers, beside a
// ray-cast bake of the same texels.
//
// Ours, as the load runs it: the day light's BSP and every point light's with
// the light-map numbers reserved in table order, on 8 threads
// (CalculeShadowTreesAndReserve: the trees of CalculeBSPDayLight and
// CalculeBSPLight(l, 1, 1), CreateLightmapWorldObjects1's coordinates and
// numbers), the workers' copies (DuplicateBaseBSP), PrepareLightmapWorkers,
// the light-map pool with 8 workers (LM_THStart, LM_THGive for every world
// object, the most sets first, LM_THFinish, LM_THWaitThreads) and the upload
// (UploadLightmapWorldObjects).
// Peer: one Embree 3 scene a light (built on a device of 8 threads) over the
// faces our construction gathered as that light's occluders (taken once before
// timing: our side gathers them on every run, the peer does not), the same
// reservation, 8 plain threads taking world objects from a shared counter and
// baking them with each 2 x 2 shadow sample an rtcOccluded1 ray from the
// sample toward the light (along -D for the day light), and the same upload.
// The texel formulas are the baker's own on both sides: only the shadow
// samples differ. Both start from freshly initialised light maps; the run
// stops when fewer than 99% of the texels agree within 1/255 in every channel.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lightmap_stage.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "scene/lighting/lightmapshadows.h"
#include "scene/lighting/pools.h"
#include "occluders.h"
#include "scene/qel.h"
#include "tests/support/light_scenes.h"
#include "tests/support/town_extras.h"

namespace {

constexpr unsigned kSeed = 20261229u;
constexpr int kWorkers = 8;
constexpr int kSets = lightscenes::kTownLights + 1;  // the day light last
constexpr int kDayLight = -666;
constexpr float kRayStart = 1e-3f;  // rays start this far along, off their own face


struct Peer {
  RTCDevice device = nullptr;
  RTCScene scenes[kSets] = {};
  CVector at[kSets];
};

struct Bench {
  QEL* q = nullptr;
  C3DAPI* api = nullptr;
  Occluders occluders[kSets];
  Peer peer;
  std::vector<unsigned char> ours, theirs;  // every light map's RGBA copy, in order
  long texels = 0, agree = 0, maps = 0;
  double agreeShare = 0;
  std::string error;
  bool ready = false;
};



// One shadow sample: the ray from p toward the light.
bool PeerLit(void* context, int, int light, const CVector& p) {
  const Peer& peer = *(const Peer*)context;
  const int set = light == kDayLight ? kSets - 1 : light;
  if (set < 0 || set >= kSets) return true;
  RTCIntersectContext ctx;
  rtcInitIntersectContext(&ctx);
  RTCRay r;
  r.org_x = p.x, r.org_y = p.y, r.org_z = p.z;
  const CVector& at = peer.at[set];
  if (set == kSets - 1) {
    r.dir_x = -at.x, r.dir_y = -at.y, r.dir_z = -at.z;
    r.tfar = INFINITY;
  } else {
    const CVector d = at - p;
    const float l = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    const float k = l > 0 ? 1 / l : 0;
    r.dir_x = d.x * k, r.dir_y = d.y * k, r.dir_z = d.z * k;
    r.tfar = l;
  }
  r.tnear = kRayStart, r.time = 0, r.mask = ~0u, r.id = 0, r.flags = 0;
  if (!(r.tfar > r.tnear)) return true;
  rtcOccluded1(peer.scenes[set], &ctx, &r);
  return r.tfar >= 0;
}

CVector LightAt(const QEL* q, int l) {
  const float* p = q->Renderer->lights[l].pos;
  return CVector{p[0], p[1], p[2]};
}

void Reserve(QEL* q) {
  q->InitLightmaps();
  std::vector<int> objects;
  for (int i = 0; i < q->nbWorld; ++i) objects.push_back(i);
  q->CreateLightmapWorldObjects1(objects.data(), (int)objects.size(), kWorkers);
  q->PrepareLightmapWorkers();
}


// Our whole stage; the seconds it took (and, given phases, those of the BSPs
// with the reservation, the copies with the workers' preparation, the pool and
// the upload).
double RunOurs(QEL* q, double* phases = nullptr) {
  double p[5];
  const double s = TimedLightmapStage(q, kWorkers, p);
  if (phases) {
    phases[0] = p[0];
    phases[1] = p[1];
    phases[2] = p[2] + p[4];
    phases[3] = p[3];
  }
  return s;
}

// The peer's stage; the seconds it took (and, given phases, those of the BVHs,
// the reservation, the bake and the upload).
double RunPeer(Bench& b, double* phases = nullptr) {
  QEL* q = b.q;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSets; ++i) b.peer.scenes[i] = OccluderScene(b.peer.device, b.occluders[i]);
  const double built = SecondsSince(start);
  LightmapShadowSource = LightmapShadowSampler{PeerLit, &b.peer};
  Reserve(q);
  const double reserved = SecondsSince(start);
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int k = 0; k < kWorkers; ++k)
    threads.emplace_back([q, k, &next] {
      for (int i; (i = next.fetch_add(1)) < q->nbWorld;) q->CreateLightmapWorldObject2(k, i);
    });
  for (std::thread& t : threads) t.join();
  const double baked = SecondsSince(start);
  q->UploadLightmapWorldObjects();
  const double s = SecondsSince(start);
  if (phases) {
    phases[0] = built;
    phases[1] = reserved - built;
    phases[2] = baked - reserved;
    phases[3] = s - baked;
  }
  LightmapShadowSource = LightmapShadowSampler{};
  for (RTCScene& scene : b.peer.scenes) {
    rtcReleaseScene(scene);
    scene = nullptr;
  }
  return s;
}

std::vector<unsigned char> MapBytes(const C3DAPI* api, long* maps) {
  std::vector<unsigned char> out;
  *maps = 0;
  if (!api->lightmaps) return out;
  for (int i = 0; i < api->lightmaps->Count(); ++i) {
    const CLightmap* m = (*api->lightmaps)[i];
    if (m->backupRGBA) out.insert(out.end(), m->backupRGBA, m->backupRGBA + m->backupBytes);
    ++*maps;
  }
  return out;
}

Bench& Prepared() {
  static Bench b;
  if (b.ready) return b;
  b.ready = true;
  DuzodInstallRecording();
  b.api = new C3DAPI;
  b.q = new QEL;
  QEL* q = b.q;
  lightscenes::BuildLitTown(q, b.api, kSeed);
  q->ShadowsInLightmaps = 1;

  // The occluders each construction gathers.
  for (int l = 0; l < lightscenes::kTownLights; ++l) {
    q->CalculeBSPLight(l, 1, 1);
    KeepOccluders(q, &b.occluders[l]);
    b.peer.at[l] = LightAt(q, l);
  }
  q->CalculeBSPDayLight(0);
  KeepOccluders(q, &b.occluders[kSets - 1]);
  b.peer.at[kSets - 1] = q->DayLightVector;
  b.peer.device = rtcNewDevice("threads=8");

  double phases[4], peerPhases[4];
  const double oursSeconds = RunOurs(q, phases);
  long oursMaps = 0;
  b.ours = MapBytes(b.api, &oursMaps);
  const double peerSeconds = RunPeer(b, peerPhases);
  b.theirs = MapBytes(b.api, &b.maps);
  long faces = 0, occluderFaces = 0;
  for (int i = 0; i < q->nbWorld; ++i) faces += q->World[i]->nFaces;
  for (const Occluders& o : b.occluders) occluderFaces += (long)o.triangles.size() / 3;
  if (oursMaps != b.maps || b.ours.size() != b.theirs.size()) {
    b.error = "light-map counts differ: " + std::to_string(oursMaps) + " against " + std::to_string(b.maps);
  } else {
    long differ[4] = {};
    b.texels = (long)b.ours.size() / 4;
    for (long t = 0; t < b.texels; ++t) {
      int worst = 0;
      for (int c = 0; c < 4; ++c) worst = std::max(worst, abs((int)b.ours[4 * t + c] - (int)b.theirs[4 * t + c]));
      b.agree += worst <= 1;
      ++differ[worst == 0 ? 0 : worst <= 1 ? 1 : worst <= 16 ? 2 : 3];
    }
    b.agreeShare = b.texels ? (double)b.agree / (double)b.texels : 0;
    printf("Light-map stage on the town: %d world objects (%ld faces), %d trees, %ld light maps, %ld texels;"
           " %ld occluder faces over 17 lights\n  first runs: ours %.3f s, peer %.3f s; texels equal %ld,"
           " within 1/255 %ld, within 16/255 %ld, further %ld: %.3f%% agree\n",
           q->nbWorld, faces, q->nbVegetals, b.maps, b.texels, occluderFaces, oursSeconds, peerSeconds, differ[0],
           differ[1], differ[2], differ[3], 100 * b.agreeShare);
    printf("  ours: BSPs and reservation %.3f s, copies and preparation %.3f s, pool %.3f s, upload %.3f s\n"
           "  peer: BVHs %.3f s, reservation %.3f s, bake %.3f s, upload %.3f s\n",
           phases[0], phases[1], phases[2], phases[3], peerPhases[0], peerPhases[1], peerPhases[2], peerPhases[3]);
    if (b.agreeShare < 0.99) b.error = "fewer than 99% of the texels agree within 1/255";
  }
  fflush(stdout);
  return b;
}

void BM_TownLightmapStage(benchmark::State& st) {
  Bench& b = Prepared();
  if (!b.error.empty()) {
    st.SkipWithError(b.error.c_str());
    return;
  }
  for (auto _ : st) st.SetIterationTime(RunOurs(b.q));
  st.counters["texels"] = (double)b.texels;
  st.counters["agree_share"] = b.agreeShare;
}

void BM_TownLightmapRayCast(benchmark::State& st) {
  Bench& b = Prepared();
  if (!b.error.empty()) {
    st.SkipWithError(b.error.c_str());
    return;
  }
  for (auto _ : st) st.SetIterationTime(RunPeer(b));
  st.counters["texels"] = (double)b.texels;
}

BENCHMARK(BM_TownLightmapStage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_TownLightmapRayCast)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void LightmapBakePairs() {
  AddPair("Light-map stage, town at size 16 with shadows, 8 workers, vs Embree 3 ray-cast bake",
          "BM_TownLightmapStage/iterations:1/manual_time", "BM_TownLightmapRayCast/iterations:1/manual_time", 2.0);
}
const BenchSetup lightmapBakeSetup(LightmapBakePairs);

}  // namespace
