// Tessellation by edge length on a mesh of about 100,000 faces beside a plain
// subdivision that shares its midpoints through an ordinary hash map of edges,
// with the same marking rule and the same result.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"
#include "pairs.h"

namespace {

struct Lcg {
  unsigned state;
  unsigned Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
  float Unit() { return (float)(Next() & 0xFFFF) * (1.0f / 65536.0f); }
};

const float kLength = 1.0f;

// A rolling height field of 225 x 225 points (100,352 faces) whose nearly square
// cells widen from 0.4 to 1.4 across x, with jittered points: with L = 1 the
// narrow side stays whole, the middle is cut three ways and the wide side four ways.
CObject3D* Field() {
  const int n = 224;
  CObject3D* o = new CObject3D;
  o->Init((n + 1) * (n + 1), 2 * n * n);
  Lcg rng{7};
  float x = 0;
  for (int i = 0; i <= n; ++i) {
    const float w = 0.4f + (float)i / n;
    for (int z = 0; z <= n; ++z) {
      CVertex& v = o->Vertices[z * (n + 1) + i];
      const float fz = w * (float)z;
      v.Stok.Init(x + 0.1f * rng.Unit(), 2.0f * sinf(x * 0.05f) * cosf(z * 0.07f), fz + 0.1f * rng.Unit());
      v.Norm.Init(0, 1, 0);
      v.Map.Init((float)i / n, (float)z / n);
    }
    x += w;
  }
  int f = 0;
  for (int z = 0; z < n; ++z)
    for (int i = 0; i < n; ++i) {
      const int a = z * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      o->Faces[f].Init(a, c, b);
      o->Faces[f].mp0.Init(0, 0), o->Faces[f].mp1.Init(1, 1), o->Faces[f].mp2.Init(1, 0);
      ++f;
      o->Faces[f].Init(a, d, c);
      o->Faces[f].mp0.Init(0, 0), o->Faces[f].mp1.Init(0, 1), o->Faces[f].mp2.Init(1, 1);
      ++f;
    }
  o->SetFaces();
  return o;
}

// The peer: the same length rule and the same faces, with the midpoint of each
// edge found through a hash map keyed by its two vertex indices.
CObject3D* HashMapLengthSplit(const CObject3D* s, float L) {
  const int nV = s->nVertices, nF = s->nFaces;
  const CVertex* V = s->Vertices;
  std::unordered_map<uint64_t, int> edges;
  edges.reserve((size_t)nF * 2);
  std::vector<int> ends;  // lower and higher index of each edge
  auto key = [](int a, int b) { return a < b ? (uint64_t)a << 32 | (uint32_t)b : (uint64_t)b << 32 | (uint32_t)a; };
  auto enter = [&](int a, int b) {
    if (edges.emplace(key(a, b), (int)ends.size() / 2).second) {
      ends.push_back(a < b ? a : b);
      ends.push_back(a < b ? b : a);
    }
  };
  std::vector<unsigned char> mark(nF), last(nF);
  int three = 0, four = 0;
  for (int i = 0; i < nF; ++i) {
    const CFace& f = s->Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    float len[3];
    for (int k = 0; k < 3; ++k) len[k] = (V[c[(k + 1) % 3]].Stok - V[c[k]].Stok).Norme();
    if (!(len[0] > L || len[1] > L || len[2] > L)) continue;
    if (len[0] >= L && len[1] >= L && len[2] >= L) {
      mark[i] = 2;
      ++four;
      for (int k = 0; k < 3; ++k) enter(c[k], c[(k + 1) % 3]);
      continue;
    }
    mark[i] = 1;
    ++three;
    for (int k = 0; k < 3; ++k) {
      if (len[k] >= L) continue;
      enter(c[(k + 1) % 3], c[(k + 2) % 3]);
      enter(c[(k + 2) % 3], c[k]);
      last[i] = (unsigned char)k;
    }
  }
  const int E = (int)ends.size() / 2;
  CObject3D* r = new CObject3D;
  r->Init(nV + E, nF + 2 * three + 3 * four);
  memcpy(static_cast<void*>(r->Vertices), V, sizeof(CVertex) * nV);
  for (int e = 0; e < E; ++e) {
    const CVertex &a = V[ends[2 * e]], &b = V[ends[2 * e + 1]];
    CVertex& m = r->Vertices[nV + e];
    m.Stok = (a.Stok + b.Stok) * 0.5f;
    m.Norm = (a.Norm + b.Norm) * 0.5f;
    m.Map = (a.Map + b.Map) * 0.5f;
    m.Diffuse.Init(0.8f, 0.2f, 0, 0);
    uint16_t w[4] = {0, 0, 0, 0};
    memcpy(&w[0], &a.Map2, 2);
    memcpy(&w[1], &b.Map2, 2);
    memcpy(&m.Map2, w, sizeof w);
    m.tag = a.tag;
  }
  CFace* out = r->Faces;
  auto put = [&](const CFace& f, int a, int b, int c, CVector2 ua, CVector2 ub, CVector2 uc) {
    *out = f;
    out->Init(a, b, c);
    out->mp0 = ua, out->mp1 = ub, out->mp2 = uc;
    out->tag2 = 0;
    ++out;
  };
  for (int i = 0; i < nF; ++i) {
    const CFace& f = s->Faces[i];
    if (!mark[i]) {
      *out = f;
      out->tag2 = 0;
      ++out;
      continue;
    }
    const int c[3] = {f.v0, f.v1, f.v2};
    const CVector2 uv[3] = {f.mp0, f.mp1, f.mp2};
    auto mid = [&](int j, int k) { return nV + edges.find(key(c[j], c[k]))->second; };
    auto half = [&](int j, int k) { return (uv[j] + uv[k]) * 0.5f; };
    if (mark[i] == 2) {
      const int m01 = mid(0, 1), m12 = mid(1, 2), m20 = mid(2, 0);
      put(f, c[0], m01, m20, uv[0], half(0, 1), half(2, 0));
      put(f, m20, m01, m12, half(2, 0), half(0, 1), half(1, 2));
      put(f, c[1], m12, m01, uv[1], half(1, 2), half(0, 1));
      put(f, c[2], m20, m12, uv[2], half(2, 0), half(1, 2));
      continue;
    }
    const int p = last[i], q = (p + 1) % 3, k = (p + 2) % 3;
    const int mcp = mid(k, p), mqc = mid(q, k);
    put(f, c[q], mqc, c[p], uv[q], half(q, k), uv[p]);
    put(f, c[p], mqc, mcp, uv[p], half(q, k), half(k, p));
    put(f, mcp, mqc, c[k], half(k, p), half(q, k), uv[k]);
  }
  r->SetFaces();
  CopyObjectValues(r, s);
  return r;
}

bool SameResult(const CObject3D* a, const CObject3D* b) {
  if (a->nVertices != b->nVertices || a->nFaces != b->nFaces) return false;
  for (int i = 0; i < a->nVertices; ++i)
    if (memcmp(&a->Vertices[i].Stok, &b->Vertices[i].Stok, sizeof(CVector))) return false;
  for (int i = 0; i < a->nFaces; ++i) {
    const CFace &f = a->Faces[i], &g = b->Faces[i];
    if (f.v0 != g.v0 || f.v1 != g.v1 || f.v2 != g.v2 || memcmp(&f.mp1, &g.mp1, sizeof(CVector2))) return false;
  }
  return true;
}

void Register() {
  CObject3D* source = Field();
  CObject3D* ours = source->TesselateLength2(kLength);
  CObject3D* peer = HashMapLengthSplit(source, kLength);
  int marks[3] = {0, 0, 0};
  for (int i = 0; i < source->nFaces; ++i) ++marks[source->Faces[i].tag2 & 3];
  printf("tessellation by length: %d faces whole, %d three-way, %d four-way; results %s\n", marks[0], marks[1],
         marks[2], SameResult(ours, peer) ? "equal" : "DIFFER");
  DeleteObject(ours);
  DeleteObject(peer);

  benchmark::RegisterBenchmark("mesh_tesselate_length/100k_faces", [source](benchmark::State& s) {
    int faces = 0;
    for (auto _ : s) {
      CObject3D* r = source->TesselateLength2(kLength);
      faces = r->nFaces;
      DeleteObject(r);
    }
    s.counters["faces"] = faces;
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("hash_map_length_split/100k_faces", [source](benchmark::State& s) {
    int faces = 0;
    for (auto _ : s) {
      CObject3D* r = HashMapLengthSplit(source, kLength);
      faces = r->nFaces;
      DeleteObject(r);
    }
    s.counters["faces"] = faces;
  })->Unit(benchmark::kMillisecond);
  AddPair("Tessellation by edge length 100k faces vs hash-map subdivision", "mesh_tesselate_length/100k_faces",
          "hash_map_length_split/100k_faces", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
