// DUMP_ERL over a seeded 100k-face scene beside Embree 3 doing the same job:
// the world transforms, a BVH of the world triangles (built in the timed loop,
// as our buckets are), the same n^2 vertical rays with every hit collected
// through an intersection filter, then the same sorting, cleaning, levels,
// colours (our FaceColor) and file. Both files must hold the same crossings
// (up to the order of equal z) before timing. One thread each (Embree's
// device is made with threads=1). LOAD_ERL of our files is timed alone.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/scene/erl.h"
#include "pairs.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "test_rng.h"

namespace {

// 50 spheres of 1,984 faces and 67 boxes: 100,004 faces, some overlapping;
// every fourth object textured (256 x 256).
void ErlBenchScene() {
  static bool made = false;
  if (made) return;
  made = true;
  PatternTexture(1, 256, 256, 255);
  Rng rng{20261229u};
  auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * (float)rng.Below(1u << 20) / (float)(1u << 20); };
  for (int i = 0; i < 117; ++i) {
    CObject3D* o = new CObject3D;
    if (i < 50)
      o->Sphere(uniform(0.6f, 1.8f), 32);
    else
      o->Cube2(uniform(0.3f, 2.0f), uniform(0.3f, 2.0f), uniform(0.3f, 2.0f));
    o->Coo.Init(uniform(-8, 8), uniform(-8, 8), uniform(-4, 4));
    o->Rot.Init(uniform(0, 360), uniform(0, 360), uniform(0, 360));
    o->Status = i % 3 != 0;
    if (i % 4 == 0) o->FillTexture(1);
    if (i % 2) Scene.World[Scene.nbWorld++] = o;
    else Scene.Added[Scene.nbAdded++] = o;
  }
}

std::string ErlBenchPath(const char* who, int n) {
  return "/tmp/velmora_erl_bench_" + std::to_string((long)getpid()) + "_" + who + "_" + std::to_string(n) + ".erl";
}

// The peer.
struct ErlPeerHit {
  float z, nz;
  int obj, face;
};

struct ErlPeerContext {
  RTCIntersectContext ctx;  // first: the filter gets this address back
  std::vector<ErlPeerHit>* hits;
};

struct ErlPeerGeometry {
  int obj;
  bool reversed;
  CObject3D* o;
};

void ErlPeerFilter(const RTCFilterFunctionNArguments* args) {
  const ErlPeerGeometry* g = (const ErlPeerGeometry*)args->geometryUserPtr;
  ErlPeerContext* c = (ErlPeerContext*)args->context;
  RTCRay* ray = (RTCRay*)args->ray;
  RTCHit* hit = (RTCHit*)args->hit;
  const float nz = g->o->Faces[hit->primID].NormCalc.z;
  c->hits->push_back({ray->org_z + ray->tfar, g->reversed ? -nz : nz, g->obj, (int)hit->primID});
  args->valid[0] = 0;  // go on: every hit is wanted
}

void ErlPut16(std::vector<unsigned char>& out, int v) {
  out.push_back((unsigned char)(v & 255));
  out.push_back((unsigned char)(v >> 8 & 255));
}

bool ErlPeerDump(RTCDevice device, const char* path, int n) {
  std::vector<ErlPeerGeometry> geo;
  for (int i = 0; i < Scene.nbWorld; ++i) geo.push_back({(int)geo.size(), Scene.World[i]->Status == 0, Scene.World[i]});
  for (int i = 0; i < Scene.nbAdded; ++i) geo.push_back({(int)geo.size(), true, Scene.Added[i]});
  CVector mn = {100000, 100000, 100000}, mx = {-100000, -100000, -100000};
  RTCScene scene = rtcNewScene(device);
  for (ErlPeerGeometry& g : geo) {
    CObject3D* o = g.o;
    o->Calculate();
    RTCGeometry t = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    float* v = (float*)rtcSetNewGeometryBuffer(t, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                               (size_t)o->nVertices);
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& p = o->Vertices[i].Calc;
      v[3 * i] = p.x, v[3 * i + 1] = p.y, v[3 * i + 2] = p.z;
      mn.Init(std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z));
      mx.Init(std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z));
    }
    unsigned* f = (unsigned*)rtcSetNewGeometryBuffer(t, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                                     (size_t)o->nFaces);
    for (int i = 0; i < o->nFaces; ++i)
      f[3 * i] = o->Faces[i].v0, f[3 * i + 1] = o->Faces[i].v1, f[3 * i + 2] = o->Faces[i].v2;
    rtcSetGeometryUserData(t, &g);
    rtcSetGeometryIntersectFilterFunction(t, ErlPeerFilter);
    rtcCommitGeometry(t);
    rtcAttachGeometry(scene, t);
    rtcReleaseGeometry(t);
  }
  rtcCommitScene(scene);
  const CVector margin = (mx - mn) * 0.1f;
  mn -= margin;
  mx += margin;

  std::vector<unsigned char> out(41);
  memcpy(out.data(), "ERLv1.2(c)RQT", 13);
  memcpy(&out[13], &n, 4);
  const float corners[6] = {mn.x, mn.y, mn.z, mx.x, mx.y, mx.z};
  memcpy(&out[17], corners, 24);
  std::vector<ErlPeerHit> hits;
  ErlPeerContext c;
  rtcInitIntersectContext(&c.ctx);
  c.hits = &hits;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      RTCRayHit rh;
      rh.ray.org_x = ERLRayCoord(mn.x, mx.x, x, n);
      rh.ray.org_y = ERLRayCoord(mn.y, mx.y, y, n);
      rh.ray.org_z = mn.z;
      rh.ray.dir_x = 0, rh.ray.dir_y = 0, rh.ray.dir_z = 1;
      rh.ray.tnear = 0, rh.ray.tfar = mx.z - mn.z;
      rh.ray.mask = ~0u, rh.ray.flags = 0, rh.ray.time = 0;
      rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
      hits.clear();
      rtcIntersect1(scene, &c.ctx, &rh);
      std::stable_sort(hits.begin(), hits.end(), [](const ErlPeerHit& a, const ErlPeerHit& b) { return a.z < b.z; });
      for (size_t i = 0; i + 1 < hits.size();) {
        if (hits[i].nz > 0 && hits[i + 1].nz > 0)
          hits.erase(hits.begin() + (long)i + 1);
        else if (hits[i].nz < 0 && hits[i + 1].nz < 0)
          hits.erase(hits.begin() + (long)i);
        else
          ++i;
      }
      ErlPut16(out, (int)hits.size());
      for (const ErlPeerHit& h : hits) {
        ErlPut16(out, ERLLevel(h.z, mn.z, mx.z, n));
        CVector p = {rh.ray.org_x, rh.ray.org_y, h.z};
        ErlPut16(out, FaceColor(geo[(size_t)h.obj].o, h.face, p));
      }
    }
  rtcReleaseScene(scene);
  FILE* fp = fopen(path, "wb");
  if (!fp) return false;
  const bool ok = fwrite(out.data(), 1, out.size(), fp) == out.size();
  return fclose(fp) == 0 && ok;
}

