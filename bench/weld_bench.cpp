// The windowed weld beside a plain hash-grid welder on the same triangle soup of
// about a million vertices, both with the position and mapping tolerances of
// the general weld (squared distances below SMALLF and SMALLF2).
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "mesh/object3d.h"
#include "pairs.h"

namespace {

struct Lcg {
  unsigned state;
  unsigned Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
  float Unit() { return (float)(Next() & 0xFFFF) * (1.0f / 65536.0f); }
};

// A rolling height field of 409 x 409 points cut into 332,928 triangles, each
// with three vertices of its own (998,784 in all), in a random face order.
// Copies of one point differ by less than the tolerances.
CObject3D* Soup() {
  const int n = 408;
  std::vector<CVector> p((n + 1) * (n + 1));
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const float fx = 1.5f * (float)x, fz = (float)z;
      p[z * (n + 1) + x].Init(fx, 3.0f * sinf(fx * 0.05f) * cosf(fz * 0.03f), fz);
    }
  std::vector<int> order(n * n);
  for (int i = 0; i < n * n; ++i) order[i] = i;
  Lcg rng{11};
  for (int i = n * n - 1; i > 0; --i) std::swap(order[i], order[rng.Next() % (unsigned)(i + 1)]);
  CObject3D* o = new CObject3D;
  o->Init(6 * n * n, 2 * n * n);
  int v = 0, f = 0;
  for (int q : order) {
    const int x = q % n, z = q / n;
    const int a = z * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
    const int corners[6] = {a, b, c, a, c, d};
    for (int k = 0; k < 6; ++k) {
      CVertex& w = o->Vertices[v + k];
      const int i = corners[k];
      w.Stok = p[i];
      w.Stok.y += 0.0005f * rng.Unit();
      w.Map.Init((float)(i % (n + 1)) / n + 0.005f * rng.Unit(), (float)(i / (n + 1)) / n);
    }
    o->Faces[f++].Init(v, v + 1, v + 2);
    o->Faces[f++].Init(v + 3, v + 4, v + 5);
    v += 6;
  }
  o->SetFaces();
  return o;
}

struct Cell {
  int x, y, z;
  int head;  // first representative in the cell, -1 none; -2 an empty slot
};

// The peer: one pass over the vertices with a hash of cells as wide as the
// position tolerance; a vertex joins the first representative found in the 27
// cells around it that passes both tests, or becomes one. Then the same result
// is built: representatives copied, faces re-indexed without the collapsed
// ones, normals computed.
CObject3D* HashGridWeld(const CObject3D* s) {
  const float t2 = SMALLF, m2 = SMALLF2;
  const double inv = 1.0 / sqrt((double)t2);
  const int nv = s->nVertices;
  const CVertex* V = s->Vertices;
  size_t size = 16;
  while (size < 2 * (size_t)nv) size <<= 1;
  const size_t mask = size - 1;
  std::vector<Cell> table(size, Cell{0, 0, 0, -2});
  auto slot = [&](int x, int y, int z) -> Cell& {
    uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u ^ (uint32_t)z * 83492791u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Cell& c = table[i];
      if (c.head == -2 || (c.x == x && c.y == y && c.z == z)) return c;
    }
  };
  std::vector<int> next(nv, -1), index(nv);
  int kept = 0;
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    const int cx = (int)floor(p.x * inv), cy = (int)floor(p.y * inv), cz = (int)floor(p.z * inv);
    int found = -1;
    for (int x = cx - 1; x <= cx + 1 && found < 0; ++x)
      for (int y = cy - 1; y <= cy + 1 && found < 0; ++y)
        for (int z = cz - 1; z <= cz + 1 && found < 0; ++z) {
          const Cell& c = slot(x, y, z);
          for (int k = c.head; k >= 0; k = next[k]) {
            const CVector d = V[k].Stok - p;
            const float du = V[k].Map.x - V[i].Map.x, dv = V[k].Map.y - V[i].Map.y;
            if (d.x * d.x + d.y * d.y + d.z * d.z < t2 && du * du + dv * dv < m2) {
              found = k;
              break;
            }
          }
        }
    if (found >= 0) {
      index[i] = index[found];
      continue;
    }
    index[i] = kept++;
    Cell& c = slot(cx, cy, cz);
    if (c.head == -2) c = Cell{cx, cy, cz, -1};
    next[i] = c.head;
    c.head = i;
  }
  int faces = 0;
  for (int i = 0; i < s->nFaces; ++i) {
    const CFace& f = s->Faces[i];
    const int a = index[f.v0], b = index[f.v1], c = index[f.v2];
    if (a != b && b != c && a != c) ++faces;
  }
  CObject3D* r = new CObject3D;
  r->Init(kept, faces);
  std::vector<unsigned char> done(kept);
  for (int i = 0; i < nv; ++i)
    if (!done[index[i]]) {
      done[index[i]] = 1;
      memcpy(static_cast<void*>(&r->Vertices[index[i]]), &V[i], sizeof(CVertex));
    }
  int n = 0;
  for (int i = 0; i < s->nFaces; ++i) {
    const CFace& f = s->Faces[i];
    const int a = index[f.v0], b = index[f.v1], c = index[f.v2];
    if (a == b || b == c || a == c) continue;
    CFace& t = r->Faces[n++];
    memcpy(static_cast<void*>(&t), &f, sizeof(CFace));
    t.Init(a, b, c);
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  return r;
}

// Restores the working copy (which the windowed weld reorders) outside the timing.
void Restore(benchmark::State& s, CObject3D* o, const CObject3D* source) {
  s.PauseTiming();
  memcpy(static_cast<void*>(o->Vertices), source->Vertices, sizeof(CVertex) * source->nVertices);
  memcpy(static_cast<void*>(o->Faces), source->Faces, sizeof(CFace) * source->nFaces);
  o->SetFaces();
  s.ResumeTiming();
}

void Register() {
  CObject3D* source = Soup();
  benchmark::RegisterBenchmark("mesh_windowed_weld/1M_vertices", [source](benchmark::State& s) {
    CObject3D* o = source->Duplicate2();
    int vertices = 0;
    for (auto _ : s) {
      Restore(s, o, source);
      CObject3D* r = o->ConvertLinear(1);
      vertices = r->nVertices;
      DeleteObject(r);
    }
    s.counters["kept"] = vertices;
    DeleteObject(o);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("hash_grid_weld/1M_vertices", [source](benchmark::State& s) {
    CObject3D* o = source->Duplicate2();
    int vertices = 0;
    for (auto _ : s) {
      Restore(s, o, source);
      CObject3D* r = HashGridWeld(o);
      vertices = r->nVertices;
      DeleteObject(r);
    }
    s.counters["kept"] = vertices;
    DeleteObject(o);
  })->Unit(benchmark::kMillisecond);
  AddPair("Windowed weld 1M vertices vs hash-grid welder", "mesh_windowed_weld/1M_vertices",
          "hash_grid_weld/1M_vertices", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
