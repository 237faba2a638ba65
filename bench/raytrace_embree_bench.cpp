// The ray tracer's depth frame beside Embree 3 tracing the same primary rays
// (the pixel's PickVecteur ray, a segment of 100) over the same world
// triangles, faces turned away filtered out as the tracer's facing rule does,
// at 320 x 200 and 640 x 400: one thread each, then all workers each (Embree's
// rays split into rows over as many threads). The depths agree within 1e-4
// relative with the same misses before timing. Our tracer walks each object's
// faces after its pre-tests: Embree is the yardstick here, not a goal.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <thread>
#include <vector>

#include "mesh/object/object3d.h"
#include "pairs.h"
#include "publish/raytrace/frame.h"
#include "raytrace_scene.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

struct EmbreeDepth {
  RTCDevice device = nullptr;
  RTCScene scene = nullptr;
  std::vector<float> vertices;      // x, y, z, pad
  std::vector<unsigned> indices;    // three a triangle
  std::vector<CVector> normals;     // a triangle's world normal

  static void Facing(const RTCFilterFunctionNArguments* args) {
    const EmbreeDepth* e = static_cast<const EmbreeDepth*>(args->geometryUserPtr);
    const RTCRay* ray = reinterpret_cast<const RTCRay*>(args->ray);
    const RTCHit* hit = reinterpret_cast<const RTCHit*>(args->hit);
    const CVector d{ray->dir_x, ray->dir_y, ray->dir_z};
    if (!(e->normals[hit->primID].dot(d) < 0.0f)) args->valid[0] = 0;
  }

  // Every added object's faces in world coordinates, as the preparation left them.
  void Build() {
    device = rtcNewDevice("threads=1");
    for (int k = 0; k < Scene.nbAdded; ++k) {
      const CObject3D* o = Scene.Added[k];
      const unsigned base = (unsigned)(vertices.size() / 4);
      for (int i = 0; i < o->nVertices; ++i) {
        const CVector& p = o->Vertices[i].Calc;
        vertices.insert(vertices.end(), {p.x, p.y, p.z, 0.0f});
      }
      for (int f = 0; f < o->nFaces; ++f) {
        indices.insert(indices.end(), {base + (unsigned)o->Faces[f].v0, base + (unsigned)o->Faces[f].v1,
                                       base + (unsigned)o->Faces[f].v2});
        normals.push_back(o->Faces[f].NormCalc);
      }
    }
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, vertices.data(), 0,
                               4 * sizeof(float), vertices.size() / 4);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, indices.data(), 0,
                               3 * sizeof(unsigned), indices.size() / 3);
    rtcSetGeometryUserData(g, this);
    rtcSetGeometryIntersectFilterFunction(g, Facing);
    rtcCommitGeometry(g);
    scene = rtcNewScene(device);
    rtcSetSceneFlags(scene, RTC_SCENE_FLAG_ROBUST);  // watertight edges, as the tracer's rays find them
    rtcAttachGeometry(scene, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(scene);
  }

  // Rows [first, last) of a width x height depth image: the tracer's rays.
  void Rows(int width, int height, int first, int last, float* out) const {
    const CVector A{0, 0, 0};
    const float* m = Render.view.m;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    for (int row = first; row < last; ++row)
      for (int i = 0; i < width; ++i) {
        const float x = (float)((long long)i * RayBenchW / width);
        const float y = (float)((long long)row * RayBenchH / height);
        CVector D = Render.PickVecteur(x, y) - A;
        D.Normalise();
        RTCRayHit rh;
        rh.ray.org_x = A.x, rh.ray.org_y = A.y, rh.ray.org_z = A.z;
        rh.ray.dir_x = D.x, rh.ray.dir_y = D.y, rh.ray.dir_z = D.z;
        rh.ray.tnear = 0, rh.ray.tfar = 100.0f, rh.ray.mask = 0xffffffffu, rh.ray.flags = 0, rh.ray.time = 0;
        rh.hit.geomID = rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &rh);
        float value = -1.0f;
        if (rh.hit.geomID != RTC_INVALID_GEOMETRY_ID) {
          const CVector h = A + rh.ray.tfar * D;
          value = (h.x * m[2] + h.y * m[6] + h.z * m[10] + m[14]) / (h.x * m[3] + h.y * m[7] + h.z * m[11] + m[15]);
        }
        out[(size_t)row * width + i] = value;
      }
  }

  void Image(int width, int height, int threads, float* out) const {
    if (threads <= 1) return Rows(width, height, 0, height, out);
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k)
      pool.emplace_back([=] { Rows(width, height, height * k / threads, height * (k + 1) / threads, out); });
    for (std::thread& t : pool) t.join();
  }
};