RTCDevice ErlPeerDevice() {
  static RTCDevice device = rtcNewDevice("threads=1");
  return device;
}

std::vector<unsigned char> ErlBenchRead(const std::string& path) {
  std::vector<unsigned char> b;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    unsigned char buf[65536];
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + k);
    fclose(f);
  }
  return b;
}

// Rays whose sorted (level, colour) lists differ; -1 when the files do not
// parse alike. Crossings: the total in a.
long ErlBenchDiffer(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int n, long* crossings) {
  if (a.size() < 41 || b.size() < 41 || memcmp(a.data(), b.data(), 41) != 0) return -1;
  size_t ia = 41, ib = 41;
  long differ = 0;
  *crossings = 0;
  auto ray = [](const std::vector<unsigned char>& f, size_t& at, std::vector<unsigned>& out) {
    out.clear();
    if (at + 2 > f.size()) return false;
    const int c = f[at] | f[at + 1] << 8;
    at += 2;
    if (at + 4 * (size_t)c > f.size()) return false;
    for (int k = 0; k < c; ++k, at += 4) out.push_back((unsigned)(f[at] | f[at + 1] << 8) << 16 | (f[at + 2] | f[at + 3] << 8));
    std::sort(out.begin(), out.end());
    return true;
  };
  std::vector<unsigned> ra, rb;
  for (long r = 0; r < (long)n * n; ++r) {
    if (!ray(a, ia, ra) || !ray(b, ib, rb)) return -1;
    *crossings += (long)ra.size();
    differ += ra != rb;
  }
  return ia == a.size() && ib == b.size() ? differ : -1;
}

void BM_DumpErl(benchmark::State& s) {
  ErlBenchScene();
  const int n = (int)s.range(0);
  const std::string ours = ErlBenchPath("ours", n), peer = ErlBenchPath("peer", n);
  if (!DUMP_ERL(ours.c_str(), n) || !ErlPeerDump(ErlPeerDevice(), peer.c_str(), n)) {
    s.SkipWithError("a file could not be written");
    return;
  }
  long crossings = 0;
  const long differ = ErlBenchDiffer(ErlBenchRead(ours), ErlBenchRead(peer), n, &crossings);
  // Rays grazing a shared edge may be met by one test and not the other.
  if (differ < 0 || differ > (long)n * n / 1000) {
    s.SkipWithError(("the files differ on " + std::to_string(differ) + " rays").c_str());
    return;
  }
  for (auto _ : s) benchmark::DoNotOptimize(DUMP_ERL(ours.c_str(), n));
  s.counters["crossings"] = (double)crossings;
  s.counters["rays_differ"] = (double)differ;
}

void BM_EmbreeErl(benchmark::State& s) {
  ErlBenchScene();
  const int n = (int)s.range(0);
  const std::string peer = ErlBenchPath("peer", n);
  for (auto _ : s) benchmark::DoNotOptimize(ErlPeerDump(ErlPeerDevice(), peer.c_str(), n));
}

void BM_LoadErl(benchmark::State& s) {
  ErlBenchScene();
  const int n = (int)s.range(0);
  const std::string ours = ErlBenchPath("ours", n);
  if (!DUMP_ERL(ours.c_str(), n)) {
    s.SkipWithError("the file could not be written");
    return;
  }
  CObject3D* first = LOAD_ERL(ours.c_str());
  if (!first) {
    s.SkipWithError("no mesh");
    return;
  }
  s.counters["faces"] = first->nFaces;
  DeleteObject(first);
  for (auto _ : s) {
    CObject3D* o = LOAD_ERL(ours.c_str());
    benchmark::DoNotOptimize(o);
    DeleteObject(o);
  }
}

BENCHMARK(BM_DumpErl)->Arg(96)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmbreeErl)->Arg(96)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadErl)->Arg(96)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

void ErlBenchPairs() {
  AddPair("DUMP_ERL n = 96, 100k faces vs Embree 3 all-hit rays", "BM_DumpErl/96/real_time",
          "BM_EmbreeErl/96/real_time", 2.0);
  AddPair("DUMP_ERL n = 256, 100k faces vs Embree 3 all-hit rays", "BM_DumpErl/256/real_time",
          "BM_EmbreeErl/256/real_time", 2.0);
}
const BenchSetup erlBenchSetup(ErlBenchPairs);

}  // namespace
