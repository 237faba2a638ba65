// CBSPLight::Lighted on the seeded town beside Embree 3's rtcOccluded1.
// Every point light's BSP is built by CalculeBSPLight(l, 1, 1) and the day
// light's by CalculeBSPDayLight, each indexed by the construction
// (IndexPointLight / IndexDayLight). The peer gets, per
// light, one scene of the faces the construction gathered that do not face the
// light (the faces whose shadow volumes the trees hold), and casts the segment
// from each point to the light (along -D for the day light). 1,000,000 seeded
// points on the world faces facing each light (within its range of 20 for a
// point light), by area, lifted 0.01 along the face normal as a light-map
// sample is; an equal share per light, the 16 point lights then the day light.
// Both answers are compared before timing; the points where they differ are
// counted, and a spread sample of them (100 a light) is checked for lying
// within 0.05 of an occluder edge's shadow (the segment passes that close to
// the edge). Each light's share is also timed once on both sides, with the
// trees its index lists per point. One thread each (Embree's device is made
// with threads=1). The plain walk over every tree (whose answers must be
// Lighted's) and both builds are timed alone.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "lightbsp_town.h"
#include "occluders.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "tests/support/lightbsp_literal.h"

namespace {

using townbench::Town;

constexpr size_t kPoints = 1000000;
constexpr int kSets = lightscenes::kTownLights + 1;  // the day light last
constexpr float kRange = 20, kLift = 0.01f;
constexpr size_t kEdgeSample = 100;
constexpr float kStreetLevel = 0.02f;  // the streets lie this high over the flat ground

// One light: its BSP, the occluder faces the construction gathered, its points.
struct LightSet : Occluders {
  CBSPLight* bsp = nullptr;
  CVector at;  // point light position, or the day light's direction
  bool day = false;
  size_t first = 0, end = 0;
};

struct Bench {
  LightSet sets[kSets];
  std::vector<CVector> points;
  std::vector<unsigned char> ours, peer;
  RTCDevice device = nullptr;
  RTCScene scenes[kSets] = {};
  long differ = 0, differNearEdge = 0, lit = 0;
  double bspBuild = 0, bvhBuild = 0;
  bool ready = false;
};



bool PeerLit(RTCScene scene, const LightSet& s, const CVector& p) {
  RTCIntersectContext ctx;
  rtcInitIntersectContext(&ctx);
  RTCRay r;
  r.org_x = p.x, r.org_y = p.y, r.org_z = p.z;
  if (s.day) {
    r.dir_x = -s.at.x, r.dir_y = -s.at.y, r.dir_z = -s.at.z;
    r.tfar = INFINITY;
  } else {
    const CVector d = s.at - p;
    const float l = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    const float k = l > 0 ? 1 / l : 0;
    r.dir_x = d.x * k, r.dir_y = d.y * k, r.dir_z = d.z * k;
    r.tfar = l;
  }
  r.tnear = 0, r.time = 0, r.mask = ~0u, r.id = 0, r.flags = 0;
  rtcOccluded1(scene, &ctx, &r);
  return r.tfar >= 0;
}

// Seeded points on the world faces facing the light (by area), lifted; faces of
// status 1 and 2 objects are stored inverted and seen the other way.
void Receivers(const QEL* q, const LightSet& s, size_t count, unsigned seed, std::vector<CVector>* out) {
  struct Tri {
    CVector a, b, c, n;
  };
  std::vector<Tri> tris;
  std::vector<double> area;
  double total = 0;
  for (int w = 0; w < q->nbWorld; ++w) {
    const CObject3D* o = q->World[w];
    if (!o) continue;
    const float seen = o->Status == 1 || o->Status == 2 ? -1.0f : 1.0f;
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      const CVector a = o->Vertices[f.v0].Calc, b = o->Vertices[f.v1].Calc, c = o->Vertices[f.v2].Calc;
      const CVector m = (a + b + c) * (1.0f / 3);
      const CVector n = f.NormCalc * seen;
      if (s.day ? n.dot(s.at) >= 0 : n.dot(s.at - m) <= 0 || (s.at - m).Norme() > kRange) continue;
      CVector x;
      x.cross(b - a, c - a);
      total += 0.5 * x.Norme();
      tris.push_back({a, b, c, n});
      area.push_back(total);
    }
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pick(0, total);
  std::uniform_real_distribution<float> u(0, 1);
  for (size_t k = 0; k < count && !tris.empty(); ++k) {
    const size_t t = std::min(tris.size() - 1, (size_t)(std::upper_bound(area.begin(), area.end(), pick(rng)) - area.begin()));
    float a = u(rng), b = u(rng);
    if (a + b > 1) a = 1 - a, b = 1 - b;
    const Tri& r = tris[t];
    out->push_back(r.a + (r.b - r.a) * a + (r.c - r.a) * b + r.n * kLift);
  }
}

double SegmentDistance(lbsp_ref::V3 p0, lbsp_ref::V3 p1, lbsp_ref::V3 q0, lbsp_ref::V3 q1) {
  using namespace lbsp_ref;
  const V3 u = Sub(p1, p0), v = Sub(q1, q0), w = Sub(p0, q0);
  const double a = Dot(u, u), b = Dot(u, v), c = Dot(v, v), d = Dot(u, w), e = Dot(v, w);
  const double den = a * c - b * b;
  double s = den > 1e-18 ? (b * e - c * d) / den : 0, t;
  s = fmin(1, fmax(0, s));
  t = c > 0 ? (b * s + e) / c : 0;
  if (t < 0 || t > 1) {
    t = fmin(1, fmax(0, t));
    s = a > 0 ? fmin(1, fmax(0, (b * t - d) / a)) : 0;
  }
  return Len(Sub(Add(p0, Mul(u, s)), Add(q0, Mul(v, t))));
}

// Whether the segment from p toward the light passes within tol of an
// occluder edge.
bool NearOccluderEdge(const LightSet& s, const CVector& p, double tol) {
  const lbsp_ref::V3 a{p.x, p.y, p.z};
  const lbsp_ref::V3 b = s.day ? lbsp_ref::V3{p.x - 1000.0 * s.at.x, p.y - 1000.0 * s.at.y, p.z - 1000.0 * s.at.z}
                               : lbsp_ref::V3{s.at.x, s.at.y, s.at.z};
  const float* v = s.vertices.data();
  for (size_t t = 0; t < s.triangles.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      const float* x = v + 3 * s.triangles[t + e];
      const float* y = v + 3 * s.triangles[t + (e + 1) % 3];
      if (SegmentDistance(a, b, {x[0], x[1], x[2]}, {y[0], y[1], y[2]}) <= tol) return true;
    }
  return false;
}

void BuildBsps(QEL* q, Bench* b) {
  for (int l = 0; l < lightscenes::kTownLights; ++l) {
    townbench::BuildLight(q, l);
    if (b) KeepOccluders(q, &b->sets[l]);
  }
  townbench::BuildDayLight(q);
  if (b) KeepOccluders(q, &b->sets[kSets - 1]);
}

void RunOurs(const Bench& b, unsigned char* out) {
  for (const LightSet& s : b.sets)
    for (size_t k = s.first; k < s.end; ++k) out[k] = s.bsp->Lighted(b.points[k]);
}

void RunPeer(const Bench& b, unsigned char* out) {
  for (int i = 0; i < kSets; ++i) {
    const LightSet& s = b.sets[i];
    for (size_t k = s.first; k < s.end; ++k) out[k] = PeerLit(b.scenes[i], s, b.points[k]);
  }
}

void RunLiteral(const Bench& b, unsigned char* out) {
  for (const LightSet& s : b.sets)
    for (size_t k = s.first; k < s.end; ++k) out[k] = lbsp_literal::Lighted(*s.bsp, b.points[k]);
}

Bench& Prepared() {
  static Bench b;
  if (b.ready) return b;
  b.ready = true;
  Town& t = townbench::TownScene();
  QEL* q = t.q;
  auto start = std::chrono::steady_clock::now();
  BuildBsps(q, &b);
  b.bspBuild = townbench::Seconds(start);
  b.device = rtcNewDevice("threads=1");
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSets; ++i) b.scenes[i] = OccluderScene(b.device, b.sets[i]);
  b.bvhBuild = townbench::Seconds(start);

