// Edge bevel: every flat region of a mesh shrunk inwards, the creases between
// regions bridged by strips of two triangles and the corners closed by fans.
// Neighbours, outlines and partner edges come from indexes built once, so the
// cost grows with n log n of the faces.
#include <float.h>   // Required for: FLT_MAX
#include <string.h>  // Required for: memcpy()

#include <algorithm>  // Required for: std::sort(), std::unique()
#include <utility>    // Required for: std::pair
#include <vector>     // Required for: std::vector (the growing result arrays)

#include "foundation/workstop.h"  // Required for: WorkStopRequested()
#include "mesh/object/object3d.h"
#include "mesh/topology/edge_index.h"
#include "mesh/topology/edges.h"
#include "mesh/topology/tagging.h"
#include "mesh/weld/weld_search.h"  // Required for: weld_search::Cells(), CellHash

namespace {

// The planar split keeps no key frames; the source index of every new vertex
// rides through it in Map2 (exact as two floats of 24 bits), so that the keys
// can follow the new vertex array.
void StashIndex(CVertex& v, int i) {
  v.Map2.x = (float)(i & 0xFFFFFF);
  v.Map2.y = (float)(i >> 24);
}

int StashedIndex(const CVertex& v) { return (int)v.Map2.x + ((int)v.Map2.y << 24); }

// Replaces o's arrays by the planar split of o, with its key frames remapped to
// the new vertices; false when the split is refused.
bool SplitInPlace(CObject3D& o) {
  for (int i = 0; i < o.nVertices; ++i) StashIndex(o.Vertices[i], i);
  CObject3D* p = o.PlanarOptimize();
  if (!p) return false;
  std::vector<int> source((size_t)p->nVertices);
  for (int j = 0; j < p->nVertices; ++j) {
    source[j] = StashedIndex(p->Vertices[j]);
    p->Vertices[j].Map2.x = p->Vertices[j].Map2.y = 0.0f;
  }
  const int oldCount = o.nVertices;
  ReplaceArrays(&o, p->Vertices, p->nVertices, p->Faces, p->nFaces);
  p->Vertices = nullptr;
  p->Faces = nullptr;
  p->nVertices = p->nFaces = 0;
  DeleteObject(p);
  RemapKeys(&o, oldCount, source.data());
  o.Modified = 1;
  return true;
}

bool Near(const CVector& a, const CVector& b) { return (a - b).Norme2() < SMALLF; }

// Steps between two looks at the stop request.
constexpr int kStopEvery = 4096;

bool Stopped(int step) { return step % kStopEvery == 0 && WorkStopRequested(); }

struct Result {
  std::vector<CVertex> vertices;
  std::vector<CFace> faces;

  int AddVertex(const CVector& p) {
    CVertex v{};
    v.Stok = p;
    vertices.push_back(v);
    return (int)vertices.size() - 1;
  }

  void AddFace(int a, int b, int c, short nT, unsigned char ref) {
    CFace f{};
    f.Init(a, b, c);
    f.nT = nT;
    f.ref = ref;
    faces.push_back(f);
  }
};

// The open list a directed edge table that pairs each edge with an open reverse
// keeps of the edges added in order: an edge whose reverse is open takes the
// earliest such reverse out; the others stay, in the order added. Edges only
// meet their own reverse, so each pair of ends is worked on its own.
class Outline {
 public:
  void Clear() { edges_.clear(); }
  void Add(int a, int b) { edges_.push_back({a < b ? a : b, a < b ? b : a, (int)edges_.size(), a, b}); }

  // The open edges in the order added.
  void Open(std::vector<std::pair<int, int>>& out) {
    out.clear();
    std::sort(edges_.begin(), edges_.end(), [](const Edge& x, const Edge& y) {
      return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.order < y.order;
    });
    for (size_t i = 0; i < edges_.size();) {
      size_t j = i;
      while (j < edges_.size() && edges_[j].lo == edges_[i].lo && edges_[j].hi == edges_[i].hi) ++j;
      // Open edges of each direction, earliest first; an edge from lo to lo is
      // its own reverse.
      open_[0].clear(), open_[1].clear();
      size_t taken[2] = {0, 0};
      for (size_t k = i; k < j; ++k) {
        const Edge& e = edges_[k];
        const int side = e.a == e.lo ? 0 : 1, other = e.a == e.b ? side : 1 - side;
        if (taken[other] < open_[other].size())
          ++taken[other];
        else
          open_[side].push_back(k);
      }
      for (int side = 0; side < 2; ++side)
        for (size_t k = taken[side]; k < open_[side].size(); ++k) kept_.push_back(open_[side][k]);
      i = j;
    }
    std::sort(kept_.begin(), kept_.end(), [this](size_t x, size_t y) { return edges_[x].order < edges_[y].order; });
    for (size_t k : kept_) out.push_back({edges_[k].a, edges_[k].b});
    kept_.clear();
  }

