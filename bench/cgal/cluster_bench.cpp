// Delaunay (the vertex clustering) of a textured bumpy sphere of about 1M faces
// beside meshoptimizer's meshopt_simplifySloppy to the face count the
// clustering gives. The clustering changes its object: it gets a fresh copy
// outside the timing. Both face counts are checked before timing. The warm
// rows time calls after an untimed one on each side (memory freed for a second
// or more goes back to this machine's host, and the next call meets it cold);
// the first-call rows time one call in a fresh child.
#include <benchmark/benchmark.h>

#if defined(VELMORA_MESHOPTIMIZER)
#include <math.h>
#include <stdlib.h>

#include <meshoptimizer.h>

#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "first_call.h"
#include "mesh/object/object3d.h"
#include "modelling/decimate/cluster.h"
#include "pairs.h"

namespace {

// 2 x 708 x 707 = 1,001,112 faces, mapped round the sphere, texture slot 0.
CObject3D* Source() {
  static CObject3D* o = [] {
    CObject3D* s = new CObject3D;
    BooleanBumpySphere(s, 1.0f, 708, 0.08f, 1.0f, CVector{0.013f, 0.011f, 0.017f});
    for (int i = 0; i < s->nVertices; ++i) {
      CVertex& v = s->Vertices[i];
      CVector d = v.Stok - CVector{0.013f, 0.011f, 0.017f};
      d.Normalise();
      v.Map.x = atan2f(d.z, d.x) * 0.15915494f + 0.5f;
      v.Map.y = acosf(d.y < -1 ? -1 : d.y > 1 ? 1 : d.y) * 0.31830989f;
    }
    for (int i = 0; i < s->nFaces; ++i) s->Faces[i].nT = 0;
    return s;
  }();
  return o;
}

// A 256 x 256 texture of colour bands.
const std::vector<unsigned char>& Texture() {
  static const std::vector<unsigned char> t = [] {
    std::vector<unsigned char> p(256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        unsigned char* c = &p[(size_t)(x + 256 * y) * 4];
        c[0] = (unsigned char)(x ^ y), c[1] = (unsigned char)(3 * x), c[2] = (unsigned char)(5 * y), c[3] = 255;
      }
    return p;
  }();
  return t;
}

// Clusters a copy; the face count of the result.
int Ours(CObject3D* copy) {
  const ClusterImage slot = {Texture().data(), 256, 256};
  ClusterTexture texture;
  const int faces = Delaunay(copy, &slot, 1, 1, &texture) ? copy->nFaces : -1;
  free(texture.Pixels);
  return faces;
}

// The sphere's own index and position arrays, as meshoptimizer is given them.
struct Indexed {
  std::vector<unsigned> indices;
  std::vector<float> positions;
};

const Indexed& Arrays() {
  static const Indexed a = [] {
    const CObject3D* o = Source();
    Indexed r;
    r.indices.reserve((size_t)o->nFaces * 3);
    for (int i = 0; i < o->nFaces; ++i)
      r.indices.insert(r.indices.end(), {(unsigned)o->Faces[i].v0, (unsigned)o->Faces[i].v1, (unsigned)o->Faces[i].v2});
    r.positions.reserve((size_t)o->nVertices * 3);
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& p = o->Vertices[i].Stok;
      r.positions.insert(r.positions.end(), {p.x, p.y, p.z});
    }
    return r;
  }();
  return a;
}

size_t Peer(std::vector<unsigned>& out, size_t faces) {
  const Indexed& a = Arrays();
  return meshopt_simplifySloppy(out.data(), a.indices.data(), a.indices.size(), a.positions.data(),
                                a.positions.size() / 3, sizeof(float) * 3, faces * 3, 1.0f, nullptr) /
         3;
}

void Register() {
  CObject3D* first = Source()->Duplicate2();
  const int want = Ours(first);
  DeleteObject(first);
  benchmark::RegisterBenchmark("delaunay_clustering/1M", [want](benchmark::State& s) {
    std::vector<unsigned> out(Arrays().indices.size());
    const size_t theirs = Peer(out, (size_t)want);
    // The peer reaches the count from below, within 5%.
    if (want <= 0 || theirs > (size_t)want || theirs < (size_t)(want * 0.95)) {
      s.SkipWithError(("faces " + std::to_string(want) + " / " + std::to_string(theirs)).c_str());
      return;
    }
    CObject3D* warm = Source()->Duplicate2();
    Ours(warm);
    DeleteObject(warm);
    int faces = 0;
    for (auto _ : s) {
      s.PauseTiming();
      CObject3D* copy = Source()->Duplicate2();
      s.ResumeTiming();
      faces = Ours(copy);
      s.PauseTiming();
      DeleteObject(copy);
      s.ResumeTiming();
    }
    s.counters["faces"] = faces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("meshopt_simplify_sloppy/1M", [want](benchmark::State& s) {
    size_t faces = 0;
    {
      std::vector<unsigned> warm(Arrays().indices.size());
      Peer(warm, (size_t)want);
    }
    for (auto _ : s) {
      // A fresh output per call, as the clustering makes its arrays per call.
      std::vector<unsigned> out(Arrays().indices.size());
      faces = Peer(out, (size_t)want);
    }
    s.counters["faces"] = (double)faces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  // First calls, each in a fresh child that copies the input before the timing.
  benchmark::RegisterBenchmark("delaunay_clustering_first_call/1M", [want](benchmark::State& s) {
    CObject3D* copy = nullptr;
    TimeFirstCalls(
        s, [&] { copy = Source()->Duplicate2(); }, [&] { return Ours(copy) == want; }, "the first call failed");
  })->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("meshopt_simplify_sloppy_first_call/1M", [want](benchmark::State& s) {
    TimeFirstCalls(
        s, nullptr,
        [want] {
          std::vector<unsigned> out(Arrays().indices.size());
          const size_t theirs = Peer(out, (size_t)want);
          return theirs <= (size_t)want && theirs >= (size_t)(want * 0.95);
        },
        "the first call failed");
  })->Unit(benchmark::kMillisecond)->UseManualTime();
  AddPair("Delaunay clustering vs meshopt_simplifySloppy, warm", "delaunay_clustering/1M/real_time",
          "meshopt_simplify_sloppy/1M/real_time", 2.0);
  AddPair("Delaunay clustering vs meshopt_simplifySloppy, first call", "delaunay_clustering_first_call/1M/manual_time",
          "meshopt_simplify_sloppy_first_call/1M/manual_time", 2.0);
}
const BenchSetup setup(Register);

}  // namespace
#endif
