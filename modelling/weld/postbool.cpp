// The clean-up chain run after booleans and cuts: repeated weld and coplanar
// merge, the weld that keeps face groups apart, and defective-face removal.
#include "modelling/weld/postbool.h"

#include <math.h>  // Required for: sqrtf(), floorf()
#include <string.h>  // Required for: memcpy()

#include <algorithm>      // Required for: std::sort(), std::stable_sort(), std::remove_if(), std::count()
#include <array>          // Required for: std::array
#include <memory>         // Required for: std::unique_ptr
#include <numeric>        // Required for: std::iota()
#include <unordered_map>  // Required for: std::unordered_map
#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/booleans/boxtree.h"
#include "mesh/booleans/workers.h"  // Required for: RunTasks()
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"

namespace {

void ClearFaceMarks(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
}

void ClearMarks(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = 0;
  ClearFaceMarks(o);
}

// One axis of a grid key: the coordinate scaled into 0 .. 512, truncated. A
// coordinate that does not scale into the grid (no number) gets a cell of its
// own.
int Cell(float c, float s) {
  const float v = c * s + 256.0f;
  if (!(v > -1.0f && v < 1024.0f)) return -1;
  return (int)v;
}

}  // namespace

CObject3D* OptimizeCP(CObject3D* obj, float weldFactor) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const float dist = SMALLF * weldFactor, mapDist = SMALLF2;
  CObject3D* cur = obj->Duplicate2();
  int best = cur->nFaces;
  for (;;) {
    ClearFaceMarks(cur);
    CObject3D* w = ConvertLinear(cur, dist, mapDist);
    DeleteObject(cur);
    if (!w) return nullptr;
    ClearFaceMarks(w);
    CObject3D* m = w->OptimizeMeshBooleanTag(1, false);
    bool last = false;
    if (m && m->nFaces > best) {
      // A merge that adds faces is refused: the weld stands.
      DeleteObject(m);
      cur = w;
      last = true;
    } else if (m) {
      DeleteObject(w);
      cur = m;
    } else {
      cur = w;
    }
    const int count = cur->nFaces;
    if (last || count >= best) break;
    best = count;
  }
  cur->Layer = obj->Layer;
  return cur;
}

CObject3D* PostBoolCP(CObject3D* obj) {
  CObject3D* o = OptimizeCP(obj);
  if (!o) return nullptr;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag = f.nL;
    f.tag2 = 0;
  }
  CObject3D* r = ConvertLinearTag(o, SMALLF, SMALLF2);
  DeleteObject(o);
  if (r) r->Layer = obj->Layer;
  return r;
}

CObject3D* ConvertLinearTag(CObject3D* obj, float dist, float mapDist) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const int nv = obj->nVertices, nf = obj->nFaces;
  CVertex* V = obj->Vertices;
  for (int i = 0; i < nv; ++i) V[i].tag = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    V[f.v0].tag = V[f.v1].tag = V[f.v2].tag = f.tag;
  }
  // Grid keys: 256 cells on each side of the origin out to the radius. With
  // every vertex at the origin (or no usable radius) the scale is 1.
  float r2 = 0;
  for (int i = 0; i < nv; ++i) {
    const float d = V[i].Stok.Norme2();
    if (d > r2) r2 = d;
  }
  float s = 256.0f / sqrtf(r2);
  if (!(s > 0 && s < 3.0e38f)) s = 1.0f;
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    V[i].tag2 = (Cell(p.z, s) * 512 + Cell(p.y, s)) * 512 + Cell(p.x, s);
  }
  // Only vertices of one key meet: each cell's vertices in index order, each
  // compared with the earlier ones of its cell, as a scan of all earlier
  // vertices that passes over other keys would.
  std::vector<int> order((size_t)nv);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [V](int a, int b) { return V[a].tag2 < V[b].tag2; });
  std::vector<CVector> pos((size_t)nv);
  for (int i = 0; i < nv; ++i) pos[(size_t)i] = V[i].Stok;
  std::vector<int> target((size_t)nv, -1);
  const float d2 = dist * dist, m2 = mapDist * mapDist;
  for (int first = 0; first < nv;) {
    int end = first + 1;
    while (end < nv && V[order[(size_t)end]].tag2 == V[order[(size_t)first]].tag2) ++end;
    for (int b = first + 1; b < end; ++b) {
      const int j = order[(size_t)b];
      const int t = V[j].tag;
      if (t < 0) continue;
      for (int a = first; a < b; ++a) {
        const int k = order[(size_t)a];
        const CVector d = pos[(size_t)j] - pos[(size_t)k];
        const float du = V[j].Map.x - V[k].Map.x, dv = V[j].Map.y - V[k].Map.y;
        if (!(d.x * d.x + d.y * d.y + d.z * d.z < d2 && du * du + dv * dv < m2)) continue;
        V[j].tag = -1;
        if (V[k].tag == t) {
          target[(size_t)j] = k;
          break;
        }
        // Another group: the same place, but a vertex of its own.
        pos[(size_t)j] = pos[(size_t)k];
      }
    }
    first = end;
  }
  // A target was never merged itself: a merged or moved vertex is marked -1
  // and no group tag is negative at its scan.
  std::vector<int> where((size_t)nv);
  int kept = 0;
  for (int i = 0; i < nv; ++i)
    if (target[(size_t)i] < 0) where[(size_t)i] = kept++;
  for (int i = 0; i < nv; ++i)
    if (target[(size_t)i] >= 0) where[(size_t)i] = where[(size_t)target[(size_t)i]];
  int faces = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const int a = where[(size_t)f.v0], b = where[(size_t)f.v1], c = where[(size_t)f.v2];
    if (a != b && b != c && c != a) ++faces;
  }
  CObject3D* r = new CObject3D;
  r->Init(kept, faces);
  for (int i = 0; i < nv; ++i) {
    if (target[(size_t)i] >= 0) continue;
    const CVertex& v = V[i];
    CVertex& d = r->Vertices[where[(size_t)i]];
    d.Stok = pos[(size_t)i];
    d.Norm = v.Norm;
    d.Map = v.Map;
    d.Diffuse = v.Diffuse;
    d.Map2 = v.Map2;
  }
  for (int i = 0; i < nv; ++i) V[i].tag2 = where[(size_t)i];
  for (int i = 0, e = 0; i < nf; ++i) {
    const CFace& s = obj->Faces[i];
    const int a = where[(size_t)s.v0], b = where[(size_t)s.v1], c = where[(size_t)s.v2];
    if (a == b || b == c || c == a) continue;
    CFace& d = r->Faces[e++];
    d.Init(a, b, c);
    d.Norm = s.Norm;
    d.tag = s.tag;
    d.ref = s.ref;
    d.shadow = s.shadow;
    d.nT = s.nT;
    d.nT2 = s.nT2;
    d.nL = s.nL;
    d.tag2 = 0;
    d.mp0.Init(0, 0);
    d.mp1.Init(0, 0);
    d.mp2.Init(0, 0);
  }
  r->SetFaces();
  r->CalculateNormals(-1);
  naming(r->Name, obj->Name);
  CopyObjectValues(r, obj);
  r->AnimString = obj->AnimString;
  obj->AnimString = nullptr;
  return r;
}

CObject3D* DEF_Function(CObject3D* obj) {
  CObject3D* w = ConvertLinear(obj, SMALLF, SMALLF2);
  if (!w) return nullptr;
  CObject3D* o = w->OptimizeMeshBoolean();
  DeleteObject(w);
  if (!o) return nullptr;
  ClearMarks(o);
  MarkDegenerateFaces(o, SMALLF, SMALLF2);
  CObject3D* keep = o->DuplicateSelected2(0);
  if (keep) {
    DeleteObject(o);
    o = ConvertLinear(keep, SMALLF, SMALLF2);
    DeleteObject(keep);
    if (!o) return nullptr;
  }
  CObject3D* r = o->OptimizeMeshBoolean();
  DeleteObject(o);
  if (!r) return nullptr;
  ClearMarks(r);
  r->Layer = obj->Layer;
  return r;
}

namespace {

// Union-find over indices, the smaller index the root.
struct Classes {
  std::vector<int> id;
  explicit Classes(int n) : id(n) { std::iota(id.begin(), id.end(), 0); }
  int Root(int i) {
    while (id[i] != i) i = id[i] = id[id[i]];
    return i;
  }
  bool Join(int a, int b) {
    a = Root(a), b = Root(b);
    if (a == b) return false;
    id[std::max(a, b)] = std::min(a, b);
    return true;
  }
};

// Ints by 64-bit key through open addressing, a missing key reading 0 (the
// key ~0, which marks free slots, kept aside).
class Counts {
 public:
  explicit Counts(size_t n = 0) {
    size_t size = 64;
    while (size < 2 * n) size <<= 1;
    keys_.assign(size, kEmpty);
    values_.assign(size, 0);
    mask_ = size - 1;
  }
  int& operator[](unsigned long long k) {
    if (k == kEmpty) return last_;
    size_t h = Slot(k);
    if (keys_[h] == k) return values_[h];
    if (2 * (used_ + 1) > mask_ + 1) {
      Grow();
      h = Slot(k);
    }
    keys_[h] = k;
    ++used_;
    return values_[h];
  }
  int Get(unsigned long long k) const {
    if (k == kEmpty) return last_;
    const size_t h = Slot(k);
    return keys_[h] == k ? values_[h] : 0;
  }

 private:
  static constexpr unsigned long long kEmpty = ~0ull;
  // The key's slot, or the free one where it would go.
  size_t Slot(unsigned long long k) const {
    unsigned long long x = k * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    for (size_t h = size_t(x) & mask_;; h = (h + 1) & mask_)
      if (keys_[h] == k || keys_[h] == kEmpty) return h;
  }
  void Grow() {
    std::vector<unsigned long long> keys;
    std::vector<int> values;
    keys.swap(keys_);
    values.swap(values_);
    keys_.assign(2 * keys.size(), kEmpty);
    values_.assign(2 * keys.size(), 0);
    mask_ = keys_.size() - 1;
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != kEmpty) {
        const size_t h = Slot(keys[i]);
        keys_[h] = keys[i];
        values_[h] = values[i];
      }
  }
  std::vector<unsigned long long> keys_;
  std::vector<int> values_;
  size_t mask_ = 0, used_ = 0;
  int last_ = 0;
};