  for (int i = 0; i < kSets; ++i) {
    LightSet& s = b.sets[i];
    s.day = i == kSets - 1;
    s.bsp = s.day ? q->BSPDayLight : q->BSPLights[i];
    s.at = s.day ? q->DayLightVector : townbench::LightAt(q, i);
    s.first = b.points.size();
    const size_t share = kPoints / kSets + (i < (int)(kPoints % kSets) ? 1 : 0);
    Receivers(q, s, share, townbench::kSeed + (unsigned)i, &b.points);
    s.end = b.points.size();
  }
  b.ours.assign(b.points.size(), 0);
  b.peer.assign(b.points.size(), 0);
  RunOurs(b, b.ours.data());
  RunPeer(b, b.peer.data());
  for (size_t k = 0; k < b.points.size(); ++k) b.lit += b.ours[k];
  printf("Light town: %zu points; BSP build %.3f s (16 lights and the day light, indexed), BVH build %.3f s\n",
         b.points.size(), b.bspBuild, b.bvhBuild);
  fflush(stdout);
  for (int i = 0; i < kSets; ++i) {
    const LightSet& s = b.sets[i];
    // One untimed-loop pass of each side over this light's points, and the
    // trees the index lists per point on average.
    auto at = std::chrono::steady_clock::now();
    long lit = 0, listed = 0, unindexed = 0;
    for (size_t k = s.first; k < s.end; ++k) lit += s.bsp->Lighted(b.points[k]);
    const double oursSeconds = townbench::Seconds(at);
    at = std::chrono::steady_clock::now();
    for (size_t k = s.first; k < s.end; ++k) benchmark::DoNotOptimize(PeerLit(b.scenes[i], s, b.points[k]));
    const double peerSeconds = townbench::Seconds(at);
    for (size_t k = s.first; k < s.end; ++k) {
      const int* first = nullptr;
      const int* end = nullptr;
      if (s.bsp->QueryIndex && s.bsp->QueryIndex->Find(b.points[k], &first, &end))
        listed += end - first;
      else
        ++unindexed;
    }
    printf("  %s %2d: ours %.1f ms, peer %.1f ms; %.1f trees listed a point, %ld points walk every tree;"
           " index of %zu entries and %zu blocks of up to three nodes\n",
           s.day ? "day light" : "light    ", s.day ? 0 : i, 1e3 * oursSeconds, 1e3 * peerSeconds,
           (double)listed / (double)std::max<size_t>(1, s.end - s.first), unindexed,
           s.bsp->QueryIndex ? s.bsp->QueryIndex->Entries.size() : 0,
           s.bsp->QueryIndex ? s.bsp->QueryIndex->Nodes.size() : 0);
    long d = 0, near = 0;
    lit = 0;
    std::vector<size_t> differing;
    for (size_t k = s.first; k < s.end; ++k) {
      lit += b.ours[k];
      if (b.ours[k] != b.peer[k]) differing.push_back(k);
    }
    d = (long)differing.size();
    long oursLit = 0, underStreets = 0;
    for (size_t k : differing) {
      oursLit += b.ours[k];
      underStreets += b.points[k].y < kStreetLevel;
    }
    // The edge test scans every occluder: a spread sample of the differing points.
    const size_t step = std::max<size_t>(1, differing.size() / kEdgeSample);
    long checked = 0;
    for (size_t j = 0; j < differing.size(); j += step, ++checked)
      near += NearOccluderEdge(s, b.points[differing[j]], 0.05);
    b.differ += d;
    b.differNearEdge += near;
    printf("  %s %2d: %zu points, %ld lit, %d trees, %zu occluder faces; answers differ on %ld"
           " (%ld lit by ours only, %ld under the streets' plane; of %ld checked, %ld near an edge)\n",
           s.day ? "day light" : "light    ", s.day ? 0 : i, s.end - s.first, lit, s.bsp ? s.bsp->Roots.Count() : 0,
           s.triangles.size() / 3, d, oursLit, underStreets, checked, near);
    fflush(stdout);
  }
  fflush(stdout);
  return b;
}