EmbreeDepth& Embree() {
  static EmbreeDepth e;
  if (!e.scene) {
    RayBenchFrame();
    e.Build();
  }
  return e;
}

bool Agree(const std::vector<float>& a, const std::vector<float>& b, int width) {
  int bad = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const bool miss = a[i] == -1.0f;
    const bool same = miss == (b[i] == -1.0f) && (miss || fabsf(a[i] - b[i]) <= 1e-4f * fabsf(b[i]));
    if (!same && bad++ < 5)
      fprintf(stderr, "depth at (%d, %d): ours %.7g, Embree %.7g\n", (int)(i % width), (int)(i / width), a[i], b[i]);
  }
  return bad == 0;
}

// range(0): output width (height 5 / 8 of it); range(1): threads, 0 for all workers.
int Threads(const benchmark::State& s) { return s.range(1) > 0 ? (int)s.range(1) : RayWorkerCount(getNumCores()); }

void BM_RayDepth(benchmark::State& state) {
  const RayTrace& t = RayBenchFrame();
  const int w = (int)state.range(0), h = w * 5 / 8, threads = Threads(state);
  std::vector<float> ours((size_t)w * h), peer((size_t)w * h);
  RayPoolRestart(threads);
  RayTraceRows(t, RAY_DEPTH, w, h, ours.data());
  Embree().Image(w, h, threads, peer.data());
  if (!Agree(ours, peer, w)) {
    state.SkipWithError("the depths differ from Embree's");
    return;
  }
  for (auto _ : state) {
    RayTraceRows(t, RAY_DEPTH, w, h, ours.data());
    benchmark::DoNotOptimize(ours.data());
  }
  state.counters["rays/s"] = benchmark::Counter((double)w * h, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EmbreeDepth(benchmark::State& state) {
  const EmbreeDepth& e = Embree();
  const int w = (int)state.range(0), h = w * 5 / 8, threads = Threads(state);
  std::vector<float> peer((size_t)w * h);
  e.Image(w, h, threads, peer.data());
  for (auto _ : state) {
    e.Image(w, h, threads, peer.data());
    benchmark::DoNotOptimize(peer.data());
  }
  state.counters["rays/s"] = benchmark::Counter((double)w * h, benchmark::Counter::kIsIterationInvariantRate);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int w : {320, 640})
    for (int threads : {1, 0}) b->Args({w, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_RayDepth)->Apply(Sizes);
BENCHMARK(BM_EmbreeDepth)->Apply(Sizes);

BenchSetup pairs([] {
  for (int w : {320, 640})
    for (int threads : {1, 0}) {
      const std::string args = "/" + std::to_string(w) + "/" + std::to_string(threads) + "/real_time";
      AddPair("ray tracer depth " + std::to_string(w) + " x " + std::to_string(w * 5 / 8) + ", " +
                  (threads ? std::string("one thread") : std::string("all workers")) + " vs Embree (yardstick)",
              "BM_RayDepth" + args, "BM_EmbreeDepth" + args, 1000.0);
    }
});

}  // namespace