// Calls join(i, j), i < j, for the points (indices into p) lying within r of
// one another, through a hash of cells of size r: the points of one hash value
// in a run of a list sorted by it.
template <class Join>
void JoinNear(const std::vector<CVector>& p, const std::vector<int>& which, float r, Join join) {
  if (!(r > 0) || which.empty()) return;
  const float s = 1.0f / r;
  auto key = [](long long x, long long y, long long z) {
    return (unsigned long long)x * 73856093ull ^ (unsigned long long)y * 19349663ull ^
           (unsigned long long)z * 83492791ull;
  };
  // Cells far out (or of no number) share the last one: the distance test
  // still decides.
  const float most = 0x1p40f;
  auto index = [&](float v) {
    const float f = floorf(v * s);
    return !(f > -most) ? -(long long)most : f < most ? (long long)f : (long long)most;
  };
  auto cell = [&](const CVector& c, long long* k) { k[0] = index(c.x), k[1] = index(c.y), k[2] = index(c.z); };
  std::vector<std::pair<unsigned long long, int>> sorted;
  sorted.reserve(which.size());
  for (int i : which) {
    long long k[3];
    cell(p[i], k);
    sorted.push_back({key(k[0], k[1], k[2]), i});
  }
  std::sort(sorted.begin(), sorted.end());
  // Each hash value's run: its first entry, plus one (0: no run); most
  // neighbour cells are empty, which a bit per hash of the hash value tells
  // without reaching into the larger table.
  Counts start(sorted.size());
  int shift = 64 - 16;
  while (shift > 38 && (size_t(1) << (64 - shift)) < 16 * sorted.size()) --shift;
  std::vector<unsigned long long> seen(((size_t(1) << (64 - shift)) + 63) / 64, 0);
  auto bit = [shift](unsigned long long h) { return size_t((h * 0x9E3779B97F4A7C15ull) >> shift); };
  for (size_t k = 0; k < sorted.size(); ++k)
    if (k == 0 || sorted[k - 1].first != sorted[k].first) {
      start[sorted[k].first] = int(k) + 1;
      seen[bit(sorted[k].first) / 64] |= 1ull << (bit(sorted[k].first) % 64);
    }
  const float r2 = r * r;
  for (int i : which) {
    long long k[3];
    cell(p[i], k);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const unsigned long long h = key(k[0] + dx, k[1] + dy, k[2] + dz);
          if (!(seen[bit(h) / 64] >> (bit(h) % 64) & 1)) continue;
          const int first = start.Get(h);
          if (!first) continue;
          for (size_t q = size_t(first) - 1; q < sorted.size() && sorted[q].first == h; ++q) {
            const int j = sorted[q].second;
            if (j > i && (p[j] - p[i]).Norme2() <= r2) join(i, j);
          }
        }
  }
}

struct Tri {
  int v[3];
  int face;  // in the object
};