void BM_TownLighted(benchmark::State& st) {
  Bench& b = Prepared();
  std::vector<unsigned char>& out = b.ours;
  for (auto _ : st) {
    RunOurs(b, out.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * (long)b.points.size());
  st.counters["lit"] = (double)b.lit;
  st.counters["differ"] = (double)b.differ;
  st.counters["differ_near_edge_of_sample"] = (double)b.differNearEdge;
}

void BM_TownOccluded(benchmark::State& st) {
  Bench& b = Prepared();
  std::vector<unsigned char>& out = b.peer;
  for (auto _ : st) {
    RunPeer(b, out.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * (long)b.points.size());
}

// The plain walk; its answers must be the indexed walk's.
void BM_TownLiteralWalk(benchmark::State& st) {
  Bench& b = Prepared();
  std::vector<unsigned char> out(b.points.size());
  for (auto _ : st) {
    RunLiteral(b, out.data());
    benchmark::ClobberMemory();
  }
  long differ = 0;
  for (size_t k = 0; k < out.size(); ++k) differ += out[k] != b.ours[k];
  if (differ) st.SkipWithError(("the plain walk differs from Lighted on " + std::to_string(differ) + " points").c_str());
  st.SetItemsProcessed(st.iterations() * (long)b.points.size());
}

// Every BSP of the town rebuilt and indexed.
void BM_TownBspBuild(benchmark::State& st) {
  Bench& b = Prepared();
  QEL* q = townbench::TownScene().q;
  for (auto _ : st) BuildBsps(q, nullptr);
  // The trees are new: the sets point at the same CBSPLight objects.
  (void)b;
}

// Every peer scene built from the kept faces.
void BM_TownBvhBuild(benchmark::State& st) {
  Bench& b = Prepared();
  for (auto _ : st)
    for (int i = 0; i < kSets; ++i) rtcReleaseScene(OccluderScene(b.device, b.sets[i]));
}

BENCHMARK(BM_TownLighted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TownOccluded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TownLiteralWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_TownBspBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TownBvhBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void LightBspPairs() {
  AddPair("Lighted, 1M town points (16 lights and the day light) vs Embree 3 rtcOccluded1",
          "BM_TownLighted/real_time", "BM_TownOccluded/real_time", 2.0);
}
const BenchSetup lightBspSetup(LightBspPairs);

}  // namespace
