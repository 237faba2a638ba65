// Exterior faces of a mesh, world boxes, the lift of selected vertices and the
// depth-limited neighbour walk.
#include "modelling/select/exterior.h"

#include <math.h>    // Required for: floor(), isfinite()
#include <stdint.h>  // Required for: uint64_t

#include <algorithm>  // Required for: std::sort(), std::equal_range()
#include <vector>

#include "mesh/booleans/boxtree.h"
#include "mesh/object/object3d.h"

namespace {

// Points hashed into cubic cells of a given side: the points that may lie
// within that side of a query point come from the 27 cells around it.
// Different cells may share a hash, which only adds candidates.
class PointCells {
 public:
  explicit PointCells(double side) : side_(side) {}
  void Add(const CVector& p, int item) {
    long long c[3];
    if (Cell(p, c)) entries_.push_back({Hash(c[0], c[1], c[2]), item});
  }
  void Sort() {
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.hash != b.hash ? a.hash < b.hash : a.item < b.item; });
    // Each hash's run of entries, found through an open-addressed table.
    size_t size = 16;
    while (size < 2 * entries_.size()) size <<= 1;
    runs_.assign(size, Run{0, -1, -1});
    mask_ = size - 1;
    for (size_t i = 0; i < entries_.size();) {
      size_t j = i + 1;
      while (j < entries_.size() && entries_[j].hash == entries_[i].hash) ++j;
      size_t k = Slot(entries_[i].hash);
      while (runs_[k].begin >= 0) k = (k + 1) & mask_;
      runs_[k] = Run{entries_[i].hash, (int)i, (int)j};
      i = j;
    }
  }
  template <class Visit>
  void Near(const CVector& p, Visit visit) const {
    long long c[3];
    if (!Cell(p, c) || runs_.empty()) return;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const uint64_t h = Hash(c[0] + dx, c[1] + dy, c[2] + dz);
          for (size_t k = Slot(h); runs_[k].begin >= 0; k = (k + 1) & mask_) {
            if (runs_[k].hash != h) continue;
            for (int i = runs_[k].begin; i < runs_[k].end; ++i) visit(entries_[i].item);
            break;
          }
        }
  }

 private:
  struct Entry {
    uint64_t hash;
    int item;
  };
  bool Cell(const CVector& p, long long c[3]) const {
    const float v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      if (!isfinite(v[k])) return false;
      double q = floor((double)v[k] / side_);
      if (q > 1e15) q = 1e15;
      if (q < -1e15) q = -1e15;
      c[k] = (long long)q;
    }
    return true;
  }
  static uint64_t Hash(long long x, long long y, long long z) {
    uint64_t h = (uint64_t)x * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t)y * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= (uint64_t)z * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
  }
  struct Run {
    uint64_t hash;
    int begin, end;  // begin -1: an empty slot
  };
  size_t Slot(uint64_t h) const { return (size_t)(h ^ (h >> 29) ^ (h >> 47)) & mask_; }
  double side_;
  std::vector<Entry> entries_;
  std::vector<Run> runs_;
  size_t mask_ = 0;
};

float Distance2(const CVector& a, const CVector& b) { return (a - b).Norme2(); }

// The neighbour fields as Face_01QZ, Face_12QZ and Face_20QZ over the whole
// object give them (the face holding the edge reversed, by indices or by Stok
// positions within a squared SMALLF; the nearest lower index first, then the
// nearest higher one), found through the faces at each corner's vertex and
// position rather than a scan of every face.
class EdgeNeighbours {
 public:
  explicit EdgeNeighbours(const CObject3D& o)
      : o_(o), tol_(SMALLF), cells_(tol_ > 0.0f && isfinite(tol_) ? 2.0 * sqrt((double)tol_) : 1.0) {
    const int nv = o.nVertices, nf = o.nFaces;
    first_.assign((size_t)nv + 1, 0);
    for (int i = 0; i < nf; ++i) {
      const CFace& f = o.Faces[i];
      ++first_[f.v0 + 1], ++first_[f.v1 + 1], ++first_[f.v2 + 1];
    }
    for (int v = 0; v < nv; ++v) first_[v + 1] += first_[v];
    faces_.resize((size_t)nf * 3);
    std::vector<int> at(first_.begin(), first_.end() - 1);
    const bool positions = tol_ > 0.0f;
    for (int i = 0; i < nf; ++i) {
      const CFace& f = o.Faces[i];
      const int c[3] = {f.v0, f.v1, f.v2};
      for (int j = 0; j < 3; ++j) {
        faces_[at[c[j]]++] = i;
        if (positions) cells_.Add(o.Vertices[c[j]].Stok, i);
      }
    }
    cells_.Sort();
  }