 private:
  struct Edge {
    int lo, hi, order, a, b;
  };
  std::vector<Edge> edges_;
  std::vector<size_t> open_[2], kept_;
};

// Directed edges by the position of their start, for the searches of an edge
// whose start lies at a point (squared distance below SMALLF): the cells of a
// grid at least twice that distance wide, each cell's edges in increasing order.
class EdgeStarts {
 public:
  void Build(const EdgeD* edges, int n, const CVector* (*start)(const void*, int), const void* owner) {
    start_ = start;
    owner_ = owner;
    inv_ = weld_search::CellScale(SMALLF);
    hash_.Reset((size_t)n);
    std::vector<int> cellOf((size_t)n, -1);
    std::vector<int> count;
    for (int e = 0; e < n; ++e) {
      int c[3], range[3][2];
      if (!weld_search::Cells(*start(owner, edges[e].a), inv_, c, range)) continue;
      weld_search::Cell* cell = hash_.Make(c[0], c[1], c[2]);
      if (cell->head < 0) {
        cell->head = (int)count.size();
        count.push_back(0);
      }
      cellOf[(size_t)e] = cell->head;
      ++count[(size_t)cell->head];
    }
    first_.assign(count.size() + 1, 0);
    for (size_t k = 0; k < count.size(); ++k) first_[k + 1] = first_[k] + count[k];
    entries_.resize((size_t)first_.back());
    std::vector<int> fill(first_.begin(), first_.end() - 1);
    for (int e = 0; e < n; ++e)
      if (cellOf[(size_t)e] >= 0) entries_[(size_t)fill[(size_t)cellOf[(size_t)e]]++] = e;
  }

  // The highest (last) or lowest (first) edge, among those not yet marked, that
  // starts at p and passes test; -1 when none does.
  template <class Test>
  int Find(const EdgeD* edges, const CVector& p, bool last, Test test) {
    int c[3], range[3][2];
    if (!weld_search::Cells(p, inv_, c, range)) return -1;
    int best = -1;
    for (int x = range[0][0]; x <= range[0][1]; ++x)
      for (int y = range[1][0]; y <= range[1][1]; ++y)
        for (int z = range[2][0]; z <= range[2][1]; ++z) {
          const weld_search::Cell* cell = hash_.Find(x, y, z);
          if (!cell) continue;
          const int from = first_[(size_t)cell->head], to = first_[(size_t)cell->head + 1];
          if (last) {
            for (int k = to - 1; k >= from && entries_[(size_t)k] > best; --k) {
              const int e = entries_[(size_t)k];
              if (!edges[e].mark && Near(*start_(owner_, edges[e].a), p) && test(e)) {
                best = e;
                break;
              }
            }
          } else {
            for (int k = from; k < to && (best < 0 || entries_[(size_t)k] < best); ++k) {
              const int e = entries_[(size_t)k];
              if (!edges[e].mark && Near(*start_(owner_, edges[e].a), p) && test(e)) {
                best = e;
                break;
              }
            }
          }
        }
    return best;
  }

 private:
  const CVector* (*start_)(const void*, int) = nullptr;
  const void* owner_ = nullptr;
  double inv_ = 0;
  weld_search::CellHash hash_;
  std::vector<int> first_, entries_;
};

const CVector* SourcePosition(const void* vertices, int i) { return &static_cast<const CVertex*>(vertices)[i].Stok; }
const CVector* ResultPosition(const void* result, int i) {
  return &static_cast<const Result*>(result)->vertices[(size_t)i].Stok;
}

}  // namespace

