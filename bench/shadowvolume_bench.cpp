// The four edge-buffer builders of stencil shadow volumes, each beside a plain
// build of the same buffer whose edges are collected in a std::unordered_map,
// on rolling height fields of 10,000, 16,000 and 100,000 shared vertices.
// Besides the times, each benchmark reports the bytes allocated while one build
// runs (peak above the start, through a counting malloc in this program).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/topology/normals.h"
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

// A height field of w x h shared vertices with noise enough that neighbouring
// faces meet at more than the dynamic builder's coplanar limit; two faces a
// cell, normals from the positions.
CObject3D* Field(int w, int h) {
  CObject3D* o = new CObject3D;
  o->Init(w * h, 2 * (w - 1) * (h - 1));
  Lcg rng{7};
  for (int z = 0; z < h; ++z)
    for (int x = 0; x < w; ++x) {
      CVertex& v = o->Vertices[z * w + x];
      v.Stok.Init((float)x, 2.0f * sinf(0.1f * (float)x) * cosf(0.07f * (float)z) + 0.25f * rng.Unit(), (float)z);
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


// ---------------------------------------------------------------------------
// The peer: each builder's edge buffer made the plain way, edges collected in a
// std::unordered_map keyed by the vertex pair (welding, for the dynamic
// builder, through a std::unordered_map of cells of side SMALLF searched over
// the 27 cells around), written straight into the same arrays through the same
// Init and uploads. The setup checks that both give the same buffer, so that
// the pair times the same work.

enum Kind { kPlain, kDynamic, kMerged, kFacing };

struct PeerEdge {
  int a, b, f1, f2;
};

struct CellKey {
  long long x, y, z;
  bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash {
  size_t operator()(const CellKey& k) const {
    return std::hash<long long>()(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
  }
};

// Each vertex takes the lowest earlier unwelded vertex closer than SMALLF.
std::vector<int> PeerWeld(const CObject3D* o) {
  const int nv = o->nVertices;
  const double d = SMALLF, d2 = d * d;
  std::vector<int> weld(nv);
  std::unordered_map<CellKey, std::vector<int>, CellHash> cells;
  cells.reserve((size_t)nv);
  for (int i = 0; i < nv; ++i) {
    weld[i] = i;
    const CVector& p = o->Vertices[i].Stok;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    const CellKey c{(long long)floor(p.x / d), (long long)floor(p.y / d), (long long)floor(p.z / d)};
    int best = -1;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          auto it = cells.find(CellKey{c.x + dx, c.y + dy, c.z + dz});
          if (it == cells.end()) continue;
          for (int j : it->second) {
            const CVector& q = o->Vertices[j].Stok;
            const double ex = (double)p.x - q.x, ey = (double)p.y - q.y, ez = (double)p.z - q.z;
            if ((best < 0 || j < best) && ex * ex + ey * ey + ez * ez < d2) best = j;
          }
        }
    if (best >= 0)
      weld[i] = best;
    else
      cells[c].push_back(i);
  }
  return weld;
}

// Edges in the order first met, each with the ends first met and the first face
// holding each (welded) direction.
void PeerEdges(const CObject3D* o, const int* weld, bool skipDegenerate, std::vector<PeerEdge>& edges) {
  auto w = [weld](int v) { return weld ? weld[v] : v; };
  std::unordered_map<uint64_t, int> at;
  at.reserve(3 * (size_t)o->nFaces / 2);
  edges.clear();
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (skipDegenerate && (face.v0 == face.v1 || face.v1 == face.v2 || face.v2 == face.v0)) continue;
    const int c[4] = {face.v0, face.v1, face.v2, face.v0};
    for (int k = 0; k < 3; ++k) {
      const int wa = w(c[k]), wb = w(c[k + 1]);
      if (weld && wa == wb) continue;
      const uint64_t key = (uint64_t)(uint32_t)std::min(wa, wb) << 32 | (uint32_t)std::max(wa, wb);
      auto found = at.emplace(key, (int)edges.size());
      if (found.second) {
        edges.push_back(PeerEdge{c[k], c[k + 1], f, wa == wb ? f : -1});
        continue;
      }
      PeerEdge& e = edges[found.first->second];
      if (e.f2 < 0 && w(e.a) == wb) e.f2 = f;
    }
  }
}

void Put(float* a, int i, const CVector& v) {
  a[3 * i] = v.x;
  a[3 * i + 1] = v.y;
  a[3 * i + 2] = v.z;
}

// Face f's corners at base + 3f with its normal (negated when asked), set 0
// (1, 1), sources when the arrays exist.
void PeerCaps(CVertexBuffer* vb, const CObject3D* o, int base, bool negate) {
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const int c[3] = {face.v0, face.v1, face.v2};
    const CVector n = negate ? -face.Norm : face.Norm;
    for (int k = 0; k < 3; ++k) {
      const int i = base + 3 * f + k;
      Put(vb->positions, i, o->Vertices[c[k]].Stok);
      Put(vb->normals, i, n);
      vb->texcoords0[2 * i] = vb->texcoords0[2 * i + 1] = 1;
      if (vb->source_vertex) {
        vb->source_vertex[i] = c[k];
        vb->source_face[i] = negate ? ~f : f;
      }
    }
  }
}

void PeerSources(CVertexBuffer* vb, int n) {
  free(vb->source_vertex);
  free(vb->source_face);
  vb->source_vertex = (int*)calloc((size_t)n + 1, sizeof(int));
  vb->source_face = (int*)calloc((size_t)n + 1, sizeof(int));
}

// The builder's buffer in vb, in format 4109.
void PeerBuild(Kind kind, CObject3D* o, CVertexBuffer* vb) {
  std::vector<int> weld;
  if (kind == kDynamic) weld = PeerWeld(o);
  std::vector<PeerEdge> all, kept;
  PeerEdges(o, kind == kDynamic ? weld.data() : nullptr, kind == kMerged || kind == kFacing, all);
  const std::vector<PeerEdge>* edges = &all;
  if (kind == kDynamic) {
    for (const PeerEdge& e : all)
      if (e.f2 >= 0 && e.f2 != e.f1 && o->Faces[e.f1].Norm.dot(o->Faces[e.f2].Norm) <= 1.0f - SMALLF2)
        kept.push_back(e);
    edges = &kept;
  }
  const int E = (int)edges->size(), F = kind == kMerged ? o->nFaces : 0;
  vb->format = 4109;
  vb->Init(4 * E + 3 * F, 6 * E + 3 * F, 0);
  vb->groups_used = 0;
  if (kind != kPlain && kind != kMerged) PeerSources(vb, 4 * E);
  for (int e = 0; e < E; ++e) {
    const PeerEdge& d = (*edges)[e];
    const bool both = d.f2 >= 0;
    const CVector n1 = o->Faces[d.f1].Norm;
    const CVector n2 = both ? o->Faces[d.f2].Norm : kind == kFacing ? n1 : -n1;
    const int ends[4] = {d.a, d.b, d.b, d.a};
    const int codes[4] = {d.f1, d.f1, both ? d.f2 : kind == kFacing ? d.f1 : ~d.f1,
                          both ? d.f2 : kind == kFacing ? d.f1 : ~d.f1};
    static const float kCorner[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int k = 0; k < 4; ++k) {
      const int i = 4 * e + k;
      Put(vb->positions, i, o->Vertices[ends[k]].Stok);
      Put(vb->normals, i, k < 2 ? n1 : n2);
      if (kind == kPlain || kind == kDynamic) {
        vb->texcoords0[2 * i] = kCorner[2 * k];
        vb->texcoords0[2 * i + 1] = kCorner[2 * k + 1];
      } else {
        vb->texcoords0[2 * i] = k < 2 || both ? 1.0f : 0.0f;
        vb->texcoords0[2 * i + 1] = 0;
      }
      if (vb->source_vertex) {
        vb->source_vertex[i] = ends[k];
        vb->source_face[i] = codes[k];
      }
    }
    int* t = vb->indices + 6 * e;
    const int v = 4 * e;
    if (kind == kPlain || kind == kDynamic) {
      t[0] = v, t[1] = v + 1, t[2] = v + 2, t[3] = v, t[4] = v + 2, t[5] = v + 3;
    } else {
      t[0] = v, t[1] = v + 2, t[2] = v + 1, t[3] = v, t[4] = v + 3, t[5] = v + 2;
    }
  }
  if (kind == kMerged) {
    vb->edge_vertex_count = 4 * E;
    PeerCaps(vb, o, 4 * E, true);
    for (int f = 0; f < F; ++f) {
      const int v = 4 * E + 3 * f;
      int* t = vb->indices + 6 * E + 3 * f;
      t[0] = v, t[1] = v + 2, t[2] = v + 1;
    }
    vb->edge_triangle_count = 2 * E;
  }
  vb->UnlockVertices();
  vb->UnlockIndices();
  if (kind == kFacing) {
    CVertexBuffer* cap = vb->cap_buffer = new CVertexBuffer;
    cap->format = 4109;
    cap->Init(3 * o->nFaces, 3 * o->nFaces, 0);
    PeerSources(cap, 3 * o->nFaces);
    PeerCaps(cap, o, 0, false);
    for (int i = 0; i < 3 * o->nFaces; ++i) cap->indices[i] = i;
    cap->UnlockVertices();
    cap->UnlockIndices();
  }
}

// ---------------------------------------------------------------------------

struct Size {
  const char* label;
  int w, h;
};
const Size kSizes[] = {{"10k", 100, 100}, {"16k", 128, 125}, {"100k", 400, 250}};

struct Builder {
  const char* name;
  const char* label;
  void (CVertexBuffer::*build)(CObject3D*);
  Kind kind;
};
const Builder kBuilders[] = {
    {"edges", "CreateDegeneratedEdges", &CVertexBuffer::CreateDegeneratedEdges, kPlain},
    {"edges_dynamic", "CreateDegeneratedEdgesDynamic", &CVertexBuffer::CreateDegeneratedEdgesDynamic, kDynamic},
    {"edges_merged", "CreateDegeneratedEdgesDynamicMerged", &CVertexBuffer::CreateDegeneratedEdgesDynamicMerged,
     kMerged},
    {"edges_facing", "CreateDegeneratedEdgesDynamicFacing", &CVertexBuffer::CreateDegeneratedEdgesDynamicFacing,
     kFacing},
};

template <class T>
bool SameArray(const T* a, const T* b, size_t n) {
  if (!a || !b) return a == b || n == 0;
  return memcmp(a, b, n * sizeof(T)) == 0;
}

bool SameBuffer(const CVertexBuffer& a, const CVertexBuffer& b) {
  const size_t v = (size_t)a.vertex_count;
  return a.format == b.format && a.vertex_count == b.vertex_count && a.index_count == b.index_count &&
         a.edge_vertex_count == b.edge_vertex_count && a.edge_triangle_count == b.edge_triangle_count &&
         SameArray(a.positions, b.positions, 3 * v) && SameArray(a.normals, b.normals, 3 * v) &&
         SameArray(a.texcoords0, b.texcoords0, 2 * v) && SameArray(a.indices, b.indices, (size_t)a.index_count) &&
         SameArray(a.source_vertex, b.source_vertex, v) && SameArray(a.source_face, b.source_face, v) &&
         (a.cap_buffer == nullptr) == (b.cap_buffer == nullptr) &&
         (!a.cap_buffer || SameBuffer(*a.cap_buffer, *b.cap_buffer));
}

void BuildOnce(const Builder& b, CObject3D* o) {
  CVertexBuffer vb;
  (vb.*b.build)(o);
  benchmark::DoNotOptimize(vb.index_count);
  vb.Release();  // the cap buffer with it
  DuzodClearLog();
}

void PeerOnce(const Builder& b, CObject3D* o) {
  CVertexBuffer vb;
  PeerBuild(b.kind, o, &vb);
  benchmark::DoNotOptimize(vb.index_count);
  vb.Release();
  DuzodClearLog();
}

// Stops the run when a builder and its peer disagree.
void CheckSame(const Builder& b, CObject3D* o) {
  CVertexBuffer ours, peer;
  (ours.*b.build)(o);
  PeerBuild(b.kind, o, &peer);
  const bool same = SameBuffer(ours, peer);
  const int edges = ours.vertex_count;
  ours.Release();
  peer.Release();
  DuzodClearLog();
  if (!same || edges == 0) {
    fprintf(stderr, "shadowvolume_bench: %s and its peer give different buffers (%d vertices)\n", b.label, edges);
    abort();
  }
}

void Register() {
  InstallRecordingOnce();
  for (const Size& size : kSizes) {
    CObject3D* o = Field(size.w, size.h);  // kept for the whole run
    for (const Builder& b : kBuilders) {
      if (&size == kSizes) CheckSame(b, o);
      const Builder* bp = &b;
      const std::string peer = std::string("hashmap_") + b.name + "/" + size.label;
      benchmark::RegisterBenchmark(peer.c_str(), [o, bp](benchmark::State& s) {
        for (auto _ : s) PeerOnce(*bp, o);
        s.counters["alloc_bytes"] = (double)PeakBytes([o, bp] { PeerOnce(*bp, o); });
      })->Unit(benchmark::kMillisecond);
      const std::string ours = std::string(b.name) + "/" + size.label;
      benchmark::RegisterBenchmark(ours.c_str(), [o, bp](benchmark::State& s) {
        for (auto _ : s) BuildOnce(*bp, o);
        s.counters["alloc_bytes"] = (double)PeakBytes([o, bp] { BuildOnce(*bp, o); });
      })->Unit(benchmark::kMillisecond);
      AddPair(std::string(b.label) + " " + size.label + " vertices vs unordered_map build", ours, peer, 1.0);
    }
  }
}

const BenchSetup setup(Register);

}  // namespace