  int Find(int c, int e) const {
    const CFace& fc = o_.Faces[c];
    const int idx[3] = {fc.v0, fc.v1, fc.v2};
    const int v = idx[e], w = idx[(e + 1) % 3];
    const CVector& p = o_.Vertices[v].Stok;
    const CVector& q = o_.Vertices[w].Stok;
    int below = -1, above = -1;
    auto consider = [&](int i) {
      if (i == c || i <= below || (above >= 0 && i >= above)) return;
      if (!Holds(i, v, w, p, q)) return;
      if (i < c) below = i;
      else above = i;
    };
    for (int k = first_[w]; k < first_[w + 1]; ++k) consider(faces_[k]);
    cells_.Near(q, consider);
    return below >= 0 ? below : above;
  }

 private:
  // Face i holds the edge v -> w reversed, by indices or by positions.
  bool Holds(int i, int v, int w, const CVector& p, const CVector& q) const {
    const CFace& f = o_.Faces[i];
    const int idx[3] = {f.v0, f.v1, f.v2};
    for (int j = 0; j < 3; ++j)
      if (idx[j] == w && idx[(j + 1) % 3] == v) return true;
    for (int j = 0; j < 3; ++j) {
      const CVector& a = o_.Vertices[idx[j]].Stok;
      const CVector& b = o_.Vertices[idx[(j + 1) % 3]].Stok;
      if (Distance2(a, q) < tol_ && Distance2(b, p) < tol_) return true;
    }
    return false;
  }
  const CObject3D& o_;
  float tol_;
  PointCells cells_;
  std::vector<int> first_, faces_;  // the faces at each vertex
};

// The faces of a placed object in a box tree over their Calc corners, each box
// grown a little so that rounding in the segment test cannot reach outside it.
class FaceTree {
 public:
  explicit FaceTree(CObject3D* o) : o_(o) {
    std::vector<CBox> boxes((size_t)o->nFaces);
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      const CVector* c[3] = {&o->Vertices[f.v0].Calc, &o->Vertices[f.v1].Calc, &o->Vertices[f.v2].Calc};
      CBox& b = boxes[i];
      float m = 1.0f;
      for (int k = 0; k < 3; ++k) {
        const float a = (&c[0]->x)[k], d = (&c[1]->x)[k], e = (&c[2]->x)[k];
        b.lo[k] = fminf(a, fminf(d, e));
        b.hi[k] = fmaxf(a, fmaxf(d, e));
        m = fmaxf(m, fmaxf(fabsf(b.lo[k]), fabsf(b.hi[k])));
      }
      const float pad = 1e-4f * m;
      for (int k = 0; k < 3; ++k) b.lo[k] -= pad, b.hi[k] += pad;
    }
    boxes_ = boxes;
    tree_.Build(std::move(boxes));
  }

  // Whether the segment a-b crosses a face that skip() does not leave out,
  // by CObject3D::IntersectFace.
  template <class Skip>
  bool Crossed(const CVector& a, const CVector& b, Skip skip) const {
    CVector A = a, B = b;
    const double o[3] = {A.x, A.y, A.z}, d[3] = {(double)B.x - A.x, (double)B.y - A.y, (double)B.z - A.z};
    const float lo[3] = {fminf(A.x, B.x), fminf(A.y, B.y), fminf(A.z, B.z)};
    const float hi[3] = {fmaxf(A.x, B.x), fmaxf(A.y, B.y), fmaxf(A.z, B.z)};
    bool hit = false;
    tree_.Ray(o, d, [&](int item) {
      if (hit || !CBoxTree::Meets(boxes_[item], lo, hi) || skip(item)) return;
      hit = o_->IntersectFace(A, B, &o_->Faces[item]);
    });
    return hit;
  }

 private:
  CObject3D* o_;
  std::vector<CBox> boxes_;
  CBoxTree tree_;
};