bool Same(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The corners as points (within weld of one another) and what stays open:
// the edges used in one direction only, split at the points lying on them,
// that find no partner the other way.
struct Rim {
  Classes point;
  std::vector<std::pair<int, int>> open;  // point roots, in face order
  std::vector<int> points;                // the roots on an open edge
  std::vector<int> face;                  // per open piece: the first face using it (in tris)
  std::vector<int> excess;                // per open piece: its uses this way less the other
  Rim(const std::vector<CVector>& p, const std::vector<Tri>& tris, float weld) : point(int(p.size())) {
    const int nv = int(p.size());
    std::vector<int> all(nv);
    std::iota(all.begin(), all.end(), 0);
    JoinNear(p, all, weld, [&](int a, int b) { point.Join(a, b); });
    auto key = [](int a, int b) { return (unsigned long long)(unsigned)a << 32 | (unsigned)b; };
    Counts edges(tris.size() * 3);
    std::vector<std::pair<int, int>> order;
    std::vector<int> orderFace;
    for (size_t f = 0; f < tris.size(); ++f) {
      const Tri& t = tris[f];
      const int c[3] = {point.Root(t.v[0]), point.Root(t.v[1]), point.Root(t.v[2])};
      if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;  // collapsed: no edges
      for (int k = 0; k < 3; ++k)
        if (edges[key(c[k], c[(k + 1) % 3])]++ == 0) {
          order.push_back({c[k], c[(k + 1) % 3]});
          orderFace.push_back(int(f));
        }
    }
    auto get = [](const Counts& m, unsigned long long k) { return m.Get(k); };
    // An edge is matched when it is used once each way.
    std::vector<std::pair<int, int>> single;
    std::vector<int> singleFace;
    std::vector<char> on(nv, 0);
    for (size_t i = 0; i < order.size(); ++i) {
      const auto& e = order[i];
      if (get(edges, key(e.first, e.second)) != 1 || get(edges, key(e.second, e.first)) != 1) {
        single.push_back(e);
        singleFace.push_back(orderFace[i]);
        on[e.first] = on[e.second] = 1;
      }
    }
    if (single.empty()) return;
    std::vector<int> ends;
    std::vector<CBox> boxes;
    for (int i = 0; i < nv; ++i)
      if (on[i]) ends.push_back(i), boxes.push_back(CBox{{p[i].x, p[i].y, p[i].z}, {p[i].x, p[i].y, p[i].z}});
    CBoxTree tree;
    tree.Build(boxes);
    // The unmatched edges in pieces at the ends lying on them, each piece
    // counted as often as its edge is used.
    Counts count = edges;
    std::vector<std::pair<int, int>> pieces;
    std::vector<int> pieceFace;
    std::vector<std::pair<float, int>> inner;
    for (size_t s = 0; s < single.size(); ++s) {
      const auto& e = single[s];
      const int uses = get(edges, key(e.first, e.second));
      count[key(e.first, e.second)] = 0;
      const CVector &A = p[e.first], &B = p[e.second], ab = B - A;
      const float l2 = ab.Norme2();
      const float lo[3] = {fminf(A.x, B.x) - weld, fminf(A.y, B.y) - weld, fminf(A.z, B.z) - weld};
      const float hi[3] = {fmaxf(A.x, B.x) + weld, fmaxf(A.y, B.y) + weld, fmaxf(A.z, B.z) + weld};
      inner.clear();
      tree.Query(lo, hi, [&](int k) {
        const int q = ends[k];
        if (q == e.first || q == e.second || !(l2 > 0)) return;
        const float t = (p[q] - A).dot(ab) / l2;
        if (t > 0 && t < 1 && (p[q] - (A + ab * t)).Norme2() <= weld * weld) inner.push_back({t, q});
      });
      std::sort(inner.begin(), inner.end());
      int from = e.first;
      auto add = [&](int a, int b) {
        if (!count.Get(key(a, b))) pieces.push_back({a, b}), pieceFace.push_back(singleFace[s]);
        count[key(a, b)] += uses;
      };
      for (const auto& c : inner) {
        if (c.second == from) continue;
        add(from, c.second);
        from = c.second;
      }
      add(from, e.second);
    }
    std::fill(on.begin(), on.end(), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
      const auto& e = pieces[i];
      const int there = get(count, key(e.first, e.second)), back = get(count, key(e.second, e.first));
      if (there != 1 || back != 1) {
        open.push_back(e);
        face.push_back(pieceFace[i]);
        excess.push_back(there - back);
        on[e.first] = on[e.second] = 1;
      }
    }
    for (int i = 0; i < nv; ++i)
      if (on[i]) points.push_back(i);
  }
};

// The faces that still span an area: no corner at another's place, none
// within weld of the inside of the opposite edge.
void DropCollapsed(const std::vector<CVector>& p, std::vector<Tri>& tris, float weld) {
  auto flat = [&](const CVector& q, const CVector& a, const CVector& b) {
    const CVector ab = b - a;
    const float l2 = ab.Norme2();
    if (!(l2 > 0)) return true;
    const float t = (q - a).dot(ab) / l2;
    return t > 0 && t < 1 && (q - (a + ab * t)).Norme2() <= weld * weld;
  };
  size_t kept = 0;
  for (const Tri& t : tris) {
    const CVector &a = p[t.v[0]], &b = p[t.v[1]], &c = p[t.v[2]];
    if (Same(a, b) || Same(b, c) || Same(c, a) || flat(a, b, c) || flat(b, c, a) || flat(c, a, b)) continue;
    tris[kept++] = t;
  }
  tris.resize(kept);
}

// Open points within gap of one another go onto the earliest; then an open
// point near the inside of an open edge goes onto the edge. first: the rim
// of p and tris as they come.
void MoveRim(std::vector<CVector>& p, std::vector<Tri>& tris, float weld, float gap, Rim& first) {
  const int nv = int(p.size());
  {
    Rim& r = first;
    if (r.open.empty()) return;
    Classes joined(nv);
    JoinNear(p, r.points, gap, [&](int a, int b) { joined.Join(a, b); });
    // Every corner of a point takes the place of its earliest corner, or of
    // the point it joined.
    std::vector<CVector> was = p;
    for (int i = 0; i < nv; ++i) p[i] = was[joined.Root(r.point.Root(i))];
    DropCollapsed(p, tris, weld);
  }
  Rim r(p, tris, weld);
  if (r.open.empty()) return;
  std::vector<CBox> boxes;
  boxes.reserve(r.open.size());
  for (const auto& e : r.open) {
    const CVector &a = p[e.first], &b = p[e.second];
    boxes.push_back(CBox{{fminf(a.x, b.x) - gap, fminf(a.y, b.y) - gap, fminf(a.z, b.z) - gap},
                         {fmaxf(a.x, b.x) + gap, fmaxf(a.y, b.y) + gap, fmaxf(a.z, b.z) + gap}});
  }
  CBoxTree tree;
  tree.Build(boxes);
  std::vector<char> onto(nv, 0);
  std::vector<CVector> at(nv);
  const float g2 = gap * gap;
  for (int q : r.points) {
    const CVector P = p[q];
    float best = g2;
    const float lo[3] = {P.x, P.y, P.z}, hi[3] = {P.x, P.y, P.z};
    tree.Query(lo, hi, [&](int k) {
      const int a = r.open[k].first, b = r.open[k].second;
      if (a == q || b == q) return;
      const CVector &A = p[a], ab = p[b] - A;
      const float l2 = ab.Norme2();
      if (!(l2 > 0)) return;
      const float t = (P - A).dot(ab) / l2;
      if (!(t > 0 && t < 1) || (P - A).Norme2() <= g2 || (P - p[b]).Norme2() <= g2) return;
      const CVector X = A + ab * t;
      const float d2 = (P - X).Norme2();
      if (d2 > weld * weld && (d2 < best || (d2 == best && !onto[q]))) best = d2, onto[q] = 1, at[q] = X;
    });
  }
  for (int i = 0; i < nv; ++i) {
    const int from = r.point.Root(i);
    if (onto[from]) p[i] = at[from];
  }
  DropCollapsed(p, tris, weld);
}

// The open loops of a rim: chains of pieces used once more one way than the
// other, each point leaving on one piece only; loops through a point with more
// are left out. Each loop comes in the direction of its pieces.
std::vector<std::vector<int>> OpenLoops(const Rim& r, std::vector<int>* firstPiece) {
  std::vector<std::vector<int>> loops;
  std::unordered_map<int, int> next;  // point -> piece leaving it, -1 for more than one
  for (size_t i = 0; i < r.open.size(); ++i) {
    if (r.excess[i] < 1) continue;
    auto at = next.find(r.open[i].first);
    if (at == next.end()) next[r.open[i].first] = int(i);
    else at->second = -1;
  }
  std::unordered_map<int, char> done;
  for (size_t i = 0; i < r.open.size(); ++i) {
    if (r.excess[i] < 1 || done.count(r.open[i].first)) continue;
    std::vector<int> loop;
    int piece = int(i), first = piece;
    bool closed = false;
    while (piece >= 0 && loop.size() <= r.open.size()) {
      const int a = r.open[piece].first;
      if (done.count(a)) {
        closed = a == r.open[i].first && loop.size() >= 3;
        break;
      }
      done[a] = 1;
      loop.push_back(a);
      auto at = next.find(r.open[piece].second);
      piece = at == next.end() ? -1 : at->second;
    }
    if (!closed) continue;
    loops.push_back(loop);
    firstPiece->push_back(first);
  }
  return loops;
}

// Triangles of the simple polygon q (indices into p), in its own turning
// sense about n, by clipping ears in the plane across n's largest axis. Ears
// of no area (points on a line) are taken too. With a weld, an ear is clean
// only where no other point of p lies within weld of the inside of its new
// edge.
std::vector<std::array<int, 3>> EarClip(const std::vector<CVector>& p, std::vector<int> q, const CVector& n,
                                        float weld = 0) {
  const int axis = fabsf(n.x) >= fabsf(n.y) && fabsf(n.x) >= fabsf(n.z) ? 0 : fabsf(n.y) >= fabsf(n.z) ? 1 : 2;
  auto uv = [&](int i, double* u, double* v) {
    const CVector& c = p[i];
    *u = axis == 0 ? c.y : c.x;
    *v = axis == 2 ? c.y : c.z;
  };
  auto turn = [&](int a, int b, int c) {
    double au, av, bu, bv, cu, cv;
    uv(a, &au, &av), uv(b, &bu, &bv), uv(c, &cu, &cv);
    return (bu - au) * (cv - av) - (bv - av) * (cu - au);
  };
  double area = 0;
  for (size_t i = 0; i < q.size(); ++i) area += turn(q[0], q[i], q[(i + 1) % q.size()]);
  const double sense = area < 0 ? -1 : 1;
  std::vector<std::array<int, 3>> out;
  while (q.size() > 3) {
    const size_t m = q.size();
    size_t ear = m;
    for (size_t i = 0; i < m && ear == m; ++i) {
      const int a = q[(i + m - 1) % m], b = q[i], c = q[(i + 1) % m];
      if (turn(a, b, c) * sense < 0) continue;  // a reflex corner
      bool empty = true;
      for (size_t k = 0; k < m && empty; ++k) {
        const int d = q[k];
        if (d == a || d == b || d == c) continue;
        empty = !(turn(a, b, d) * sense > 0 && turn(b, c, d) * sense > 0 && turn(c, a, d) * sense > 0);
      }
      if (weld > 0) {
        const CVector ac = p[c] - p[a];
        const float l2 = ac.Norme2();
        for (size_t d = 0; d < p.size() && empty && l2 > 0; ++d) {
          if (int(d) == a || int(d) == b || int(d) == c) continue;
          const float t = (p[d] - p[a]).dot(ac) / l2;
          empty = !(t > 0 && t < 1 && (p[d] - (p[a] + ac * t)).Norme2() <= weld * weld);
        }
      }
      if (empty) ear = i;
    }
    if (ear == m) ear = 0;  // no clean ear (rounding): cut one anyway
    out.push_back({q[(ear + m - 1) % m], q[ear], q[(ear + 1) % m]});
    q.erase(q.begin() + long(ear));
  }
  out.push_back({q[0], q[1], q[2]});
  return out;
}

// The object's places and faces, for the rim.
void Corners(const CObject3D& obj, std::vector<CVector>* p, std::vector<Tri>* tris) {
  p->resize(obj.nVertices);
  for (int i = 0; i < obj.nVertices; ++i) (*p)[i] = obj.Vertices[i].Stok;
  tris->resize(obj.nFaces);
  for (int i = 0; i < obj.nFaces; ++i) {
    const CFace& f = obj.Faces[i];
    (*tris)[i] = Tri{{f.v0, f.v1, f.v2}, i};
  }
}

// Faces on the same three points, one the other way round, in pairs (in
// tris): each pair a membrane of no volume. Only faces with an edge bad(a, b)
// (a and b roots) are looked at.
template <class Bad>
std::vector<int> Twins(const std::vector<Tri>& tris, Classes& point, Bad bad) {
  std::unordered_map<unsigned long long, std::vector<int>> byPoints;
  for (size_t f = 0; f < tris.size(); ++f) {
    const Tri& tri = tris[f];
    int c[3] = {point.Root(tri.v[0]), point.Root(tri.v[1]), point.Root(tri.v[2])};
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
    if (!bad(c[0], c[1]) && !bad(c[1], c[2]) && !bad(c[2], c[0])) continue;
    std::sort(c, c + 3);
    byPoints[(unsigned long long)c[0] * 0x9E3779B97F4A7C15ull ^ (unsigned long long)c[1] * 0xC2B2AE3D27D4EB4Full ^
             (unsigned long long)c[2]]
        .push_back(int(f));
  }
  auto turn = [&](int f) {  // +1 for the corners' roots in increasing order turning one way
    const Tri& t = tris[size_t(f)];
    const int a = point.Root(t.v[0]), b = point.Root(t.v[1]), c = point.Root(t.v[2]);
    return ((a < b) + (b < c) + (c < a)) == 2 ? 1 : -1;
  };
  std::vector<int> twins;
  for (auto& g : byPoints) {
    std::vector<int> up, down;
    for (int f : g.second) (turn(f) > 0 ? up : down).push_back(f);
    for (size_t i = 0; i < up.size() && i < down.size(); ++i) twins.push_back(up[i]), twins.push_back(down[i]);
  }
  return twins;
}

// Every edge split at the points lying within weld of its inside, as a
// surface's closedness is judged: the pieces used other than once each way,
// and the rings of the faces that use one of them (their corners and the
// points on their edges, in order), which SettleEdges triangulates again.
struct Strict {
  struct Ring {
    int face;         // in tris
    int first, size;  // in at
  };
  struct At {
    int point;  // a root
    int edge;   // of the face: the point lies at t from corner edge to the next
    float t;
  };
  Classes point;
  int bad = 0, rim = 0;                     // pieces used other than once each way; more one way
  std::vector<std::pair<int, int>> pieces;  // the bad ones, roots
  std::vector<char> rimPiece;               // per bad piece: used more often one way
  std::vector<Ring> rings;                  // of faces using a bad piece and split
  std::vector<At> at;
  std::vector<int> twins;  // in tris: faces laid back to back, in pairs
  struct Tip {
    int face, corner, point;  // tris index, 0..2, the point its edges first meet
    float t;                  // where along the corner's leaving edge
  };
  std::vector<Tip> tips;
  std::vector<std::vector<int>> groups;  // of rings sharing bad pieces' points
  Strict(const std::vector<CVector>& p, const std::vector<Tri>& tris, float weld) : point(int(p.size())) {
    const int nv = int(p.size());
    // Only the corners of faces count.
    std::vector<char> used(size_t(nv), 0);
    for (const Tri& t : tris) used[size_t(t.v[0])] = used[size_t(t.v[1])] = used[size_t(t.v[2])] = 1;
    std::vector<int> corners;
    for (int i = 0; i < nv; ++i)
      if (used[size_t(i)]) corners.push_back(i);
    JoinNear(p, corners, weld, [&](int a, int b) { point.Join(a, b); });
    std::vector<int> roots;
    std::vector<CBox> boxes;
    for (int i : corners)
      if (point.Root(i) == i)
        roots.push_back(i), boxes.push_back(CBox{{p[i].x, p[i].y, p[i].z}, {p[i].x, p[i].y, p[i].z}});
    CBoxTree tree;
    tree.Build(boxes);
    auto key = [](int a, int b) { return (unsigned long long)(unsigned)a << 32 | (unsigned)b; };
    Counts uses(tris.size() * 4);
    std::vector<std::pair<int, int>> order;
    std::vector<std::pair<float, int>> inner;
    std::vector<Ring> split;  // every face with a point on an edge
    const float w2 = weld * weld;
    // Stretches of about four times the mean edge, and not under 16 welds.
    double total = 0;
    for (const Tri& tri : tris)
      for (int k = 0; k < 3; ++k) total += (p[tri.v[(k + 1) % 3]] - p[tri.v[k]]).Norme();
    const float stretch = std::max(16 * weld, tris.empty() ? 0.0f : float(4 * total / (3.0 * tris.size())));
    for (size_t f = 0; f < tris.size(); ++f) {
      const Tri& tri = tris[f];
      const int c[3] = {point.Root(tri.v[0]), point.Root(tri.v[1]), point.Root(tri.v[2])};
      if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
      const int first = int(at.size());
      for (int k = 0; k < 3; ++k) {
        const int a = c[k], b = c[(k + 1) % 3];
        const CVector &A = p[tri.v[k]], &B = p[tri.v[(k + 1) % 3]], ab = B - A;
        const float l2 = ab.Norme2();
        inner.clear();
        // A long edge is searched in stretches, so that its box does not
        // take in the points of a whole side.
        const int stretches = l2 > stretch * stretch ? int(std::min(sqrtf(l2) / stretch, 4096.0f)) + 1 : 1;
        for (int j = 0; j < stretches; ++j) {
          const CVector S = A + ab * (float(j) / float(stretches)), E = A + ab * (float(j + 1) / float(stretches));
          const float lo[3] = {fminf(S.x, E.x) - weld, fminf(S.y, E.y) - weld, fminf(S.z, E.z) - weld};
          const float hi[3] = {fmaxf(S.x, E.x) + weld, fmaxf(S.y, E.y) + weld, fmaxf(S.z, E.z) + weld};
          tree.Query(lo, hi, [&](int i) {
            const int q = roots[i];
            if (q == a || q == b || !(l2 > 0)) return;
            const float t = (p[q] - A).dot(ab) / l2;
            if (t > 0 && t < 1 && (p[q] - (A + ab * t)).Norme2() <= w2) inner.push_back({t, q});
          });
        }
        std::sort(inner.begin(), inner.end());
        if (stretches > 1) inner.erase(std::unique(inner.begin(), inner.end()), inner.end());
        at.push_back(At{a, k, 0.0f});
        for (const auto& q : inner)
          if (q.second != at.back().point) at.push_back(At{q.second, k, q.first});
      }
      const int size = int(at.size()) - first;
      for (int i = 0; i < size; ++i) {
        const int a = at[first + i].point, b = at[first + (i + 1) % size].point;
        if (uses[key(a, b)]++ == 0) order.push_back({a, b});
      }
      if (size > 3) split.push_back(Ring{int(f), first, size});
      else at.resize(first);
    }
    for (const auto& e : order) {
      const int there = uses.Get(key(e.first, e.second)), back = uses.Get(key(e.second, e.first));
      if (there != 1 || back != 1) {
        ++bad;
        pieces.push_back(e);
        rimPiece.push_back(there != back);
      }
      rim += there != back;
    }
    if (!bad) return;
    auto badPiece = [&](int a, int b) { return uses.Get(key(a, b)) != 1 || uses.Get(key(b, a)) != 1; };
    for (const Ring& r : split)
      for (int i = 0; i < r.size; ++i)
        if (badPiece(at[r.first + i].point, at[r.first + (i + 1) % r.size].point)) {
          rings.push_back(r);
          break;
        }
    // Tips: a corner whose two edges first meet the same point.
    for (const Ring& r : rings)
      for (int i = 0; i < r.size; ++i) {
        const At& c = at[r.first + i];
        const At& next = at[r.first + (i + 1) % r.size];
        const At& last = at[r.first + (i + r.size - 1) % r.size];
        if (c.t == 0 && next.t > 0 && last.t > 0 && next.point == last.point)
          tips.push_back(Tip{r.face, c.edge, next.point, next.t});
      }
    // The groups of rings that share a bad piece's points.
    if (!rings.empty()) {
      Classes together(int(rings.size()));
      std::unordered_map<int, int> ringOf;  // point -> a ring on a bad piece from it
      for (size_t g = 0; g < rings.size(); ++g) {
        const Ring& r = rings[g];
        for (int i = 0; i < r.size; ++i) {
          const int a = at[r.first + i].point, b = at[r.first + (i + 1) % r.size].point;
          if (!badPiece(a, b)) continue;
          for (int e : {a, b}) {
            auto seen = ringOf.emplace(e, int(g));
            if (!seen.second) together.Join(seen.first->second, int(g));
          }
        }
      }
      std::unordered_map<int, size_t> slot;
      for (size_t g = 0; g < rings.size(); ++g) {
        auto in = slot.emplace(together.Root(int(g)), groups.size());
        if (in.second) groups.emplace_back();
        groups[in.first->second].push_back(int(g));
      }
    }
    twins = Twins(tris, point, badPiece);
  }
};

}  // namespace