CObject3D* CObject3D::ApplyBevel2(float size) {
  // A negative or NaN distance would push the outlines outwards or make NaN
  // positions, and an infinite one never halves below an edge length.
  if (!(size >= 0.0f && size <= FLT_MAX)) return nullptr;
  if (!AllFaceCornersValid(*this)) return nullptr;
  // A stop requested before the bevel starts leaves the source as it is.
  if (WorkStopRequested()) return nullptr;
  CObject3D& S = *this;

  // Preparation: no marks, no texture coordinates, welded order, planar split.
  for (int i = 0; i < S.nFaces; ++i) S.Faces[i].tag = S.Faces[i].tag2 = 0;
  for (int i = 0; i < S.nVertices; ++i) {
    S.Vertices[i].Map.x = S.Vertices[i].Map.y = 0.0f;
    S.Vertices[i].Map2.x = S.Vertices[i].Map2.y = 0.0f;
  }
  DeleteObject(S.ConvertLinear(SMALLF));
  if (!SplitInPlace(S)) return nullptr;

  const int nf = S.nFaces, nv = S.nVertices;
  CVertex* V = S.Vertices;
  CFace* F = S.Faces;
  Result R;
  R.vertices.reserve((size_t)nv);
  R.faces.reserve((size_t)nf);
  const short T = nf > 0 ? F[0].nT : 0;
  for (int i = 0; i < nf; ++i) F[i].tag = 0;
  for (int i = 0; i < nv; ++i) V[i].tag2 = -1, V[i].flags = 0, V[i].tag = 0;
  EdgeListD B;
  B.Init(3 * nf);
  // The neighbours of the coplanar fills, found once for all regions.
  DirectedEdgeIndex neighbours;
  neighbours.Build(F, nf);

  // Regions: inset copies of their faces, their outlines into B. The regions'
  // vertex marks are cleared region by region: each region walks only its own.
  std::vector<int> regionFaces, regionVertices;
  std::vector<std::pair<int, int>> open;
  Outline outline;
  int first = 0;
  for (int v = 1;; ++v) {
    while (first < nf && F[first].tag != 0) ++first;
    if (first >= nf) break;
    if (Stopped(v)) return nullptr;
    for (int i : regionVertices) V[i].flags = 0, V[i].tag = 0;
    regionFaces.clear();
    TagCoplanarFacesIndexed(S, neighbours, first, first, v, &regionFaces);
    // A face the fill refuses (a normal that is not finite) stands alone.
    if (F[first].tag == 0) {
      F[first].tag = v;
      regionFaces.push_back(first);
    }
    std::sort(regionFaces.begin(), regionFaces.end());

    float h = size;
    for (int i : regionFaces) {
      const CVector &a = V[F[i].v0].Stok, &b = V[F[i].v1].Stok, &c = V[F[i].v2].Stok;
      const float l0 = (b - a).Norme(), l1 = (c - b).Norme(), l2 = (a - c).Norme();
      while (l0 < 2 * h || l1 < 2 * h || l2 < 2 * h) h *= 0.5f;
    }

    outline.Clear();
    regionVertices.clear();
    for (int i : regionFaces) {
      const CFace& f = F[i];
      outline.Add(f.v0, f.v1);
      outline.Add(f.v1, f.v2);
      outline.Add(f.v2, f.v0);
      V[f.v0].flags = V[f.v1].flags = V[f.v2].flags = 1;
      regionVertices.insert(regionVertices.end(), {f.v0, f.v1, f.v2});
    }
    std::sort(regionVertices.begin(), regionVertices.end());
    regionVertices.erase(std::unique(regionVertices.begin(), regionVertices.end()), regionVertices.end());
    outline.Open(open);
    for (const std::pair<int, int>& e : open) {
      B.AddEdge0(e.first, e.second, 0);
      V[e.first].tag = V[e.second].tag = 1;
    }
    // The centre and the copies in vertex order, as a walk over all vertices
    // meets them.
    CVector C{0, 0, 0};
    int onOutline = 0;
    for (int i : regionVertices)
      if (V[i].tag == 1) C += V[i].Stok, ++onOutline;
    if (onOutline > 0) C /= (float)onOutline;

    for (int i : regionVertices) {
      CVector p = V[i].Stok;
      if (V[i].tag == 1) {
        CVector dir = p - C;
        dir.Normalise();
        p -= dir * h;
      }
      V[i].tag2 = R.AddVertex(p);
      R.vertices.back().Map = V[i].Map;
    }
    for (int i : regionFaces) {
      const CFace& f = F[i];
      R.AddFace(V[f.v0].tag2, V[f.v2].tag2, V[f.v1].tag2, f.nT, f.ref);
    }
  }

  // Strips across the creases: each outline edge with the reverse edge of the
  // neighbouring region (the last one found).
  EdgeListD K;
  K.Init(B.nOpen);
  // Each strip takes two outline edges: four vertices and two faces.
  R.vertices.reserve(R.vertices.size() + 2 * (size_t)B.nOpen);
  R.faces.reserve(R.faces.size() + (size_t)B.nOpen);
  EdgeStarts starts;
  starts.Build(B.Open, B.nOpen, SourcePosition, V);
  for (int d = 0; d < B.nOpen; ++d) {
    if (B.Open[d].mark) continue;
    if (Stopped(d)) return nullptr;
    B.Open[d].mark = 1;
    const int a = B.Open[d].a, b = B.Open[d].b;
    const int partner =
        starts.Find(B.Open, V[b].Stok, true, [&](int e) { return Near(V[B.Open[e].b].Stok, V[a].Stok); });
    if (partner < 0) continue;
    B.Open[partner].mark = 1;
    const int c = B.Open[partner].a, dd = B.Open[partner].b;
    const int n = R.AddVertex(R.vertices[V[a].tag2].Stok);
    R.AddVertex(R.vertices[V[b].tag2].Stok);
    R.AddVertex(R.vertices[V[c].tag2].Stok);
    R.AddVertex(R.vertices[V[dd].tag2].Stok);
    R.AddFace(n, n + 1, n + 2, T, 0);
    R.AddFace(n, n + 2, n + 3, T, 0);
    // Fresh vertices never meet a reverse edge: the pairing add would only append.
    K.AddEdge0(n + 1, n + 2, 0);
    K.AddEdge0(n + 3, n, 0);
  }

  // Corners: chains of strip ends around each corner, closed by a fan.
  // At most one fan triangle a corner edge.
  R.vertices.reserve(R.vertices.size() + 3 * (size_t)K.nOpen);
  R.faces.reserve(R.faces.size() + (size_t)K.nOpen);
  std::vector<int> chain;
  EdgeStarts ends;
  ends.Build(K.Open, K.nOpen, ResultPosition, &R);
  for (int e = 0; e < K.nOpen; ++e) {
    if (K.Open[e].mark) continue;
    if (Stopped(e)) return nullptr;
    K.Open[e].mark = 1;
    const int s = K.Open[e].a;
    const CVector S0 = R.vertices[s].Stok;
    chain.assign(1, K.Open[e].b);
    bool closed = Near(R.vertices[chain.back()].Stok, S0);
    while (!closed) {
      const int next = ends.Find(K.Open, R.vertices[chain.back()].Stok, false, [](int) { return true; });
      if (next < 0) break;
      K.Open[next].mark = 1;
      chain.push_back(K.Open[next].b);
      closed = Near(R.vertices[chain.back()].Stok, S0);
    }
    if (chain.size() < 3) continue;
    // The closing vertex stands at s: the fan runs over the others.
    const size_t m = closed ? chain.size() - 1 : chain.size();
    for (size_t i = 0; i + 1 < m; ++i) {
      const CVector ps = R.vertices[s].Stok, pp = R.vertices[chain[i]].Stok, pq = R.vertices[chain[i + 1]].Stok;
      const int n = R.AddVertex(ps);
      R.AddVertex(pp);
      R.AddVertex(pq);
      R.AddFace(n, n + 2, n + 1, T, 0);
    }
  }

  CObject3D* r = new CObject3D;
  r->Init((int)R.vertices.size(), (int)R.faces.size());
  if (r->nVertices > 0) memcpy(static_cast<void*>(r->Vertices), R.vertices.data(), sizeof(CVertex) * R.vertices.size());
  if (r->nFaces > 0) memcpy(static_cast<void*>(r->Faces), R.faces.data(), sizeof(CFace) * R.faces.size());
  r->SetFaces();
  r->CalculateNormals(-1);
  for (int i = 0; i < r->nVertices; ++i) r->Vertices[i].tag = r->Vertices[i].tag2 = 0;
  for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = r->Faces[i].tag2 = 0;
  CopyObjectValues(r, &S);
  return r;
}

CObject3D CObject3D::ApplyBevel(float size) { return TakeOver(ApplyBevel2(size)); }
