// The windowed weld beside a compact hash-grid welder on the same triangle soups
// of about one and four million vertices, both with the position and mapping
// tolerances of the general weld (squared distances below SMALLF and SMALLF2);
// the modelling weld ConvertLinear, whose tolerances are plain distances,
// beside the same peer with the same tolerances.
// Before timing, the windowed weld and the peer are checked to join the soup's
// vertices into the same classes and to keep the same faces. Each size has a
// first-call pair beside the warm one: one call of each side in a forked child,
// on a new thread (so that no array kept by an earlier call is found), after
// the child has handed its free heap back. Both welders run on one thread.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "first_call.h"
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"
#include "pairs.h"

namespace {

struct Lcg {
  unsigned state;
  unsigned Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
  float Unit() { return (float)(Next() & 0xFFFF) * (1.0f / 65536.0f); }
};

// A rolling height field of (n + 1) x (n + 1) points cut into 2 n^2 triangles,
// each with three vertices of its own, in a random face order: n = 408 gives
// 998,784 vertices, n = 816 3,995,136. Copies of one point differ by less than
// the tolerances.
CObject3D* Soup(int n) {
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

// A cell of the grid: its coordinates and its first representative (-1 none,
// -2 an empty slot).
struct Cell {
  int x, y, z;
  int head;
};

// A representative's position and the next representative of its cell.
struct Record {
  float x, y, z;
  int next;
};
static_assert(sizeof(Record) == 16, "compact records");

// The peer: one pass over the vertices with a hash of cells twice as wide as the
// position tolerance, so that every vertex within the tolerance of a point lies
// in the 2 x 2 x 2 cells around the cell corner nearest to it; a vertex joins the
// first representative found there that passes both tests, or becomes one.
// Then the same result is built: representatives copied, faces re-indexed
// without the collapsed ones, normals computed.
// With classes, the representative of every source vertex is stored there too.
CObject3D* HashGridWeld(const CObject3D* s, float t2, float m2, std::vector<int>* classes = nullptr) {
  const double inv = 0.5 / sqrt((double)t2);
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
  std::vector<Record> records;
  records.reserve(nv);
  std::vector<int> first(nv), index(nv);  // first vertex of each representative
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    const double gx = p.x * inv, gy = p.y * inv, gz = p.z * inv;
    const int cx = (int)floor(gx), cy = (int)floor(gy), cz = (int)floor(gz);
    // The lower cell of each axis's pair: this one or the one below.
    const int lx = cx - (gx - cx < 0.5), ly = cy - (gy - cy < 0.5), lz = cz - (gz - cz < 0.5);
    int found = -1;
    for (int k = 0; k < 8 && found < 0; ++k) {
      const Cell& c = slot(lx + (k & 1), ly + ((k >> 1) & 1), lz + (k >> 2));
      for (int r = c.head; r >= 0; r = records[r].next) {
        const Record& q = records[r];
        const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        if (dx * dx + dy * dy + dz * dz >= t2) continue;
        const CVertex& w = V[first[r]];
        const float du = w.Map.x - V[i].Map.x, dv = w.Map.y - V[i].Map.y;
        if (du * du + dv * dv < m2) {
          found = r;
          break;
        }
      }
    }
    if (found >= 0) {
      index[i] = found;
      continue;
    }
    const int r = (int)records.size();
    Cell& c = slot(cx, cy, cz);
    if (c.head == -2) c = Cell{cx, cy, cz, -1};
    records.push_back(Record{p.x, p.y, p.z, c.head});
    c.head = r;
    first[r] = i;
    index[i] = r;
  }
  const int kept = (int)records.size();
  if (classes) *classes = index;
  int faces = 0;
  for (int i = 0; i < s->nFaces; ++i) {
    const CFace& f = s->Faces[i];
    const int a = index[f.v0], b = index[f.v1], c = index[f.v2];
    if (a != b && b != c && a != c) ++faces;
  }
  CObject3D* r = new CObject3D;
  r->Init(kept, faces);
  for (int k = 0; k < kept; ++k) memcpy(static_cast<void*>(&r->Vertices[k]), &V[first[k]], sizeof(CVertex));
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

// Restores the working copy (which the windowed weld reorders).
void Copy(CObject3D* o, const CObject3D* source) {
  memcpy(static_cast<void*>(o->Vertices), source->Vertices, sizeof(CVertex) * source->nVertices);
  memcpy(static_cast<void*>(o->Faces), source->Faces, sizeof(CFace) * source->nFaces);
  o->SetFaces();
}

// The same outside the timing.
void Restore(benchmark::State& s, CObject3D* o, const CObject3D* source) {
  s.PauseTiming();
  Copy(o, source);
  s.ResumeTiming();
}

// Whether ConvertLinear(1) and the peer with (SMALLF, SMALLF2) join the source's
// vertices into the same classes and keep the same faces (corners compared by
// class, in order); the kept vertices of a class may be different copies, so
// their positions are compared within the position tolerance. Checked once per
// source, with the outcome printed.
bool SameWeld(CObject3D* source, const std::string& size) {
  static std::map<CObject3D*, bool> known;
  auto at = known.find(source);
  if (at != known.end()) return at->second;
  const int nv = source->nVertices;
  CObject3D* o = source->Duplicate2();
  // Each vertex carries its source index through the reordering in Stok0, which
  // neither welder reads.
  for (int i = 0; i < nv; ++i) memcpy(&o->Vertices[i].Stok0.x, &i, 4);
  CObject3D* a = o->ConvertLinear(1);
  std::vector<int> peerClass;
  CObject3D* b = HashGridWeld(source, SMALLF, SMALLF2, &peerClass);
  std::string why;
  // Our classes by source vertex: the kept vertex each one went to.
  std::vector<int> ours(nv, -1);
  for (int j = 0; j < nv; ++j) {
    int i;
    memcpy(&i, &o->Vertices[j].Stok0.x, 4);
    if (i >= 0 && i < nv) ours[i] = o->Vertices[j].tag2;
  }
  if (!a || a->nVertices != b->nVertices || a->nFaces != b->nFaces)
    why = "kept " + std::to_string(a ? a->nVertices : -1) + " vertices and " + std::to_string(a ? a->nFaces : -1) +
          " faces, the peer " + std::to_string(b->nVertices) + " and " + std::to_string(b->nFaces);
  // The classes match one to one.
  std::vector<int> toPeer, toOurs;
  if (why.empty()) {
    toPeer.assign(a->nVertices, -1);
    toOurs.assign(b->nVertices, -1);
    for (int i = 0; i < nv && why.empty(); ++i) {
      const int x = ours[i], y = peerClass[i];
      if (x < 0 || x >= a->nVertices || y < 0 || y >= b->nVertices) {
        why = "vertex " + std::to_string(i) + " has no class";
        break;
      }
      if (toPeer[x] < 0 && toOurs[y] < 0) toPeer[x] = y, toOurs[y] = x;
      if (toPeer[x] != y || toOurs[y] != x) why = "vertex " + std::to_string(i) + " is in other classes";
    }
  }
  float far = 0;
  if (why.empty()) {
    for (int x = 0; x < a->nVertices; ++x) {
      const CVector d = a->Vertices[x].Stok - b->Vertices[toPeer[x]].Stok;
      far = std::max(far, d.Norme2());
    }
    if (!(far < SMALLF)) why = "kept copies of one class " + std::to_string(sqrtf(far)) + " apart";
  }
  if (why.empty()) {
    // The faces as corner classes, in order and orientation.
    std::vector<std::array<int, 3>> fa, fb;
    for (int k = 0; k < a->nFaces; ++k) {
      const CFace& f = a->Faces[k];
      fa.push_back({toPeer[f.v0], toPeer[f.v1], toPeer[f.v2]});
      const CFace& g = b->Faces[k];
      fb.push_back({g.v0, g.v1, g.v2});
    }
    for (auto* list : {&fa, &fb}) {
      for (auto& t : *list) std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
      std::sort(list->begin(), list->end());
    }
    if (fa != fb) why = "other faces";
  }
  if (why.empty())
    printf("weld check %s: %d vertices joined into the same %d classes by both sides, the same %d faces; kept copies "
           "at most %.2g apart (tolerance sqrt SMALLF = %.2g)\n",
           size.c_str(), nv, a->nVertices, a->nFaces, sqrtf(far), sqrtf(SMALLF));
  else
    printf("weld check %s failed, its pairs are not timed: %s\n", size.c_str(), why.c_str());
  fflush(stdout);
  if (a) DeleteObject(a);
  DeleteObject(b);
  DeleteObject(o);
  return known[source] = why.empty();
}

void Register() {
  for (int n : {408, 816}) {
    CObject3D* source = Soup(n);
    const std::string size = n == 408 ? "1M" : "4M";
    const std::string ours = "mesh_windowed_weld/" + size + "_vertices", peer = "hash_grid_weld/" + size + "_vertices";
    // First calls, each in a fresh child.
    const std::string oursFirst = "mesh_windowed_weld_first_call/" + size + "_vertices";
    const std::string peerFirst = "hash_grid_weld_first_call/" + size + "_vertices";
    for (int side = 0; side < 2; ++side)
      benchmark::RegisterBenchmark((side ? peerFirst : oursFirst).c_str(), [source, size, side](benchmark::State& s) {
        if (!SameWeld(source, size)) {
          s.SkipWithError("the two sides weld differently");
          return;
        }
        // A working copy made untimed, then one weld of it, both on a thread
        // of their own.
        CObject3D* o = nullptr;
        TimeFirstCalls(
            s, [&] { o = source->Duplicate2(); },
            [&] { return (side ? HashGridWeld(o, SMALLF, SMALLF2) : o->ConvertLinear(1)) != nullptr; },
            "the child failed", true);
      })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    // The names the library gives them.
    const std::string suffix = "/iterations:1/manual_time";
    AddPair("Windowed weld " + size + " vertices vs compact hash-grid welder, first call, 1 thread", oursFirst + suffix,
            peerFirst + suffix, 1.0);
    benchmark::RegisterBenchmark(ours.c_str(), [source, size](benchmark::State& s) {
      if (!SameWeld(source, size)) {
        s.SkipWithError("the two sides weld differently");
        return;
      }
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
    benchmark::RegisterBenchmark(peer.c_str(), [source, size](benchmark::State& s) {
      if (!SameWeld(source, size)) {
        s.SkipWithError("the two sides weld differently");
        return;
      }
      CObject3D* o = source->Duplicate2();
      int vertices = 0;
      for (auto _ : s) {
        Restore(s, o, source);
        CObject3D* r = HashGridWeld(o, SMALLF, SMALLF2);
        vertices = r->nVertices;
        DeleteObject(r);
      }
      s.counters["kept"] = vertices;
      DeleteObject(o);
    })->Unit(benchmark::kMillisecond);
    AddPair("Windowed weld " + size + " vertices vs compact hash-grid welder, warm, 1 thread", ours, peer, 1.0);
    // The modelling weld, whose tolerances are distances: (SMALLF, SMALLF2)
    // beside the peer with the same tolerances squared, and (sqrt SMALLF,
    // sqrt SMALLF2), which welds what the member weld welds, beside the peer
    // above. Each keeps what its peer keeps: checked once before timing.
    for (int wide = 0; wide < 2; ++wide) {
      const float dist = wide ? sqrtf(SMALLF) : SMALLF, mapDist = wide ? sqrtf(SMALLF2) : SMALLF2;
      const std::string modelling = std::string(wide ? "modelling_weld_wide/" : "modelling_weld/") + size + "_vertices";
      const std::string grid = wide ? peer : "hash_grid_weld_squared/" + size + "_vertices";
      if (!wide)
        benchmark::RegisterBenchmark(grid.c_str(), [source](benchmark::State& s) {
          CObject3D* o = source->Duplicate2();
          int vertices = 0;
          for (auto _ : s) {
            Restore(s, o, source);
            CObject3D* r = HashGridWeld(o, SMALLF * SMALLF, SMALLF2 * SMALLF2);
            vertices = r->nVertices;
            DeleteObject(r);
          }
          s.counters["kept"] = vertices;
          DeleteObject(o);
        })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(modelling.c_str(), [source, dist, mapDist, wide](benchmark::State& s) {
        CObject3D* o = source->Duplicate2();
        CObject3D* a = ConvertLinear(o, dist, mapDist, 1);
        Copy(o, source);
        CObject3D* b = HashGridWeld(o, dist * dist, mapDist * mapDist);
        // With the tight tolerances the soup's copies merge only where their
        // noise happens to fall within them, and chains of such near misses
        // join differently (a vertex joins the vertex its neighbour joined, or
        // the first representative): there one kept vertex in a thousand may
        // differ.
        const int slack = wide ? 0 : source->nVertices / 1000;
        const bool same = a && b && abs(a->nVertices - b->nVertices) <= slack && a->nFaces == b->nFaces;
        const int peerKept = b ? b->nVertices : 0;
        if (!same)
          s.SkipWithError(("kept " + std::to_string(a ? a->nVertices : -1) + " vertices and " +
                           std::to_string(a ? a->nFaces : -1) + " faces, the peer " +
                           std::to_string(b ? b->nVertices : -1) + " and " + std::to_string(b ? b->nFaces : -1))
                              .c_str());
        if (a) DeleteObject(a);
        if (b) DeleteObject(b);
        int vertices = 0;
        for (auto _ : s) {
          if (!same) break;
          Restore(s, o, source);
          CObject3D* r = ConvertLinear(o, dist, mapDist, 1);
          vertices = r ? r->nVertices : 0;
          if (r) DeleteObject(r);
        }
        s.counters["kept"] = vertices;
        s.counters["peer_kept"] = peerKept;
        DeleteObject(o);
      })->Unit(benchmark::kMillisecond);
      AddPair(std::string(wide ? "ConvertLinear(sqrt SMALLF, sqrt SMALLF2, 1) " : "ConvertLinear(SMALLF, SMALLF2, 1) ") +
                  size + " vertices vs compact hash-grid welder, same tolerances",
              modelling, grid, 1.0);
    }
  }
}

const BenchSetup setup(Register);

}  // namespace