// The most loops FillSlits looks at (each costs a pass over the object), and
// the most points of one (its triangulation takes up to the cube of them).
const size_t kMostSlits = 64, kMostSlitPoints = 256;

int FillSlits(CObject3D* obj, float weld, float width) {
  if (!obj || obj->nFaces <= 0 || !AllFaceCornersValid(*obj) || !(width > 0) || !(weld >= 0)) return 0;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  Corners(*obj, &p, &tris);
  Rim rim(p, tris, weld);
  if (rim.open.empty()) return 0;
  std::vector<int> firstPiece;
  const std::vector<std::vector<int>> loops = OpenLoops(rim, &firstPiece);
  auto rimEdges = [](const Rim& r) {
    int n = 0;
    for (int e : r.excess) n += e != 0;
    return n;
  };
  int rimNow = rimEdges(rim);
  std::vector<Tri> more = tris;
  std::vector<CFace> added;
  for (size_t l = 0; l < loops.size() && l < kMostSlits; ++l) {
    const std::vector<int>& q = loops[l];
    if (q.size() > kMostSlitPoints) continue;
    const int rimBefore = rimNow;
    // The loop's plane and size: Newell's normal, its area, the perimeter.
    double nx = 0, ny = 0, nz = 0, perimeter = 0, cx = 0, cy = 0, cz = 0;
    for (size_t i = 0; i < q.size(); ++i) {
      const CVector &a = p[q[i]], &b = p[q[(i + 1) % q.size()]];
      nx += (double(a.y) - b.y) * (double(a.z) + b.z);
      ny += (double(a.z) - b.z) * (double(a.x) + b.x);
      nz += (double(a.x) - b.x) * (double(a.y) + b.y);
      perimeter += (b - a).Norme();
      cx += a.x, cy += a.y, cz += a.z;
    }
    // A slit is at most width across on average.
    const double len = sqrt(nx * nx + ny * ny + nz * nz), across = perimeter > 0 ? len / perimeter : 0;
    if (!(perimeter > 0) || !(across <= width)) continue;
    cx /= double(q.size()), cy /= double(q.size()), cz /= double(q.size());
    bool flat = true;
    if (len > 0)
      for (int v : q)
        flat = flat && fabs(((p[v].x - cx) * nx + (p[v].y - cy) * ny + (p[v].z - cz) * nz) / len) <= width;
    if (!flat) continue;
    // A slit narrower than a weld runs along one long edge, its other side
    // within a weld of the edge but not on it everywhere: its points go onto
    // the edge, which may close it; faces filling it lie flat along the edge.
    std::vector<CVector> moved = p;
    int rimLaid = rimBefore;
    if (across < weld) {
      size_t longest = 0;
      for (size_t i = 1; i < q.size(); ++i)
        if ((p[q[(i + 1) % q.size()]] - p[q[i]]).Norme2() >
            (p[q[(longest + 1) % q.size()]] - p[q[longest]]).Norme2())
          longest = i;
      const int a = q[longest], b = q[(longest + 1) % q.size()];
      const CVector A = p[a], ab = p[b] - A;
      const float l2 = ab.Norme2();
      std::unordered_map<int, CVector> onto;  // point -> its place on the edge
      for (int v : q) {
        const float t = l2 > 0 ? (p[v] - A).dot(ab) / l2 : 0;
        const CVector X = A + ab * t;
        if (v != a && v != b && t > 0 && t < 1 && (p[v] - X).Norme2() <= weld * weld) onto[v] = X;
      }
      if (!onto.empty()) {
        for (int i = 0; i < obj->nVertices; ++i) {
          auto at = onto.find(rim.point.Root(i));
          if (at != onto.end()) moved[i] = at->second;
        }
        rimLaid = rimEdges(Rim(moved, more, weld));
      }
    }
    // The faces run against the rim's pieces: the loop reversed.
    std::vector<int> back(q.rbegin(), q.rend());
    const CVector n{float(nx), float(ny), float(nz)};
    const CFace& like = obj->Faces[tris[rim.face[firstPiece[l]]].face];
    const size_t had = added.size();
    for (const auto& t : EarClip(p, back, n)) {
      const float w2 = weld * weld;
      if ((moved[t[1]] - moved[t[0]]).Norme2() <= w2 || (moved[t[2]] - moved[t[1]]).Norme2() <= w2 ||
          (moved[t[0]] - moved[t[2]]).Norme2() <= w2)
        continue;  // corners within a weld: no edge to close
      CFace f = like;
      f.v0 = t[0], f.v1 = t[1], f.v2 = t[2];
      f.mp0 = f.mp1 = f.mp2 = CVector2{{0}, {0}};
      f.f01 = f.f12 = f.f20 = -1;
      f.tag = f.tag2 = 0;
      CVector e;
      e.cross(p[t[2]] - p[t[0]], p[t[1]] - p[t[0]]);
      const float el = e.Norme();
      if (el > 0) f.Norm = e * ((e.dot(like.Norm) < 0 ? -1.0f : 1.0f) / el);  // the rim face's side
      added.push_back(f);
      more.push_back(Tri{{f.v0, f.v1, f.v2}, -1});
    }
    // Kept only when the rim shrinks, the faces only when they shrink it more
    // than laying the points did.
    const int rimThen = rimEdges(Rim(moved, more, weld));
    if (rimThen < std::min(rimLaid, rimBefore)) {
      rimNow = rimThen;
    } else {
      added.resize(had);
      more.resize(tris.size() + had);
      rimNow = std::min(rimLaid, rimBefore);
    }
    if (rimNow < rimBefore) p.swap(moved);
  }
  int changed = int(added.size());
  for (int i = 0; i < obj->nVertices; ++i)
    if (!Same(obj->Vertices[i].Stok, p[i])) obj->Vertices[i].Stok = p[i], changed++;
  if (added.empty()) return changed;
  CFace* faces = new CFace[size_t(obj->nFaces) + added.size()]();
  for (int i = 0; i < obj->nFaces; ++i) faces[i] = obj->Faces[i];
  for (size_t i = 0; i < added.size(); ++i) faces[size_t(obj->nFaces) + i] = added[i];
  ReplaceArrays(obj, obj->Vertices, obj->nVertices, faces, obj->nFaces + int(added.size()));
  obj->SetFaces();
  return changed;
}

int CloseGaps(CObject3D* obj, float weld, float gap) {
  if (!obj || obj->nFaces <= 0 || !AllFaceCornersValid(*obj) || !(gap > 0) || !(weld >= 0)) return 0;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  Corners(*obj, &p, &tris);
  Rim first(p, tris, weld);
  const size_t before = first.open.size();
  if (!before) return 0;
  MoveRim(p, tris, weld, gap, first);
  // Kept only when fewer edges stay open: a move can also pull a corner off
  // the edges other points lie on.
  if (tris.empty() || Rim(p, tris, weld).open.size() >= before) return 0;
  int changed = obj->nFaces - int(tris.size());
  for (int i = 0; i < obj->nVertices; ++i)
    if (!Same(obj->Vertices[i].Stok, p[i])) obj->Vertices[i].Stok = p[i], changed++;
  if (int(tris.size()) < obj->nFaces) {
    std::vector<CFace> kept;
    kept.reserve(tris.size());
    for (const Tri& t : tris) kept.push_back(obj->Faces[t.face]);
    for (size_t i = 0; i < kept.size(); ++i) obj->Faces[i] = kept[i];
    obj->nFaces = int(kept.size());
    obj->Minimal();
  }
  obj->SetFaces();
  return changed;
}

// The most gaps CapCut bridges, holes it joins to their outlines, and points
// an edge of its faces passes.
const size_t kMostBridges = 64, kMostHoles = 64, kMostPassed = 64;

