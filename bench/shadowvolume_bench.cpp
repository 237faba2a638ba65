// The four edge-buffer builders of stencil shadow volumes beside a plain
// std::unordered_map collection of the same directed edges, on rolling height
// fields of 10,000, 16,000 and 100,000 shared vertices. Besides the times, each
// benchmark reports the bytes allocated while one build runs (peak above the
// start, through a counting malloc in this program).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "mesh/normals.h"
#include "mesh/object3d.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/vertexbuffer.h"

// ---------------------------------------------------------------------------
// Counting allocator: glibc's own functions underneath, sizes taken from
// malloc_usable_size, counted only while a measure runs. Left out under the
// address sanitizer, which has its own allocator (the counters then read 0).

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_BENCH_NO_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_BENCH_NO_COUNT 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long long> live{0};
std::atomic<long long> peak{0};
}  // namespace

#ifndef VELMORA_BENCH_NO_COUNT
namespace {
void Counted(long long delta) {
  const long long now = live.fetch_add(delta, std::memory_order_relaxed) + delta;
  long long p = peak.load(std::memory_order_relaxed);
  while (now > p && !peak.compare_exchange_weak(p, now, std::memory_order_relaxed)) {
  }
}
}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  if (p && counting.load(std::memory_order_relaxed)) Counted((long long)malloc_usable_size(p));
  return p;
}
void* calloc(size_t n, size_t m) {
  void* p = __libc_calloc(n, m);
  if (p && counting.load(std::memory_order_relaxed)) Counted((long long)malloc_usable_size(p));
  return p;
}
void* realloc(void* old, size_t n) {
  const long long before = old && counting.load(std::memory_order_relaxed) ? (long long)malloc_usable_size(old) : 0;
  void* p = __libc_realloc(old, n);
  if (counting.load(std::memory_order_relaxed)) {
    if (p)
      Counted((long long)malloc_usable_size(p) - before);
    else if (n == 0)
      Counted(-before);
  }
  return p;
}
void free(void* p) {
  if (p && counting.load(std::memory_order_relaxed)) Counted(-(long long)malloc_usable_size(p));
  __libc_free(p);
}
}
#endif

namespace {

// Peak bytes above the start while f runs once.
template <class F>
long long PeakBytes(F&& f) {
  live = 0;
  peak = 0;
  counting = true;
  f();
  counting = false;
  return peak.load();
}

struct Lcg {
  unsigned state;
  unsigned Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
  float Unit() { return (float)(Next() & 0xFFFF) * (1.0f / 65536.0f); }
};

// A height field of w x h shared vertices with a little noise, so that no two
// neighbouring faces are coplanar; two faces a cell, normals from the positions.
CObject3D* Field(int w, int h) {
  CObject3D* o = new CObject3D;
  o->Init(w * h, 2 * (w - 1) * (h - 1));
  Lcg rng{7};
  for (int z = 0; z < h; ++z)
    for (int x = 0; x < w; ++x) {
      CVertex& v = o->Vertices[z * w + x];
      v.Stok.Init((float)x, 2.0f * sinf(0.1f * (float)x) * cosf(0.07f * (float)z) + 0.01f * rng.Unit(), (float)z);
      v.Norm.Init(0, 1, 0);
    }
  int f = 0;
  for (int z = 0; z + 1 < h; ++z)
    for (int x = 0; x + 1 < w; ++x) {
      const int a = z * w + x, b = a + 1, c = a + w + 1, d = a + w;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(a, d, c);
    }
  for (int k = 0; k < o->nFaces; ++k) FaceNormalePrecalcBase(&o->Faces[k], o);
  return o;
}

// The peer: directed edges keyed by their vertex pair; an edge met in the other
// direction takes the face as its second, otherwise it is new, in the order of
// its first face.
struct PeerEdge {
  int a, b, f1, f2;
};

size_t PeerCollect(const CObject3D* o, std::vector<PeerEdge>& edges) {
  std::unordered_map<uint64_t, int> seen;
  seen.reserve(3 * (size_t)o->nFaces);
  edges.clear();
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const int c[3] = {face.v0, face.v1, face.v2};
    for (int k = 0; k < 3; ++k) {
      const int a = c[k], b = c[(k + 1) % 3];
      auto back = seen.find((uint64_t)(uint32_t)b << 32 | (uint32_t)a);
      if (back != seen.end() && edges[back->second].f2 < 0) {
        edges[back->second].f2 = f;
        continue;
      }
      const uint64_t key = (uint64_t)(uint32_t)a << 32 | (uint32_t)b;
      if (seen.emplace(key, (int)edges.size()).second) edges.push_back(PeerEdge{a, b, f, -1});
    }
  }
  return edges.size();
}

struct Size {
  const char* label;
  int w, h;
};
const Size kSizes[] = {{"10k", 100, 100}, {"16k", 128, 125}, {"100k", 400, 250}};

struct Builder {
  const char* name;
  const char* label;
  void (CVertexBuffer::*build)(CObject3D*);
};
const Builder kBuilders[] = {
    {"edges", "CreateDegeneratedEdges", &CVertexBuffer::CreateDegeneratedEdges},
    {"edges_dynamic", "CreateDegeneratedEdgesDynamic", &CVertexBuffer::CreateDegeneratedEdgesDynamic},
    {"edges_merged", "CreateDegeneratedEdgesDynamicMerged", &CVertexBuffer::CreateDegeneratedEdgesDynamicMerged},
    {"edges_facing", "CreateDegeneratedEdgesDynamicFacing", &CVertexBuffer::CreateDegeneratedEdgesDynamicFacing},
};

void BuildOnce(const Builder& b, CObject3D* o) {
  CVertexBuffer vb;
  (vb.*b.build)(o);
  benchmark::DoNotOptimize(vb.index_count);
  if (vb.cap_buffer) {
    vb.cap_buffer->Release();
    delete vb.cap_buffer;
    vb.cap_buffer = nullptr;
  }
  vb.Release();
  DuzodClearLog();
}

void Register() {
  InstallRecordingOnce();
  for (const Size& size : kSizes) {
    CObject3D* o = Field(size.w, size.h);  // kept for the whole run
    const std::string peer = std::string("hashmap_edges/") + size.label;
    benchmark::RegisterBenchmark(peer.c_str(), [o](benchmark::State& s) {
      std::vector<PeerEdge> edges;
      for (auto _ : s) {
        std::vector<PeerEdge> fresh;
        benchmark::DoNotOptimize(PeerCollect(o, fresh));
      }
      s.counters["edges"] = (double)PeerCollect(o, edges);
      s.counters["alloc_bytes"] = (double)PeakBytes([o] {
        std::vector<PeerEdge> fresh;
        benchmark::DoNotOptimize(PeerCollect(o, fresh));
      });
    })->Unit(benchmark::kMillisecond);
    for (const Builder& b : kBuilders) {
      const std::string ours = std::string(b.name) + "/" + size.label;
      const Builder* bp = &b;
      benchmark::RegisterBenchmark(ours.c_str(), [o, bp](benchmark::State& s) {
        for (auto _ : s) BuildOnce(*bp, o);
        s.counters["alloc_bytes"] = (double)PeakBytes([o, bp] { BuildOnce(*bp, o); });
      })->Unit(benchmark::kMillisecond);
      AddPair(std::string(b.label) + " " + size.label + " vertices vs unordered_map edges", ours, peer, 1.0);
    }
  }
}

const BenchSetup setup(Register);

}  // namespace
