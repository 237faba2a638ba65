// The four-way tessellation beside a plain four-way subdivision that shares its
// midpoints through an open-addressing hash of edge keys, both on a rolling grid
// of 100,352 triangles and both building the same new object.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "pairs.h"

namespace {

// 224 x 224 quads of a height field, two triangles each, shared vertices, with
// normals, mapping and corner mapping.
CObject3D* Grid() {
  const int n = 224, w = n + 1;
  CObject3D* o = new CObject3D;
  o->Init(w * w, 2 * n * n);
  for (int z = 0; z < w; ++z)
    for (int x = 0; x < w; ++x) {
      CVertex& v = o->Vertices[z * w + x];
      v.Stok.Init((float)x, 2.0f * sinf(x * 0.07f) * cosf(z * 0.05f), (float)z);
      v.Norm.Init(0, 1, 0);
      v.Map.Init((float)x / n, (float)z / n);
      v.SetDiffuse(1, 1, 1, 1);
    }
  int f = 0;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = z * w + x, b = a + 1, c = a + w + 1, d = a + w;
      o->Faces[f++].Init(a, b, c);
      o->Faces[f++].Init(a, c, d);
    }
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& t = o->Faces[i];
    t.mp0 = o->Vertices[t.v0].Map;
    t.mp1 = o->Vertices[t.v1].Map;
    t.mp2 = o->Vertices[t.v2].Map;
  }
  o->SetFaces();
  return o;
}

uint64_t EdgeKey(int a, int b) {
  const uint32_t s = (uint32_t)(a < b ? a : b), l = (uint32_t)(a < b ? b : a);
  return ((uint64_t)s << 32) | l;
}

// The peer: edges numbered in order of first entry through an open-addressing
// hash (linear probing, power-of-two size at least twice the corner count),
// then the same vertices and faces as the tessellation writes.
CObject3D* HashSubdivide(const CObject3D* s) {
  const int nv = s->nVertices, nf = s->nFaces;
  size_t size = 16;
  while (size < 6 * (size_t)nf) size <<= 1;
  const size_t mask = size - 1;
  std::vector<uint64_t> keys(size, ~0ull);
  std::vector<int> nums(size);
  std::vector<int> ends;
  ends.reserve(3 * (size_t)nf);
  std::vector<int> mids(3 * (size_t)nf);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = s->Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      const uint64_t key = EdgeKey(c[k], c[(k + 1) % 3]);
      uint64_t h = key * 0x9E3779B97F4A7C15ull;
      size_t slot = (size_t)(h >> 20) & mask;
      while (keys[slot] != key && keys[slot] != ~0ull) slot = (slot + 1) & mask;
      if (keys[slot] == ~0ull) {
        keys[slot] = key;
        nums[slot] = (int)(ends.size() / 2);
        ends.push_back((int)(key >> 32));
        ends.push_back((int)(key & 0xFFFFFFFFu));
      }
      mids[3 * (size_t)i + k] = nv + nums[slot];
    }
  }
  const int ne = (int)(ends.size() / 2);
  CObject3D* r = new CObject3D;
  naming(r->Name, s->Name);
  r->Init(nv + ne, 4 * nf);
  memcpy(static_cast<void*>(r->Vertices), s->Vertices, sizeof(CVertex) * nv);
  for (int e = 0; e < ne; ++e) {
    const CVertex &a = s->Vertices[ends[2 * e]], &b = s->Vertices[ends[2 * e + 1]];
    CVertex& m = r->Vertices[nv + e];
    m.Stok = (b.Stok + a.Stok) * 0.5f;
    m.Norm = a.Norm + b.Norm;
    m.Norm.Normalise();
    m.Map = (b.Map + a.Map) * 0.5f;
    m.Diffuse = a.Diffuse;
    m.Map2 = a.Map2;
    m.tag2 = a.tag2 && b.tag2;
  }
  for (int i = 0; i < nf; ++i) {
    const CFace& f = s->Faces[i];
    CFace* d = r->Faces + 4 * i;
    for (int k = 0; k < 4; ++k) memcpy(static_cast<void*>(d + k), &f, sizeof(CFace));
    const int* m = &mids[3 * (size_t)i];
    const CVector2 c01 = (f.mp0 + f.mp1) * 0.5f, c12 = (f.mp1 + f.mp2) * 0.5f, c20 = (f.mp2 + f.mp0) * 0.5f;
    d[0].Init(f.v0, m[0], m[2]), d[0].mp0 = f.mp0, d[0].mp1 = c01, d[0].mp2 = c20;
    d[1].Init(m[2], m[0], m[1]), d[1].mp0 = c20, d[1].mp1 = c01, d[1].mp2 = c12;
    d[2].Init(f.v1, m[1], m[0]), d[2].mp0 = f.mp1, d[2].mp1 = c12, d[2].mp2 = c01;
    d[3].Init(f.v2, m[2], m[1]), d[3].mp0 = f.mp2, d[3].mp1 = c20, d[3].mp2 = c12;
  }
  r->SetFaces();
  for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = 0, r->Faces[i].tag2 = 0;
  CopyObjectValues(r, s);
  return r;
}

void Register() {
  CObject3D* source = Grid();
  benchmark::RegisterBenchmark("mesh_tesselate2/100k_faces", [source](benchmark::State& s) {
    int vertices = 0;
    for (auto _ : s) {
      CObject3D* r = source->Tesselate2();
      vertices = r->nVertices;
      DeleteObject(r);
    }
    s.counters["vertices"] = vertices;
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("hash_subdivide/100k_faces", [source](benchmark::State& s) {
    int vertices = 0;
    for (auto _ : s) {
      CObject3D* r = HashSubdivide(source);
      vertices = r->nVertices;
      DeleteObject(r);
    }
    s.counters["vertices"] = vertices;
  })->Unit(benchmark::kMillisecond);
  AddPair("Four-way tessellation 100k faces vs hashed-edge subdivision", "mesh_tesselate2/100k_faces",
          "hash_subdivide/100k_faces", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