int CapCut(CObject3D* obj, const CObject3D* plate, float weld, float width, int* left) {
  if (!obj || !plate || obj->nFaces <= 0 || plate->nFaces < 1 || plate->nVertices < 3 || !AllFaceCornersValid(*obj) ||
      !AllFaceCornersValid(*plate) || !(width > 0) || !(weld >= 0))
    return 0;
  const CFace& like = plate->Faces[0];
  const CVertex* corner[3] = {&plate->Vertices[like.v0], &plate->Vertices[like.v1], &plate->Vertices[like.v2]};
  CVector n;
  n.cross(corner[1]->Stok - corner[0]->Stok, corner[2]->Stok - corner[0]->Stok);
  const float area2 = n.Norme();
  if (!(area2 > 0) || !isfinite(area2)) return 0;
  n = n * (1.0f / area2);
  const float d = n.dot(corner[0]->Stok);
  std::vector<CVector> p;
  std::vector<Tri> tris;
  Corners(*obj, &p, &tris);
  Rim rim(p, tris, weld);
  // The cut's open edges: both ends in the plane, each point leaving on one
  // and reached by one. An edge used once more one way than the other is open
  // that way (a flat face folded over the cut uses it twice); the other way
  // goes.
  auto there = [&](int v) { return fabsf(n.dot(p[v]) - d) <= width; };
  std::unordered_map<int, int> next, reached;  // point -> the point after it / how often reached
  int elsewhere = 0;
  for (size_t i = 0; i < rim.open.size(); ++i) {
    const auto& e = rim.open[i];
    if (rim.excess[i] < 0) continue;
    if (!there(e.first) || !there(e.second)) {
      elsewhere++;
      continue;
    }
    if (rim.excess[i] != 1 || !next.emplace(e.first, e.second).second) return 0;
    if (++reached[e.second] > 1) return 0;
  }
  if (next.empty()) return 0;
  // A chain that stops short of the next one's start, across a gap narrower
  // than width (the mouth of a crack in the surface), is bridged to it.
  std::vector<int> from, ends, starts;  // in point order, for the same faces on every run
  for (const auto& e : next) from.push_back(e.first);
  std::sort(from.begin(), from.end());
  for (int v : from)
    if (!reached.count(v)) starts.push_back(v);
  for (const auto& e : reached)
    if (!next.count(e.first)) ends.push_back(e.first);
  std::sort(ends.begin(), ends.end());
  if (ends.size() != starts.size() || ends.size() > kMostBridges) return 0;
  for (int a : ends) {
    size_t best = starts.size();
    for (size_t k = 0; k < starts.size(); ++k)
      if ((p[starts[k]] - p[a]).Norme2() <= width * width &&
          (best == starts.size() || (p[starts[k]] - p[a]).Norme2() < (p[starts[best]] - p[a]).Norme2()))
        best = k;
    if (best == starts.size()) return 0;
    next[a] = starts[best];
    starts.erase(starts.begin() + long(best));
  }
  // They close into loops: outlines turning about the plane as the largest
  // does, holes the other way.
  std::vector<std::vector<int>> loops;
  std::vector<double> area;
  std::unordered_map<int, char> done;
  for (int first : from) {
    if (done.count(first)) continue;
    std::vector<int> q;
    int at = first;
    while (!done.count(at)) {
      done[at] = 1;
      q.push_back(at);
      auto step = next.find(at);
      if (step == next.end()) return 0;  // a chain that does not close
      at = step->second;
    }
    if (at != first || q.size() < 3) return 0;
    double turn = 0;
    for (size_t i = 0; i < q.size(); ++i) {
      CVector c;
      c.cross(p[q[i]], p[q[(i + 1) % q.size()]]);
      turn += double(c.dot(n));
    }
    loops.push_back(std::move(q));
    area.push_back(turn / 2);
  }
  size_t largest = 0;
  for (size_t l = 1; l < loops.size(); ++l)
    if (fabs(area[l]) > fabs(area[largest])) largest = l;
  const int sense = area[largest] > 0 ? 1 : area[largest] < 0 ? -1 : 0;
  if (!sense) return 0;
  // Each loop's corners: a point within weld of the edge passing it gets none
  // (that edge is split there, as closedness is judged, where a face of no
  // area along it would use its edges twice), its neighbours keep theirs.
  std::vector<std::vector<int>> kept(loops.size());
  std::vector<CVector> passed;  // the points that got no corner
  for (size_t l = 0; l < loops.size(); ++l) {
    const std::vector<int>& q = loops[l];
    const size_t m = q.size();
    auto on = [&](size_t a, size_t c, size_t b) {  // b within weld of the inside of a-c
      const CVector &A = p[q[a % m]], ac = p[q[c % m]] - A, &B = p[q[b % m]];
      const float l2 = ac.Norme2(), t = l2 > 0 ? (B - A).dot(ac) / l2 : -1;
      return t > 0 && t < 1 && (B - (A + ac * t)).Norme2() <= weld * weld;
    };
    size_t start = m;
    for (size_t i = 0; i < m && start == m; ++i)
      if (!on(i + m - 1, i + 1, i)) start = i;
    if (start == m) return 0;  // no corner
    for (size_t a = start; a < start + m;) {
      kept[l].push_back(q[a % m]);
      size_t c = a + 1;
      while (c < start + m && c - a < kMostPassed) {
        bool all = true;
        for (size_t b = a + 1; b <= c && all; ++b) all = on(a, c + 1, b);
        if (!all) break;
        passed.push_back(p[q[c % m]]);
        ++c;
      }
      a = c;
    }
    if (kept[l].size() < 3) return 0;
  }
  // In the plane across n's largest axis: each hole goes into the smallest
  // outline around its point furthest along u.
  const int axis = fabsf(n.x) >= fabsf(n.y) && fabsf(n.x) >= fabsf(n.z) ? 0 : fabsf(n.y) >= fabsf(n.z) ? 1 : 2;
  auto u = [&](int v) { return double(axis == 0 ? p[v].y : p[v].x); };
  auto w = [&](int v) { return double(axis == 2 ? p[v].y : p[v].z); };
  auto furthest = [&](const std::vector<int>& k) {
    size_t f = 0;
    for (size_t i = 1; i < k.size(); ++i)
      if (u(k[i]) > u(k[f])) f = i;
    return f;
  };
  auto inside = [&](int v, const std::vector<int>& k) {
    bool in = false;
    for (size_t i = 0, j = k.size() - 1; i < k.size(); j = i++) {
      const double wi = w(k[i]), wj = w(k[j]);
      if ((wi > w(v)) != (wj > w(v)) && u(v) < (u(k[j]) - u(k[i])) * (w(v) - wi) / (wj - wi) + u(k[i])) in = !in;
    }
    return in;
  };
  std::vector<int> owner(loops.size(), -1);
  size_t holes = 0;
  for (size_t h = 0; h < loops.size(); ++h) {
    if ((area[h] > 0 ? 1 : -1) == sense) continue;
    const int at = kept[h][furthest(kept[h])];
    for (size_t o = 0; o < loops.size(); ++o)
      if ((area[o] > 0 ? 1 : -1) == sense && inside(at, kept[o]) &&
          (owner[h] < 0 || fabs(area[o]) < fabs(area[size_t(owner[h])])))
        owner[h] = int(o);
    if (owner[h] < 0 || ++holes > kMostHoles) return 0;
  }
  // Segments a-b and c-d cross inside both.
  auto cross = [&](int a, int b, int c, int d) {
    auto side = [&](int x, int y, int z) { return (u(y) - u(x)) * (w(z) - w(x)) - (w(y) - w(x)) * (u(z) - u(x)); };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
  };
  // New corners at the loops' points, mapped by where they lie on the plate.
  const CVector e1 = corner[1]->Stok - corner[0]->Stok, e2 = corner[2]->Stok - corner[0]->Stok;
  const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), det = d11 * d22 - d12 * d12;
  if (!(det != 0)) return 0;
  std::vector<CVertex> fresh;
  std::vector<CFace> added;
  const int nv = obj->nVertices;
  // A face's normal is (P2 - P0) x (P1 - P0).
  const CVector outward = n * float(sense);
  for (size_t o = 0; o < loops.size(); ++o) {
    if ((area[o] > 0 ? 1 : -1) != sense) continue;
    // Its holes, furthest along u first, each joined to the outline by a
    // bridge to the nearest point it reaches crossing no edge (run both ways).
    std::vector<size_t> mine;
    for (size_t h = 0; h < loops.size(); ++h)
      if (owner[h] == int(o)) mine.push_back(h);
    std::sort(mine.begin(), mine.end(),
              [&](size_t a, size_t b) { return u(kept[a][furthest(kept[a])]) > u(kept[b][furthest(kept[b])]); });
    std::vector<int> poly = kept[o];
    for (size_t k = 0; k < mine.size(); ++k) {
      const std::vector<int>& hole = kept[mine[k]];
      const size_t m = furthest(hole);
      const int M = hole[m];
      std::vector<std::pair<float, size_t>> near;
      for (size_t i = 0; i < poly.size(); ++i) near.push_back({(p[poly[i]] - p[M]).Norme2(), i});
      std::sort(near.begin(), near.end());
      size_t bridge = poly.size();
      for (const auto& c : near) {
        const int P = poly[c.second];
        auto clear = [&](const std::vector<int>& e) {
          for (size_t i = 0; i < e.size(); ++i) {
            const int a = e[i], b = e[(i + 1) % e.size()];
            if (a == P || b == P || a == M || b == M) continue;
            if (cross(M, P, a, b)) return false;
          }
          return true;
        };
        bool ok = clear(poly);
        for (size_t r = k; r < mine.size() && ok; ++r) ok = clear(kept[mine[r]]);
        if (ok) {
          bridge = c.second;
          break;
        }
      }
      if (bridge == poly.size()) return 0;
      std::vector<int> joined(poly.begin(), poly.begin() + long(bridge) + 1);
      for (size_t i = 0; i <= hole.size(); ++i) joined.push_back(hole[(m + i) % hole.size()]);
      joined.insert(joined.end(), poly.begin() + long(bridge), poly.end());
      poly.swap(joined);
    }
    // The faces run against the rim: the corners in reverse, then the points
    // that got none, which no new edge may pass within weld of either.
    std::vector<CVector> local;
    for (size_t i = poly.size(); i-- > 0;) local.push_back(p[poly[i]]);
    const size_t corners = local.size();
    local.insert(local.end(), passed.begin(), passed.end());
    const int base = nv + int(fresh.size());
    for (size_t i = 0; i < corners; ++i) {
      const CVector r = local[i] - corner[0]->Stok;
      const float a = r.dot(e1), b = r.dot(e2);
      const float w1 = (d22 * a - d12 * b) / det, w2 = (d11 * b - d12 * a) / det, w0 = 1 - w1 - w2;
      CVertex c = *corner[0];
      c.Stok = local[i];
      c.Norm = outward;
      c.Map = corner[0]->Map * w0 + corner[1]->Map * w1 + corner[2]->Map * w2;
      fresh.push_back(c);
    }
    std::vector<int> order(corners);
    std::iota(order.begin(), order.end(), 0);
    for (const auto& t : EarClip(local, order, outward, weld)) {
      CFace f = like;
      f.v0 = base + t[0], f.v1 = base + t[1], f.v2 = base + t[2];
      f.mp0 = f.mp1 = f.mp2 = CVector2{{0}, {0}};
      f.f01 = f.f12 = f.f20 = -1;
      f.tag = f.tag2 = 0;
      f.Norm = outward;
      added.push_back(f);
    }
  }
  if (added.empty()) return 0;
  CVertex* v = new CVertex[size_t(nv) + fresh.size()]();
  for (int i = 0; i < nv; ++i) v[i] = obj->Vertices[i];
  for (size_t i = 0; i < fresh.size(); ++i) v[size_t(nv) + i] = fresh[i];
  CFace* faces = new CFace[size_t(obj->nFaces) + added.size()]();
  for (int i = 0; i < obj->nFaces; ++i) faces[i] = obj->Faces[i];
  for (size_t i = 0; i < added.size(); ++i) faces[size_t(obj->nFaces) + i] = added[i];
  ReplaceArrays(obj, v, nv + int(fresh.size()), faces, obj->nFaces + int(added.size()));
  obj->SetFaces();
  if (left) *left = elsewhere + int(ends.size());
  return int(added.size());
}

