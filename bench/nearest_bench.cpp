// The grid merge (MergeClose) and the close-vertex snap (FitCloseVertices) of a
// tiled sheet of about 1M vertices, each beside the same steps with its window
// scans replaced by nanoflann's k-d tree queries under the same windows (trees
// built in the timing, reading the live positions, one thread each). The
// positions and the face selections are compared before timing.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <nanoflann.hpp>
#include <string>
#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "modelling/borders/fitting.h"
#include "modelling/weld/gridmerge.h"
#include "pairs.h"

namespace {

enum { kTile = 10, kTilesX = 90, kTilesZ = 92 };

// Tiles of kTile x kTile quads with vertices of their own, each shifted by a
// crack of up to 0.02 (so the seams stay open), on a rolling sheet turned about
// y so that no edge runs along an axis: about 1M vertices, 1.66M faces.
CObject3D* Tiles() {
  const int side = kTile + 1, per = side * side;
  CObject3D* o = new CObject3D;
  o->Init(kTilesX * kTilesZ * per, kTilesX * kTilesZ * 2 * kTile * kTile);
  srand(5);
  const float step = 1.1f, c = cosf(0.3f), s = sinf(0.3f);
  int v = 0, f = 0;
  for (int tz = 0; tz < kTilesZ; ++tz)
    for (int tx = 0; tx < kTilesX; ++tx) {
      const float cx = (rand() % 1000) * 0.00002f + 0.004f, cz = (rand() % 1000) * 0.00002f + 0.004f;
      const int first = v;
      for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
          const float px = (tx * kTile + x) * step + cx, pz = (tz * kTile + z) * step + cz;
          const float py = 6.0f * sinf(px * 0.01f) * cosf(pz * 0.013f);
          o->Vertices[v++].Stok = CVector{px * c - pz * s, py, px * s + pz * c};
        }
      for (int z = 0; z < kTile; ++z)
        for (int x = 0; x < kTile; ++x) {
          const int a = first + z * side + x, b = a + 1, d = a + side, e = d + 1;
          o->Faces[f++].Init(a, d, b);
          o->Faces[f++].Init(b, d, e);
        }
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

CObject3D* Source() {
  static CObject3D* tiles = Tiles();
  return tiles;
}

// The positions the tree is built on, kept while the vertices move.
struct Cloud {
  std::vector<CVector> p;
  explicit Cloud(const CObject3D* o) : p((size_t)o->nVertices) {
    for (int i = 0; i < o->nVertices; ++i) p[i] = o->Vertices[i].Stok;
  }
  size_t kdtree_get_point_count() const { return p.size(); }
  float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? p[i].x : dim == 1 ? p[i].y : p[i].z; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};
typedef nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3, unsigned> Tree;

// The nearest vertex of the window closer than 100 (the first of equally near
// ones) by the live positions: the tree's bound is widened by the farthest any
// vertex moved from where the tree has it, and kept above the best so that
// ties are offered.
struct NearestSet {
  const CVertex* V;
  CVector p;
  long long lo, hi;
  unsigned k;
  float moved;
  float best = 10000.0f;
  int pick = -1;
  bool full() const { return true; }
  float worstDist() const {
    const float r = sqrtf(best) + moved;
    return nextafterf(r * r * 1.0001f, INFINITY);
  }
  bool addPoint(float, unsigned u) {
    if ((long long)u < lo || (long long)u >= hi || u == k) return true;
    const float d2 = (p - V[u].Stok).Norme2();
    if (d2 < best || (d2 == best && pick >= 0 && (int)u < pick)) best = d2, pick = (int)u;
    return true;
  }
};

// Every point within the bound.
struct WithinSet {
  float r2;
  std::vector<unsigned>* out;
  bool full() const { return true; }
  float worstDist() const { return r2; }
  bool addPoint(float, unsigned u) {
    out->push_back(u);
    return true;
  }
};

bool Repeats(CObject3D* o, int l, int p) {
  const CFace &a = o->Faces[l], &b = o->Faces[p];
  const CVertex* V = o->Vertices;
  const CVector* s[3] = {&V[a.v0].Stok, &V[a.v1].Stok, &V[a.v2].Stok};
  const CVector* t[3] = {&V[b.v0].Stok, &V[b.v1].Stok, &V[b.v2].Stok};
  bool at[3][3];
  int rows = 0;
  for (int i = 0; i < 3; ++i) {
    bool any = false;
    for (int j = 0; j < 3; ++j) any |= at[i][j] = (*s[i] - *t[j]).Norme2() < SMALLF;
    rows += any;
  }
  if (rows < 2) return false;
  int count = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) count += at[i][j] && at[(i + 1) % 3][(j + 1) % 3];
  if (count == 3) return true;
  if (count != 2) return false;
  for (int q : {a.f01, a.f12, a.f20})
    if (q >= 0 && q < o->nFaces && (o->Faces[q].f01 == p || o->Faces[q].f12 == p || o->Faces[q].f20 == p))
      return true;
  return false;
}

// MergeClose's steps with the nearest border partners and the repeated faces'
// candidates found by tree queries.
void TreeMerge(CObject3D* o) {
  const long long P = o->ReorderY();
  const int nv = o->nVertices, nf = o->nFaces;
  CVertex* V = o->Vertices;
  double sum = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    const CVector &a = V[f.v0].Stok, &b = V[f.v1].Stok, &c = V[f.v2].Stok;
    for (const CVector& e : {b - a, c - b, a - c}) sum += fminf(fabsf(e.x), fminf(fabsf(e.y), fabsf(e.z)));
  }
  const float h = nf > 0 ? (float)(sum / (3.0 * nf)) : 0.0f;
  for (int i = 0; i < nv; ++i) magnet(&V[i].Stok, h);
  o->SetF012Near();
  for (int i = 0; i < nv; ++i) V[i].tag = V[i].tag2 = 0, V[i].flags = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    if (f.f01 < 0) V[f.v0].tag = V[f.v1].tag = 1;
    if (f.f12 < 0) V[f.v1].tag = V[f.v2].tag = 1;
    if (f.f20 < 0) V[f.v2].tag = V[f.v0].tag = 1;
  }
  {
    Cloud cloud(o);
    Tree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    tree.buildIndex();
    float moved = 0;
    for (int k = 0; k < nv; ++k) {
      if (V[k].tag != 1) continue;
      NearestSet r{V, V[k].Stok, k - 4 * P < 0 ? 0 : k - 4 * P, k + 4 * P > nv ? nv : k + 4 * P, (unsigned)k, moved};
      const float q[3] = {r.p.x, r.p.y, r.p.z};
      tree.findNeighbors(r, q, nanoflann::SearchParams());
      V[k].flags = -1;
      if (r.pick < 0) continue;
      CVector m = (V[k].Stok + V[r.pick].Stok) * 0.5f;
      magnet(&m, h);
      V[k].Stok = V[r.pick].Stok = m;
      for (int i : {k, r.pick}) {
        const float d = (m - cloud.p[i]).Norme();
        if (d > moved) moved = d;
      }
    }
  }
  for (int i = 0; i < nf; ++i) o->Faces[i].tag2 = normie(o, i) ? 2 : 0;
  for (int i = 0; i < nf; ++i) o->Faces[i].tag = i;
  const long long R = o->ReorderYFaces();
  CFace* F = o->Faces;
  V = o->Vertices;
  std::vector<int> now(nf);
  for (int i = 0; i < nf; ++i) now[F[i].tag] = i;
  for (int i = 0; i < nf; ++i) {
    for (int* n : {&F[i].f01, &F[i].f12, &F[i].f20}) *n = *n >= 0 && *n < nf ? now[*n] : -1;
    F[i].tag = 0;
  }
  // The faces of each vertex, and a tree of the vertices for the corners
  // within SMALLF of a face's first two corners.
  std::vector<int> start(nv + 1, 0), faces(3 * (size_t)nf);
  for (int i = 0; i < nf; ++i) ++start[F[i].v0 + 1], ++start[F[i].v1 + 1], ++start[F[i].v2 + 1];
  for (int i = 0; i < nv; ++i) start[i + 1] += start[i];
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < nf; ++i) faces[fill[F[i].v0]++] = i, faces[fill[F[i].v1]++] = i, faces[fill[F[i].v2]++] = i;
  }
  Cloud cloud(o);
  Tree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  tree.buildIndex();
  std::vector<int> stamp(nf, -1);
  std::vector<unsigned> near;
  for (int l = 0; l < nf; ++l) {
    if (F[l].tag2 != 0) continue;
    const long long lo = l - 2 * R < 0 ? 0 : l - 2 * R, hi = l + 2 * R > nf ? nf : l + 2 * R;
    near.clear();
    WithinSet r{SMALLF * 1.01f, &near};
    for (int c : {F[l].v0, F[l].v1}) {
      const float q[3] = {V[c].Stok.x, V[c].Stok.y, V[c].Stok.z};
      tree.findNeighbors(r, q, nanoflann::SearchParams());
    }
    bool found = false;
    for (size_t i = 0; i < near.size() && !found; ++i)
      for (int e = start[near[i]]; e < start[near[i] + 1] && !found; ++e) {
        const int p = faces[e];
        if (p < lo || p >= hi || p == l || stamp[p] == l) continue;
        stamp[p] = l;
        found = F[p].tag2 == 0 && Repeats(o, l, p);
      }
    if (found) F[l].tag2 = 1;
  }
  for (int i = 0; i < nf; ++i) {
    CFace& f = F[i];
    if (f.tag2 == 2) f.tag2 = 1;
    if (f.tag2 < 0) f.tag2 = 0;
    if (fv(o, f.v0, f.v1) || fv(o, f.v1, f.v2) || fv(o, f.v2, f.v0)) f.tag2 = 1;
  }
  o->Modified = 1;
}