CVector Mean3(const CVector& a, const CVector& b, const CVector& c) {
  return CVector{(a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f};
}

// Unselected faces whose selected neighbours and open edges number more than
// one join the selection, until none does.
void Grow(CObject3D* o) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (int i = 0; i < o->nFaces; ++i) {
      CFace& f = o->Faces[i];
      if (f.tag2 == 1) continue;
      int n = 0;
      for (int s : {f.f01, f.f12, f.f20}) n += s < 0 ? 1 : o->Faces[s].tag2 == 1;
      if (n > 1) {
        f.tag2 = 1;
        changed = true;
      }
    }
  }
}

// Selected faces spread to unselected ones of their plane within 1 of their
// centre, in face order; faces that join act in their own turn.
void SpreadCoplanar(CObject3D* o) {
  PointCells cells(2.0);
  for (int i = 0; i < o->nFaces; ++i) cells.Add(o->Faces[i].Center, i);
  cells.Sort();
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& fi = o->Faces[i];
    if (fi.tag2 != 1) continue;
    const CVector Ni = fi.NormCalc, Ci = fi.Center;
    const float di = Ni.dot(Ci);
    cells.Near(Ci, [&](int j) {
      CFace& fj = o->Faces[j];
      if (fj.tag2 == 1) return;
      if (fj.NormCalc.dot(Ni) > 0.99f && f_abs(Ni.dot(fj.Center) - di) < SMALLF && (fj.Center - Ci).Norme() < 1.0f)
        fj.tag2 = 1;
    });
  }
}

// One pass in face order: a selected face with no selected neighbour leaves
// the selection.
void ShrinkIsolated(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    if (f.tag2 != 1) continue;
    bool alone = true;
    for (int s : {f.f01, f.f12, f.f20}) alone = alone && (s < 0 || o->Faces[s].tag2 != 1);
    if (alone) f.tag2 = 0;
  }
}

void Widen(CVector& min, CVector& max, const CVector& p) {
  if (p.x < min.x) min.x = p.x;
  if (p.y < min.y) min.y = p.y;
  if (p.z < min.z) min.z = p.z;
  if (p.x > max.x) max.x = p.x;
  if (p.y > max.y) max.y = p.y;
  if (p.z > max.z) max.z = p.z;
}

void WorldBox(CObject3D* obj, CVector& min, CVector& max, bool selectedOnly) {
  obj->Calculate();
  min.Init(1e7f, 1e7f, 1e7f);
  max.Init(-1e7f, -1e7f, -1e7f);
  if (!obj->Vertices) return;
  for (int i = 0; i < obj->nVertices; ++i)
    if (!selectedOnly || obj->Vertices[i].tag2) Widen(min, max, obj->Vertices[i].Calc);
}

// Whether face k is exterior by the segment tests (steps before the growth).
bool SeesOut(CObject3D* o, const FaceTree& tree, int k, float s, const CVector& Wmin, const CVector& Wmax) {
  CFace& f = o->Faces[k];
  const CVector* c[3] = {&o->Vertices[f.v0].Calc, &o->Vertices[f.v1].Calc, &o->Vertices[f.v2].Calc};
  const CVector C = f.Center, N = f.NormCalc;
  const float dx = fmaxf(c[0]->x, fmaxf(c[1]->x, c[2]->x)) - fminf(c[0]->x, fminf(c[1]->x, c[2]->x));
  const float dy = fmaxf(c[0]->y, fmaxf(c[1]->y, c[2]->y)) - fminf(c[0]->y, fminf(c[1]->y, c[2]->y));
  const float dz = fmaxf(c[0]->z, fmaxf(c[1]->z, c[2]->z)) - fminf(c[0]->z, fminf(c[1]->z, c[2]->z));
  float D = -2.0f;
  if (dz > dx && dz > dy) D = 2 * dz;
  else if (dy > dx && dy > dz) D = 2 * dy;
  else if (dx > dy && dx > dz) D = 2 * dx;

  if (f_abs(N.y) > 0.5f) {
    // Flat faces: interior when four segments along the normal all meet
    // another face.
    const CVector starts[4] = {C, (C + *c[0] * 3.0f) * 0.25f, (C + *c[1] * 3.0f) * 0.25f,
                               (C + *c[2] * 3.0f) * 0.25f};
    bool all = true;
    for (int i = 0; i < 4 && all; ++i)
      all = tree.Crossed(starts[i], starts[i] + N * (100.0f * s), [k](int j) { return j == k; });
    if (all) return false;
  }

  const float x0 = C.x - D - 12.0f, x1 = C.x + D + 12.0f, z0 = C.z - D - 12.0f, z1 = C.z + D + 12.0f;
  auto notCandidate = [&](int j) {
    if (j == k) return true;
    const CVector& Cj = o->Faces[j].Center;
    return !(Cj.x > x0 && Cj.x < x1 && Cj.z > z0 && Cj.z < z1);
  };
  const CVector points[4] = {C, (C + *c[0]) * 0.5f, (C + *c[1]) * 0.5f, (C + *c[2]) * 0.5f};
  const float xs[2] = {C.x - D, C.x + D}, zs[2] = {C.z - D, C.z + D}, ys[2] = {Wmin.y, Wmax.y};
  for (const CVector& P : points)
    for (float x : xs)
      for (float z : zs)
        for (float y : ys) {
          const CVector T{x, y, z};
          if (!(N.dot(P - T) * s < 0.0f)) continue;
          if (!tree.Crossed(P, T, notCandidate)) return true;
        }
  return false;
}

}  // namespace