namespace {

// A corner that new faces take at a point on their face: where on the face
// (weights of its corners).
struct Fresh {
  int face;  // in the object
  float w[3];
};

// The object rebuilt from its places p (its vertices', then the fresh
// corners') and the faces tris: each fresh corner a vertex like the face's
// corner it lies nearest, its mapping (and the faces' corner mapping) taken
// from the face's corners by its weights; vertices no face uses go. The
// number of faces dropped, corners moved and corners added.
int Rebuild(CObject3D* obj, const std::vector<CVector>& p, const std::vector<Tri>& tris,
            const std::vector<Fresh>& fresh) {
  const int nv = obj->nVertices;
  // The faces gone, the corners added and (below) the corners moved.
  std::vector<char> kept(size_t(obj->nFaces), 0);
  for (const Tri& t : tris) kept[size_t(t.face)] = 1;
  int changed = int(std::count(kept.begin(), kept.end(), 0)) + int(fresh.size());
  // Only the fresh vertices still in use are kept by Minimal.
  CVertex* v = new CVertex[size_t(nv) + fresh.size()]();
  for (int i = 0; i < nv; ++i) {
    v[i] = obj->Vertices[i];
    if (!Same(v[i].Stok, p[i])) v[i].Stok = p[i], changed++;
  }
  for (size_t i = 0; i < fresh.size(); ++i) {
    const Fresh& f = fresh[i];
    const CFace& face = obj->Faces[f.face];
    const int c[3] = {face.v0, face.v1, face.v2};
    const int most = f.w[0] >= f.w[1] && f.w[0] >= f.w[2] ? 0 : f.w[1] >= f.w[2] ? 1 : 2;
    CVertex& n = v[size_t(nv) + i];
    n = obj->Vertices[c[most]];
    n.Stok = p[size_t(nv) + i];
    n.Map = obj->Vertices[c[0]].Map * f.w[0] + obj->Vertices[c[1]].Map * f.w[1] + obj->Vertices[c[2]].Map * f.w[2];
  }
  CFace* faces = new CFace[tris.size()]();
  for (size_t i = 0; i < tris.size(); ++i) {
    const CFace& was = obj->Faces[tris[i].face];
    CFace& f = faces[i];
    f = was;
    f.v0 = tris[i].v[0], f.v1 = tris[i].v[1], f.v2 = tris[i].v[2];
    const int c[3] = {was.v0, was.v1, was.v2};
    const CVector2 mp[3] = {was.mp0, was.mp1, was.mp2};
    CVector2* out[3] = {&f.mp0, &f.mp1, &f.mp2};
    for (int k = 0; k < 3; ++k) {
      const int vk = tris[i].v[k];
      if (vk >= nv) {
        const Fresh& n = fresh[size_t(vk - nv)];
        *out[k] = mp[0] * n.w[0] + mp[1] * n.w[1] + mp[2] * n.w[2];
      } else {
        for (int j = 0; j < 3; ++j)
          if (c[j] == vk) *out[k] = mp[j];
      }
    }
  }
  ReplaceArrays(obj, v, nv + int(fresh.size()), faces, int(tris.size()));
  obj->Minimal();
  obj->SetFaces();
  return changed;
}

}  // namespace

// The most steps SettleEdges tries (each costs a pass over the object).
const int kMostTrials = 8;

int SettleEdges(CObject3D* obj, float weld, float reach) {
  if (!obj || obj->nFaces <= 0 || !AllFaceCornersValid(*obj) || !(reach > 0) || !(weld >= 0)) return 0;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  Corners(*obj, &p, &tris);
  std::unique_ptr<Strict> s(new Strict(p, tris, weld));
  const int start = s->bad;
  if (!start) return 0;
  const int nv = obj->nVertices;
  std::vector<Fresh> fresh;
  // The weights on its object face of a point t along a triangle's edge k.
  auto along = [&](const Tri& tri, int k, float t, const std::vector<Fresh>& more) {
    Fresh n{tri.face, {0, 0, 0}};
    const CFace& face = obj->Faces[tri.face];
    const int c[3] = {face.v0, face.v1, face.v2};
    for (int e = 0; e < 2; ++e) {
      const int v = tri.v[(k + e) % 3];
      const float part = e ? t : 1 - t;
      if (v < nv) {
        for (int j = 0; j < 3; ++j)
          if (c[j] == v) {
            n.w[j] += part;
            break;
          }
      } else {
        const size_t i = size_t(v - nv);
        const Fresh& f = i < fresh.size() ? fresh[i] : more[i - fresh.size()];
        for (int j = 0; j < 3; ++j) n.w[j] += part * f.w[j];
      }
    }
    return n;
  };
  int trials = 0;
  auto accept = [&](std::vector<CVector>& q, std::vector<Tri>& t) {
    if (t.empty() || ++trials > kMostTrials) return false;
    std::unique_ptr<Strict> now(new Strict(q, t, weld));
    if (now->rim > s->rim || now->bad >= s->bad) return false;
    p.swap(q), tris.swap(t), s.swap(now);
    return true;
  };
  const float r2 = reach * reach;
  for (int round = 0; round < 16 && s->bad && trials < kMostTrials; ++round) {
    bool better = false;
    // Faces without area, and membranes.
    {
      std::vector<CVector> q = p;
      std::vector<Tri> kept = tris;
      if (!s->twins.empty()) {
        std::vector<char> gone(tris.size(), 0);
        for (int f : s->twins) gone[size_t(f)] = 1;
        size_t n = 0;
        for (size_t f = 0; f < tris.size(); ++f)
          if (!gone[f]) kept[n++] = tris[f];
        kept.resize(n);
      }
      DropCollapsed(q, kept, weld);
      if (kept.size() < tris.size()) better = accept(q, kept);
    }
    // The faces on bad pieces take their points: each ring cut where a point
    // comes back into simple loops, which are triangulated in the face's
    // plane; those without area go.
    auto build = [&](const std::vector<int>& which, std::vector<CVector>& q, std::vector<Tri>& t,
                     std::vector<Fresh>& more) {
      q = p;
      t.clear();
      more.clear();
      std::vector<char> ringed(tris.size(), 0);
      for (int w : which) ringed[size_t(s->rings[size_t(w)].face)] = 1;
      for (size_t f = 0; f < tris.size(); ++f)
        if (!ringed[f]) t.push_back(tris[f]);
      std::vector<int> vert, loop;
      std::unordered_map<int, int> open;  // point -> its place in loop
      for (int w : which) {
        const Strict::Ring& r = s->rings[size_t(w)];
        const Tri& tri = tris[size_t(r.face)];
        const CFace& face = obj->Faces[tri.face];
        auto at = [&](int i) -> const Strict::At& { return s->at[size_t(r.first + i)]; };
        // A vertex for each point of the ring: the face's own at its corners.
        vert.assign(size_t(r.size), 0);
        for (int i = 0; i < r.size; ++i) {
          if (at(i).t == 0) {
            vert[size_t(i)] = tri.v[at(i).edge];
            continue;
          }
          const Fresh n = along(tri, at(i).edge, at(i).t, more);
          vert[size_t(i)] = int(nv + fresh.size() + more.size());
          q.push_back(p[size_t(at(i).point)]);
          more.push_back(n);
        }
        auto emit = [&](size_t from) {
          if (loop.size() - from >= 3) {
            std::vector<int> poly;
            for (size_t i = from; i < loop.size(); ++i) poly.push_back(vert[size_t(loop[i])]);
            for (const auto& e : EarClip(q, poly, face.Norm)) t.push_back(Tri{{e[0], e[1], e[2]}, tri.face});
          }
          for (size_t i = from; i < loop.size(); ++i) open.erase(at(loop[i]).point);
          loop.resize(from);
        };
        loop.clear();
        open.clear();
        for (int i = 0; i <= r.size; ++i) {
          const int pos = i % r.size, pt = at(pos).point;
          auto back = open.find(pt);
          if (back != open.end()) {
            const size_t from = size_t(back->second);
            const int keep = loop[from];
            emit(from);
            if (i == r.size) break;
            open[pt] = int(loop.size());
            loop.push_back(keep);
          } else if (i < r.size) {
            open[pt] = int(loop.size());
            loop.push_back(pos);
          }
        }
        if (!loop.empty()) emit(0);
      }
      DropCollapsed(q, t, weld);
    };
    // Which of several changes, all made at once into q and t, lose bad
    // pieces at their own points and gain no rim there.
    auto judge = [&](const std::vector<std::vector<int>>& points, const std::vector<CVector>& q,
                     const std::vector<Tri>& t) {
      std::vector<char> good(points.size(), 0);
      if (t.empty() || ++trials > kMostTrials) return good;
      const Strict now(q, t, weld);
      std::unordered_map<int, std::vector<int>> at;  // point -> changes
      for (size_t g = 0; g < points.size(); ++g)
        for (int e : points[g]) {
          std::vector<int>& in = at[e];
          if (in.empty() || in.back() != int(g)) in.push_back(int(g));
        }
      std::vector<int> before(points.size(), 0), after(points.size(), 0);
      std::vector<char> hurt(points.size(), 0);
      auto tally = [&](const Strict& x, std::vector<int>& n, bool rim) {
        std::vector<int> seen;
        for (size_t i = 0; i < x.pieces.size(); ++i) {
          seen.clear();
          for (int e : {x.pieces[i].first, x.pieces[i].second}) {
            auto in = at.find(e);
            if (in == at.end()) continue;
            for (int g : in->second)
              if (std::find(seen.begin(), seen.end(), g) == seen.end()) {
                seen.push_back(g);
                n[size_t(g)]++;
                if (rim && x.rimPiece[i]) hurt[size_t(g)] = 1;
              }
          }
        }
      };
      tally(*s, before, false);
      tally(now, after, true);
      for (size_t g = 0; g < points.size(); ++g) good[g] = after[g] < before[g] && !hurt[g];
      return good;
    };
    // Changes made all at once, else those judged better on their own
    // points. into(which, q, t, more) makes the changes which.
    auto settle = [&](const std::vector<std::vector<int>>& points, const auto& into) {
      std::vector<int> which(points.size());
      std::iota(which.begin(), which.end(), 0);
      std::vector<CVector> q;
      std::vector<Tri> t;
      std::vector<Fresh> more;
      into(which, q, t, more);
      {
        std::vector<CVector> q2 = q;
        std::vector<Tri> t2 = t;
        if (accept(q2, t2)) return fresh.insert(fresh.end(), more.begin(), more.end()), true;
      }
      if (points.size() < 2) return false;
      const std::vector<char> good = judge(points, q, t);
      which.clear();
      for (size_t i = 0; i < points.size(); ++i)
        if (good[i]) which.push_back(int(i));
      if (which.empty()) return false;
      into(which, q, t, more);
      if (!accept(q, t)) return false;
      fresh.insert(fresh.end(), more.begin(), more.end());
      return true;
    };
    // The groups of rings sharing bad pieces.
    if (!better && !s->groups.empty()) {
      std::vector<std::vector<int>> points(s->groups.size());
      for (size_t g = 0; g < s->groups.size(); ++g)
        for (int w : s->groups[g]) {
          const Strict::Ring& r = s->rings[size_t(w)];
          for (int i = 0; i < r.size; ++i) points[g].push_back(s->at[size_t(r.first + i)].point);
        }
      better = settle(points, [&](const std::vector<int>& groups, std::vector<CVector>& q, std::vector<Tri>& t,
                                  std::vector<Fresh>& more) {
        std::vector<int> rings;
        for (int g : groups) rings.insert(rings.end(), s->groups[size_t(g)].begin(), s->groups[size_t(g)].end());
        build(rings, q, t, more);
      });
    }
    // A tip's corner onto the point its edges meet.
    if (!better && !s->tips.empty()) {
      std::vector<std::vector<int>> points(s->tips.size());
      for (size_t i = 0; i < s->tips.size(); ++i) {
        const Strict::Tip& tip = s->tips[i];
        points[i] = {tip.point};
        for (int v : tris[size_t(tip.face)].v) points[i].push_back(s->point.Root(v));
      }
      better = settle(points, [&](const std::vector<int>& which, std::vector<CVector>& q, std::vector<Tri>& t,
                                  std::vector<Fresh>& more) {
        q = p, t = tris;
        more.clear();
        for (int i : which) {
          const Strict::Tip& tip = s->tips[size_t(i)];
          Tri& tri = t[size_t(tip.face)];
          more.push_back(along(tri, tip.corner, tip.t, more));
          tri.v[tip.corner] = int(q.size());
          q.push_back(p[size_t(tip.point)]);
        }
        DropCollapsed(q, t, weld);
      });
    }
    // Short pieces: one end onto the other.
    for (size_t i = 0; i < s->pieces.size() && !better; ++i) {
      const int a = s->pieces[i].first, b = s->pieces[i].second;
      if ((p[a] - p[b]).Norme2() > r2) continue;
      for (int k = 0; k < 2 && !better; ++k) {
        const int from = k ? a : b, to = k ? b : a;
        std::vector<CVector> q = p;
        for (size_t v = 0; v < p.size(); ++v)
          if (s->point.Root(int(v)) == from) q[v] = p[to];
        std::vector<Tri> kept = tris;
        DropCollapsed(q, kept, weld);
        better = accept(q, kept);
      }
    }
    if (!better) break;
  }
  if (s->bad >= start) return 0;
  return Rebuild(obj, p, tris, fresh);
}