// FitCloseVertices' steps with each vertex's window scan replaced by a radius
// query; the tree has the positions before any move, so the query reaches
// farther by the largest move so far and the distance is tested on the live
// positions.
void TreeFit(CObject3D* o) {
  const long long w = o->ReorderY();
  const int nv = o->nVertices;
  CVertex* V = o->Vertices;
  float shortest = 10000.0f;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVector &a = V[f.v0].Stok, &b = V[f.v1].Stok, &c = V[f.v2].Stok;
    for (const CVector& e : {b - a, c - b, a - c}) {
      const float d = e.Norme();
      if (d > SMALLF3 && d < shortest) shortest = d;
    }
  }
  const float d = 0.94f * shortest, d2 = d * d;
  o->Modified = 1;
  Cloud cloud(o);
  Tree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  tree.buildIndex();
  std::vector<unsigned> near;
  float moved = 0;
  for (int j = 0; j < nv; ++j) {
    const CVector p = V[j].Stok;
    const long long lo = j - 2 * w < 0 ? 0 : j - 2 * w, hi = j + 2 * w > nv ? nv : j + 2 * w;
    near.clear();
    const float reach = d + moved;
    WithinSet r{nextafterf(reach * reach * 1.0001f, INFINITY), &near};
    const float q[3] = {p.x, p.y, p.z};
    tree.findNeighbors(r, q, nanoflann::SearchParams());
    for (unsigned k : near)
      if ((long long)k >= lo && (long long)k < hi && (int)k != j && (p - V[k].Stok).Norme2() < d2) {
        V[k].Stok = p;
        const float m = (p - cloud.p[k]).Norme();
        if (m > moved) moved = m;
      }
  }
}

