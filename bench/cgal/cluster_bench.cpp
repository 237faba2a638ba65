// Delaunay (the vertex clustering) of a textured bumpy sphere of about 200k, 1M
// and 2M faces beside meshoptimizer's meshopt_simplifySloppy to the face count
// the clustering gives. The clustering changes its object: it gets a fresh copy
// outside the timing. Both face counts are checked before timing. The warm
// rows time calls after an untimed one on each side (memory freed for a second
// or more goes back to this machine's host, and the next call meets it cold);
// the first-call rows time one call in a fresh child, with its peak memory
// (peak_MiB), before the other rows.
#include <benchmark/benchmark.h>

#if defined(VELMORA_MESHOPTIMIZER)
#include <math.h>
#include <stdlib.h>

#include <meshoptimizer.h>

#include <map>
#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "fresh_call.h"
#include "mesh/object/object3d.h"
#include "modelling/decimate/cluster.h"
#include "pairs.h"

namespace {

// 2 x n x (n - 1) faces: 200,344, 1,001,112 and 2,002,000.
const struct {
  const char* tag;
  int n;
} kSizes[] = {{"200k", 317}, {"1M", 708}, {"2M", 1001}};

// The sphere of n segments, mapped round the sphere, texture slot 0; made on
// first use and kept.
CObject3D* Source(int n) {
  static std::map<int, CObject3D*> made;
  CObject3D*& o = made[n];
  if (!o) {
    CObject3D* s = new CObject3D;
    BooleanBumpySphere(s, 1.0f, n, 0.08f, 1.0f, CVector{0.013f, 0.011f, 0.017f});
    for (int i = 0; i < s->nVertices; ++i) {
      CVertex& v = s->Vertices[i];
      CVector d = v.Stok - CVector{0.013f, 0.011f, 0.017f};
      d.Normalise();
      v.Map.x = atan2f(d.z, d.x) * 0.15915494f + 0.5f;
      v.Map.y = acosf(d.y < -1 ? -1 : d.y > 1 ? 1 : d.y) * 0.31830989f;
    }
    for (int i = 0; i < s->nFaces; ++i) s->Faces[i].nT = 0;
    o = s;
  }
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

// Clusters a copy; the face count of the result (and in collapsed, when
// given, the number of faces it rebuilt).
int Ours(CObject3D* copy, int* collapsed = nullptr) {
  const ClusterImage slot = {Texture().data(), 256, 256};
  ClusterTexture texture;
  const int faces = Delaunay(copy, &slot, 1, 1, &texture) ? copy->nFaces : -1;
  if (collapsed) *collapsed = texture.Collapsed;
  free(texture.Pixels);
  return faces;
}

// The sphere's own index and position arrays, as meshoptimizer is given them.
struct Indexed {
  std::vector<unsigned> indices;
  std::vector<float> positions;
};

const Indexed& Arrays(int n) {
  static std::map<int, Indexed> made;
  Indexed& r = made[n];
  if (r.indices.empty()) {
    const CObject3D* o = Source(n);
    r.indices.reserve((size_t)o->nFaces * 3);
    for (int i = 0; i < o->nFaces; ++i)
      r.indices.insert(r.indices.end(), {(unsigned)o->Faces[i].v0, (unsigned)o->Faces[i].v1, (unsigned)o->Faces[i].v2});
    r.positions.reserve((size_t)o->nVertices * 3);
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& p = o->Vertices[i].Stok;
      r.positions.insert(r.positions.end(), {p.x, p.y, p.z});
    }
  }
  return r;
}

size_t Peer(int n, std::vector<unsigned>& out, size_t faces) {
  const Indexed& a = Arrays(n);
  return meshopt_simplifySloppy(out.data(), a.indices.data(), a.indices.size(), a.positions.data(),
                                a.positions.size() / 3, sizeof(float) * 3, faces * 3, 1.0f, nullptr) /
         3;
}

// The face count of the clustering of the sphere of n segments, made on first
// use and kept; the peer is asked for it.
int Want(int n) {
  static std::map<int, int> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  CObject3D* first = Source(n)->Duplicate2();
  const int want = Ours(first);
  DeleteObject(first);
  made[n] = want;
  return want;
}

void RegisterSize(const char* tag, int n) {
  const std::string size = std::string("/") + tag;
  benchmark::RegisterBenchmark(("delaunay_clustering" + size).c_str(), [n](benchmark::State& s) {
    const int want = Want(n);
    std::vector<unsigned> out(Arrays(n).indices.size());
    const size_t theirs = Peer(n, out, (size_t)want);
    // The peer reaches the count from below, within 5%.
    if (want <= 0 || theirs > (size_t)want || theirs < (size_t)(want * 0.95)) {
      s.SkipWithError(("faces " + std::to_string(want) + " / " + std::to_string(theirs)).c_str());
      return;
    }
    CObject3D* warm = Source(n)->Duplicate2();
    Ours(warm);
    DeleteObject(warm);
    int faces = 0, rebuilt = 0, vertices = 0;
    for (auto _ : s) {
      s.PauseTiming();
      CObject3D* copy = Source(n)->Duplicate2();
      s.ResumeTiming();
      faces = Ours(copy, &rebuilt);
      s.PauseTiming();
      vertices = copy->nVertices;
      DeleteObject(copy);
      s.ResumeTiming();
    }
    s.counters["faces"] = faces;
    s.counters["rebuilt"] = rebuilt;
    s.counters["vertices"] = vertices;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark(("meshopt_simplify_sloppy" + size).c_str(), [n](benchmark::State& s) {
    const int want = Want(n);
    size_t faces = 0;
    {
      std::vector<unsigned> warm(Arrays(n).indices.size());
      Peer(n, warm, (size_t)want);
    }
    for (auto _ : s) {
      // A fresh output per call, as the clustering makes its arrays per call.
      std::vector<unsigned> out(Arrays(n).indices.size());
      faces = Peer(n, out, (size_t)want);
    }
    s.counters["faces"] = (double)faces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair(std::string("Delaunay clustering ") + tag + " vs meshopt_simplifySloppy, warm",
          "delaunay_clustering" + size + "/real_time", "meshopt_simplify_sloppy" + size + "/real_time", 2.0);
}

// First calls, each in a fresh child that copies the input before the timing;
// the warm rows check both counts. Both sides make the same inputs first.
void RegisterFirstCall(const char* tag, int n) {
  const std::string size = std::string("/") + tag;
  benchmark::RegisterBenchmark(("delaunay_clustering_first_call" + size).c_str(), [n](benchmark::State& s) {
    Want(n);
    Arrays(n);
    CObject3D* copy = nullptr;
    FirstCalls(
        s, [&] { copy = Source(n)->Duplicate2(); }, [&] { Ours(copy); });
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  benchmark::RegisterBenchmark(("meshopt_simplify_sloppy_first_call" + size).c_str(), [n](benchmark::State& s) {
    const size_t want = (size_t)Want(n);
    Arrays(n);
    FirstCalls(s, [&] {
      std::vector<unsigned> out(Arrays(n).indices.size());
      Peer(n, out, want);
    });
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  AddPair(std::string("Delaunay clustering ") + tag + " vs meshopt_simplifySloppy, first call",
          "delaunay_clustering_first_call" + size + "/iterations:3/manual_time",
          "meshopt_simplify_sloppy_first_call" + size + "/iterations:3/manual_time", 2.0);
}

void Register() {
  // The first calls run before the rest: a child forked from a heap with freed
  // blocks reuses pages the trim does not hand back, and shows less memory.
  for (const auto& size : kSizes) RegisterFirstCall(size.tag, size.n);
  for (const auto& size : kSizes) RegisterSize(size.tag, size.n);
}
const BenchSetup setup(Register);

}  // namespace
#endif