namespace {

// The corners at one place (the same position) as one point, the earliest
// the root.
Classes ExactPoints(const std::vector<CVector>& p) {
  const int n = int(p.size());
  Classes point(n);
  size_t size = 64;
  while (size < 2 * size_t(n)) size <<= 1;
  std::vector<int> slot(size, -1);
  auto bits = [](float f) {
    f += 0.0f;  // -0 as 0
    unsigned u;
    memcpy(&u, &f, sizeof u);
    return (unsigned long long)u;
  };
  for (int i = 0; i < n; ++i) {
    unsigned long long h = bits(p[i].x) * 0x9E3779B97F4A7C15ull ^ bits(p[i].y) * 0xC2B2AE3D27D4EB4Full ^
                           bits(p[i].z) * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    size_t k = size_t(h) & (size - 1);
    while (slot[k] >= 0 && !Same(p[size_t(slot[k])], p[size_t(i)])) k = (k + 1) & (size - 1);
    if (slot[k] < 0)
      slot[k] = i;
    else
      point.id[size_t(i)] = slot[k];
  }
  return point;
}

// How often each edge between points (roots) is used, and whether it is
// used once each way.
struct EdgeUses {
  Counts n;
  static unsigned long long Key(int a, int b) { return (unsigned long long)(unsigned)a << 32 | (unsigned)b; }
  EdgeUses(const std::vector<Tri>& tris, Classes& point) : n(tris.size() * 3) {
    for (const Tri& t : tris) {
      const int c[3] = {point.Root(t.v[0]), point.Root(t.v[1]), point.Root(t.v[2])};
      if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
      for (int k = 0; k < 3; ++k) n[Key(c[k], c[(k + 1) % 3])]++;
    }
  }
  bool Matched(int a, int b) const { return n.Get(Key(a, b)) == 1 && n.Get(Key(b, a)) == 1; }
};

// The edges of faces between points that are not used once each way.
int OpenEdges(const std::vector<Tri>& tris, Classes& point) {
  EdgeUses uses(tris, point);
  Counts seen(tris.size() * 3);
  int open = 0;
  for (const Tri& t : tris) {
    const int c[3] = {point.Root(t.v[0]), point.Root(t.v[1]), point.Root(t.v[2])};
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
    for (int k = 0; k < 3; ++k) {
      const int a = c[k], b = c[(k + 1) % 3];
      if (!uses.Matched(a, b) && seen[EdgeUses::Key(a, b)]++ == 0) ++open;
    }
  }
  return open;
}

// The faces whose edges cut(a, b) picks (a and b the points of its corners)
// take the places of at lying within weld of such an edge's inside, other
// than its face's corners, in order along it: the face becomes a fan from
// its opposite corner, or from its middle where more than one of its edges
// takes places. tris as Corners gives them (corner k of a triangle is its
// face's corner k); the new corners are appended to p (with their weights in
// fresh) and tris is replaced. The number of places taken. With a corner
// reach below weld, a place within weld of a corner but farther than corner
// from every corner is taken only where it lies within line of the edge: a
// point the other side of a seam holds close to a corner of this side.
template <class Cut>
int CutAtPlaces(std::vector<CVector>& p, std::vector<Tri>& tris, std::vector<Fresh>& fresh, int nv, Classes& point,
                const std::vector<CVector>& at, float weld, Cut cut, float corner = -1, float line = 0) {
  if (!(corner >= 0) || corner > weld) corner = weld;
  const float c2 = corner * corner, line2 = line * line;
  if (at.empty()) return 0;
  std::vector<CBox> boxes(at.size());
  for (size_t i = 0; i < at.size(); ++i) boxes[i] = CBox{{at[i].x, at[i].y, at[i].z}, {at[i].x, at[i].y, at[i].z}};
  CBoxTree tree;
  tree.Build(boxes);
  const float w2 = weld * weld;
  std::vector<Tri> out;
  out.reserve(tris.size());
  std::vector<std::pair<float, int>> inner[3];
  std::vector<std::pair<int, float>> near[3];  // per edge its places and their squared distances
  int taken = 0;
  for (const Tri& tri : tris) {
    const int c[3] = {point.Root(tri.v[0]), point.Root(tri.v[1]), point.Root(tri.v[2])};
    for (int k = 0; k < 3; ++k) {
      inner[k].clear();
      near[k].clear();
      if (c[k] == c[(k + 1) % 3] || !cut(c[k], c[(k + 1) % 3])) continue;
      const CVector &A = p[size_t(tri.v[k])], &B = p[size_t(tri.v[(k + 1) % 3])], ab = B - A;
      const float l2 = ab.Norme2();
      if (!(l2 > 0)) continue;
      const float lo[3] = {fminf(A.x, B.x) - weld, fminf(A.y, B.y) - weld, fminf(A.z, B.z) - weld};
      const float hi[3] = {fmaxf(A.x, B.x) + weld, fmaxf(A.y, B.y) + weld, fmaxf(A.z, B.z) + weld};
      tree.Query(lo, hi, [&](int i) {
        const CVector& q = at[size_t(i)];
        bool nearCorner = false;
        for (int j = 0; j < 3; ++j) {
          const float d = (q - p[size_t(tri.v[j])]).Norme2();
          if (d <= c2) return;
          nearCorner = nearCorner || d <= w2;
        }
        const float t = (q - A).dot(ab) / l2;
        const float d2 = (q - (A + ab * t)).Norme2();
        if (t > 0 && t < 1 && d2 <= (nearCorner ? line2 : w2)) {
          inner[k].push_back({t, i});
          near[k].push_back({i, d2});
        }
      });
    }
    // A place within weld of two edges (near a sharp corner) goes to the
    // nearer only: on both, the face's fan would fold over itself there.
    for (int k = 0; k < 3; ++k) {
      // Place i lies nearer another edge (the earlier edge on a tie).
      const auto elsewhere = [&](const std::pair<float, int>& m) {
        float d2 = 0;
        for (const auto& n : near[k])
          if (n.first == m.second) d2 = n.second;
        for (int o = 0; o < 3; ++o)
          for (const auto& n : near[o])
            if (o != k && n.first == m.second && (n.second < d2 || (n.second == d2 && o < k))) return true;
        return false;
      };
      inner[k].erase(std::remove_if(inner[k].begin(), inner[k].end(), elsewhere), inner[k].end());
    }
    int edges = 0;
    for (int k = 0; k < 3; ++k) {
      if (inner[k].empty()) continue;
      std::sort(inner[k].begin(), inner[k].end());
      inner[k].erase(std::unique(inner[k].begin(), inner[k].end(),
                                 [](const std::pair<float, int>& x, const std::pair<float, int>& y) {
                                   return x.second == y.second;
                                 }),
                     inner[k].end());
      ++edges;
    }
    if (!edges) {
      out.push_back(tri);
      continue;
    }
    // The ring of the face's corners and the places on its edges.
    std::vector<int> ring;
    int cutEdge = -1;
    for (int k = 0; k < 3; ++k) {
      ring.push_back(tri.v[k]);
      if (!inner[k].empty()) cutEdge = k;
      for (const auto& m : inner[k]) {
        Fresh n{tri.face, {0, 0, 0}};
        for (int e = 0; e < 2; ++e) {
          const int v = tri.v[(k + e) % 3];
          const float part = e ? m.first : 1 - m.first;
          if (v >= nv) {
            const Fresh& f = fresh[size_t(v - nv)];
            for (int j = 0; j < 3; ++j) n.w[j] += part * f.w[j];
          } else {
            n.w[(k + e) % 3] += part;
          }
        }
        ring.push_back(int(p.size()));
        p.push_back(at[size_t(m.second)]);
        fresh.push_back(n);
        ++taken;
      }
    }
    const int size = int(ring.size());
    if (edges == 1) {
      // The fan from the corner facing the cut edge.
      const int apex = tri.v[(cutEdge + 2) % 3];
      int from = 0;
      while (ring[size_t(from)] != tri.v[cutEdge]) ++from;
      const int count = int(inner[cutEdge].size()) + 1;
      for (int i = 0; i < count; ++i)
        out.push_back(Tri{{ring[size_t(from + i)], ring[size_t((from + i + 1) % size)], apex}, tri.face});
      continue;
    }
    // The fan from the face's middle, a corner of its own.
    Fresh middle{tri.face, {0, 0, 0}};
    CVector g{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const int v = tri.v[k];
      g = g + p[size_t(v)] * (1.0f / 3);
      if (v >= nv) {
        const Fresh& f = fresh[size_t(v - nv)];
        for (int j = 0; j < 3; ++j) middle.w[j] += f.w[j] / 3;
      } else {
        middle.w[k] += 1.0f / 3;
      }
    }
    const int centre = int(p.size());
    p.push_back(g);
    fresh.push_back(middle);
    for (int i = 0; i < size; ++i)
      out.push_back(Tri{{ring[size_t(i)], ring[size_t((i + 1) % size)], centre}, tri.face});
  }
  tris.swap(out);
  return taken;
}

}  // namespace