// The same positions and face selections; coincident counts the vertices
// that share their position with another one, selected the selected faces.
bool Same(const CObject3D* a, const CObject3D* b, int& coincident, int& selected) {
  if (a->nVertices != b->nVertices || a->nFaces != b->nFaces) return false;
  coincident = selected = 0;
  for (int i = 0; i < a->nVertices; ++i) {
    const CVector &p = a->Vertices[i].Stok, &q = b->Vertices[i].Stok;
    if (!(p.x == q.x && p.y == q.y && p.z == q.z)) return false;
  }
  for (int i = 0; i < a->nFaces; ++i) {
    const CFace &f = a->Faces[i], &g = b->Faces[i];
    if (f.tag2 != g.tag2 || f.v0 != g.v0 || f.v1 != g.v1 || f.v2 != g.v2) return false;
    selected += f.tag2 == 1;
  }
  std::vector<CVector> p(a->nVertices);
  for (int i = 0; i < a->nVertices; ++i) p[i] = a->Vertices[i].Stok;
  auto less = [](const CVector& u, const CVector& v) {
    return u.x != v.x ? u.x < v.x : u.y != v.y ? u.y < v.y : u.z < v.z;
  };
  std::sort(p.begin(), p.end(), less);
  for (size_t i = 0; i < p.size(); ++i)
    coincident += (i > 0 && !less(p[i - 1], p[i])) || (i + 1 < p.size() && !less(p[i], p[i + 1]));
  return true;
}

void Pair(const std::string& ours, const std::string& peer, void (*run)(CObject3D*), void (*tree)(CObject3D*),
          const std::string& label) {
  benchmark::RegisterBenchmark(ours.c_str(), [run, tree](benchmark::State& s) {
    CObject3D* a = Source()->Duplicate2();
    CObject3D* b = Source()->Duplicate2();
    run(a);
    tree(b);
    int coincident = 0, selected = 0;
    const bool same = Same(a, b, coincident, selected);
    DeleteObject(a);
    DeleteObject(b);
    if (!same) {
      s.SkipWithError("the results differ");
      return;
    }
    for (auto _ : s) {
      s.PauseTiming();
      CObject3D* o = Source()->Duplicate2();
      s.ResumeTiming();
      run(o);
      s.PauseTiming();
      DeleteObject(o);
      s.ResumeTiming();
    }
    s.counters["vertices"] = Source()->nVertices;
    s.counters["coincident"] = coincident;
    s.counters["selected"] = selected;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark(peer.c_str(), [tree](benchmark::State& s) {
    for (auto _ : s) {
      s.PauseTiming();
      CObject3D* o = Source()->Duplicate2();
      s.ResumeTiming();
      tree(o);
      s.PauseTiming();
      DeleteObject(o);
      s.ResumeTiming();
    }
    s.counters["vertices"] = Source()->nVertices;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair(label, ours + "/real_time", peer + "/real_time", 1.5);
}

void Register() {
  Pair("merge_close/1M", "merge_close_nanoflann/1M", MergeClose, TreeMerge,
       "MergeClose of 1M vertices vs nanoflann nearest-neighbour queries");
  Pair("fit_close_vertices/1M", "fit_close_vertices_nanoflann/1M", FitCloseVertices, TreeFit,
       "FitCloseVertices of 1M vertices vs nanoflann radius queries");
}
const BenchSetup setup(Register);

}  // namespace