void BoxCalc(CObject3D* obj, CVector& min, CVector& max) {
  if (!obj) return;
  obj->awake();
  WorldBox(obj, min, max, false);
}

void BoxCalcSel(CObject3D* obj, CVector& min, CVector& max) {
  if (!obj) return;
  WorldBox(obj, min, max, true);
}

void SelectExterior(CObject3D* obj, bool added) {
  if (!obj) return;
  obj->awake();
  if (obj->nFaces <= 0 || !obj->Faces || !AllFaceCornersValid(*obj)) return;
  const float s = added || obj->Status == 0 ? 1.0f : -1.0f;
  obj->SetFaces();
  obj->Calculate();
  {
    const EdgeNeighbours near(*obj);
    for (int i = 0; i < obj->nFaces; ++i) {
      CFace& f = obj->Faces[i];
      f.f01 = near.Find(i, 0);
      f.f12 = near.Find(i, 1);
      f.f20 = near.Find(i, 2);
    }
  }
  CVector Wmin, Wmax;
  BoxCalc(obj, Wmin, Wmax);
  Wmin = Wmin - CVector{10, 10, 10};
  Wmax = Wmax + CVector{10, 10, 10};
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag2 = 0;
    f.Center = Mean3(obj->Vertices[f.v0].Calc, obj->Vertices[f.v1].Calc, obj->Vertices[f.v2].Calc);
  }

  const FaceTree tree(obj);
  for (int k = 0; k < obj->nFaces; ++k)
    if (SeesOut(obj, tree, k, s, Wmin, Wmax)) obj->Faces[k].tag2 = 1;

  Grow(obj);
  SpreadCoplanar(obj);
  Grow(obj);
  ShrinkIsolated(obj);
}

float SetToUpper(CObject3D* obj) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices) return 0.0f;
  float y0 = obj->Vertices[0].Stok.y, y1 = 1e7f;
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVertex& v = obj->Vertices[i];
    if (v.Stok.y < y0) y0 = v.Stok.y;
    if (v.tag2 && v.Stok.y < y1) y1 = v.Stok.y;
  }
  const float shift = y0 - y1;
  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].tag2) obj->Vertices[i].Stok.y += shift;
  return shift;
}

bool RecursTagExt(int level, CObject3D* obj, int face) {
  if (!obj || !obj->Faces || face < 0 || face >= obj->nFaces) return false;
  // The recursion on an explicit stack, so that deep walks cannot exhaust the
  // thread's own.
  struct Frame {
    int face, level, next;
    bool any;
  };
  auto selected = [obj](int f) { return obj->Faces[f].tag2 != 0; };
  auto leaf = [obj](int f, int level) { return level > 0 || obj->Faces[f].tag == 1; };
  if (leaf(face, level)) return selected(face);
  std::vector<Frame> stack;
  obj->Faces[face].tag = 1;
  stack.push_back({face, level, 0, false});
  bool result = false;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == 3) {
      const bool any = top.any;
      stack.pop_back();
      if (stack.empty()) result = any;
      else stack.back().any = stack.back().any || any;
      continue;
    }
    const CFace& f = obj->Faces[top.face];
    const int n = top.next == 0 ? f.f01 : top.next == 1 ? f.f12 : f.f20;
    ++top.next;
    if (n < 0 || n >= obj->nFaces) continue;
    const int child = top.level + 1;
    if (leaf(n, child)) {
      top.any = top.any || selected(n);
      continue;
    }
    obj->Faces[n].tag = 1;
    stack.push_back({n, child, 0, false});
  }
  return result;
}