int SealSurface(CObject3D* obj, float weld) {
  if (!obj || obj->nFaces <= 0 || !AllFaceCornersValid(*obj) || !(weld > 0)) return 0;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  Corners(*obj, &p, &tris);
  const int nv = obj->nVertices;
  Classes exact = ExactPoints(p);
  const int before = OpenEdges(tris, exact);
  if (!before) return 0;
  // The corners of a point take its earliest corner's place.
  std::vector<char> used(size_t(nv), 0);
  for (const Tri& t : tris) used[size_t(t.v[0])] = used[size_t(t.v[1])] = used[size_t(t.v[2])] = 1;
  std::vector<int> corners;
  for (int i = 0; i < nv; ++i)
    if (used[size_t(i)]) corners.push_back(i);
  Classes point(nv);
  JoinNear(p, corners, weld, [&](int a, int b) { point.Join(a, b); });
  for (int i = 0; i < nv; ++i) p[size_t(i)] = p[size_t(point.Root(i))];
  size_t kept = 0;
  for (const Tri& t : tris) {
    const int a = point.Root(t.v[0]), b = point.Root(t.v[1]), c = point.Root(t.v[2]);
    if (a != b && b != c && c != a) tris[kept++] = t;
  }
  tris.resize(kept);
  // The open edges take the open points lying on them.
  std::vector<CVector> at;
  {
    EdgeUses uses(tris, point);
    std::vector<char> open(size_t(nv), 0);
    for (const Tri& t : tris)
      for (int k = 0; k < 3; ++k) {
        const int a = point.Root(t.v[k]), b = point.Root(t.v[(k + 1) % 3]);
        if (!uses.Matched(a, b)) open[size_t(a)] = open[size_t(b)] = 1;
      }
    for (int i = 0; i < nv; ++i)
      if (open[size_t(i)]) at.push_back(p[size_t(i)]);
    std::vector<Fresh> fresh;
    CutAtPlaces(p, tris, fresh, nv, point, at, weld, [&](int a, int b) { return !uses.Matched(a, b); });
    Classes after = ExactPoints(p);
    // Two fans that took one point just off a corner of their shared edge
    // each hold the sliver between them, one the other way round.
    const EdgeUses cut(tris, after);
    const std::vector<int> twins = Twins(tris, after, [&](int a, int b) { return !cut.Matched(a, b); });
    if (!twins.empty()) {
      std::vector<char> gone(tris.size(), 0);
      for (int f : twins) gone[size_t(f)] = 1;
      size_t n = 0;
      for (size_t f = 0; f < tris.size(); ++f)
        if (!gone[f]) tris[n++] = tris[f];
      tris.resize(n);
    }
    if (tris.empty() || OpenEdges(tris, after) >= before) return 0;
    return Rebuild(obj, p, tris, fresh);
  }
}

namespace {

// One part of a seam: its places and faces, its points (by place), how
// often each edge between them is used, its open points and the faces on an
// open edge, and the matrices between its frame and the world.
struct SeamPart {
  CObject3D* o = nullptr;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  Classes point{0};
  std::unique_ptr<EdgeUses> uses;
  std::vector<int> open;       // roots on an edge not used once each way
  std::vector<int> openTris;   // in tris: the faces with such an edge
  CMatrix toWorld, fromWorld;
  void Read(CObject3D* obj) {
    o = obj;
    Corners(*o, &p, &tris);
    point = ExactPoints(p);
    uses.reset(new EdgeUses(tris, point));
    std::vector<char> on(p.size(), 0);
    openTris.clear();
    for (size_t f = 0; f < tris.size(); ++f) {
      const Tri& t = tris[f];
      bool any = false;
      for (int k = 0; k < 3; ++k) {
        const int a = point.Root(t.v[k]), b = point.Root(t.v[(k + 1) % 3]);
        if (a != b && !uses->Matched(a, b)) on[size_t(a)] = on[size_t(b)] = 1, any = true;
      }
      if (any) openTris.push_back(int(f));
    }
    open.clear();
    for (size_t i = 0; i < on.size(); ++i)
      if (on[i]) open.push_back(int(i));
    toWorld.Id();
    toWorld.RotationDegre(o->Rot);
    toWorld.Translation(o->Coo);
    fromWorld.Inverse4x4(toWorld);
  }
  // A place of other's frame in this one's.
  CVector From(const SeamPart& other, const CVector& c) const {
    if (Same(other.o->Coo, o->Coo) && Same(other.o->Rot, o->Rot)) return c;
    return (c * other.toWorld) * fromWorld;
  }
};

// The edges of part x not used once each way take the places at (x's frame)
// lying within reach of their inside; x's object is rebuilt when they do.
// Only the faces on such an edge are looked at.
int TakePlaces(SeamPart& x, const std::vector<CVector>& at, float reach) {
  if (x.openTris.empty() || at.empty()) return 0;
  std::vector<Tri> some;
  some.reserve(x.openTris.size());
  for (int f : x.openTris) some.push_back(x.tris[size_t(f)]);
  std::vector<Fresh> fresh;
  std::vector<CVector> p = x.p;
  const EdgeUses& uses = *x.uses;
  // A place within reach of a corner, on the edge within a tenth of a weld,
  // is a seam point the other part holds there: it is taken too.
  const int taken = CutAtPlaces(
      p, some, fresh, x.o->nVertices, x.point, at, reach, [&](int a, int b) { return !uses.Matched(a, b); },
      0.01f * SMALLF, 0.1f * SMALLF);
  if (!taken) return 0;
  std::vector<char> cut(x.tris.size(), 0);
  for (int f : x.openTris) cut[size_t(f)] = 1;
  std::vector<Tri> tris;
  tris.reserve(x.tris.size() + some.size());
  for (size_t f = 0; f < x.tris.size(); ++f)
    if (!cut[f]) tris.push_back(x.tris[f]);
  tris.insert(tris.end(), some.begin(), some.end());
  Rebuild(x.o, p, tris, fresh);
  return taken;
}

}  // namespace

int MeetRims(CObject3D* a, CObject3D* b, float reach) {
  if (!a || !b || a->nFaces <= 0 || b->nFaces <= 0 || !AllFaceCornersValid(*a) || !AllFaceCornersValid(*b) ||
      !(reach > 0))
    return 0;
  SeamPart x, y;
  RunTasks(2, 2, [&](int k) { (k ? y : x).Read(k ? b : a); });
  if (x.open.empty() || y.open.empty()) return 0;
  // x's open points in y's frame, and y's open points onto the nearest.
  std::vector<CVector> xs;
  xs.reserve(x.open.size());
  for (int i : x.open) xs.push_back(y.From(x, x.p[size_t(i)]));
  std::vector<CBox> boxes(xs.size());
  for (size_t i = 0; i < xs.size(); ++i) boxes[i] = CBox{{xs[i].x, xs[i].y, xs[i].z}, {xs[i].x, xs[i].y, xs[i].z}};
  CBoxTree places;
  places.Build(boxes);
  const float r2 = reach * reach;
  int moved = 0;
  std::vector<int> onto(y.p.size(), -1);
  for (int i : y.open) {
    const CVector& c = y.p[size_t(i)];
    const float lo[3] = {c.x - reach, c.y - reach, c.z - reach}, hi[3] = {c.x + reach, c.y + reach, c.z + reach};
    float best = r2;
    places.Query(lo, hi, [&](int k) {
      const float d = (xs[size_t(k)] - c).Norme2();
      if (d < best || (d == best && (onto[size_t(i)] < 0 || k < onto[size_t(i)]))) best = d, onto[size_t(i)] = k;
    });
  }
  for (size_t i = 0; i < y.p.size(); ++i) {
    const int k = onto[size_t(y.point.Root(int(i)))];
    if (k >= 0 && !Same(y.p[i], xs[size_t(k)])) y.p[i] = xs[size_t(k)], ++moved;
  }
  if (moved) {
    for (size_t i = 0; i < y.p.size(); ++i) y.o->Vertices[i].Stok = y.p[i];
    y.Read(b);
  }
  // Each part's open edges take the other's open points lying on them, and
  // its own: where the cut split a face along an edge that its neighbour
  // kept whole.
  std::vector<CVector> forX, forY = xs;
  forX.reserve(y.open.size() + x.open.size());
  for (int i : y.open) forX.push_back(x.From(y, y.p[size_t(i)]));
  for (int i : x.open) forX.push_back(x.p[size_t(i)]);
  for (int i : y.open) forY.push_back(y.p[size_t(i)]);
  int taken[2] = {0, 0};
  RunTasks(2, 2, [&](int k) { taken[k] = k ? TakePlaces(y, forY, reach) : TakePlaces(x, forX, reach); });
  return moved + taken[0] + taken[1];
}
