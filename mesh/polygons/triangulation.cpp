// Polygon triangulation: ear cutting of one outline, hole bridging of several,
// and the side, crossing and occurrence tests they use.

#include "mesh/polygons/triangulation.h"

#include <math.h>    // Required for: HUGE_VALF
#include <stdint.h>  // Required for: uint32_t, uint64_t
#include <stdlib.h>  // Required for: realloc, free
#include <string.h>  // Required for: memcpy, memset

#include <algorithm>   // Required for: std::make_heap, std::pop_heap, std::sort, std::lower_bound
#include <functional>  // Required for: std::greater
#include <utility>  // Required for: std::pair
#include <vector>

#include "mesh/object/object3d.h"

int OPTIMIZE_FORDEGEN = 0;
std::atomic<int> count_number_of_triangularisation{0};
std::atomic<unsigned char> TRIANGULARISATION_ERROR{0};

CTriangulationContext TriangulationContext() {
  CTriangulationContext c;
  c.eps = SMALLF;
  c.tol = SMALLF2;
  c.near2 = SMALLF2;
  c.tiny3 = SMALLF3;
  c.fordegen = OPTIMIZE_FORDEGEN;
  return c;
}

void CTriangulationOutput::Free() {
  if (!Borrowed) free(Vertices);
  Borrowed = false;
  free(Faces);
  Vertices = nullptr;
  Faces = nullptr;
  nVertices = nFaces = VerticesCapacity = FacesCapacity = 0;
  Failed = false;
}

bool CTriangulationOutput::RoomForVertices(int more) {
  if (Failed) return false;
  const long need = (long)nVertices + more;
  if (need <= VerticesCapacity) return true;
  long cap = VerticesCapacity > 0 ? VerticesCapacity : 16;
  while (cap < need) cap *= 2;
  if (cap > 0x7FFFFFF) cap = need;
  if (need > 0x7FFFFFF) return Failed = true, false;
  void* p = Borrowed ? malloc((size_t)cap * sizeof(CVertex)) : realloc(Vertices, (size_t)cap * sizeof(CVertex));
  if (!p) return Failed = true, false;
  if (Borrowed && nVertices > 0) memcpy(p, static_cast<void*>(Vertices), (size_t)nVertices * sizeof(CVertex));
  Borrowed = false;
  Vertices = (CVertex*)p;
  VerticesCapacity = (int)cap;
  return true;
}

namespace {

// Unit vector with zero guard: a zero (or denormal) vector stays zero.
CVector Unit(CVector v) {
  const float s = v.Norme2();
  if (s < 1.1754944e-38f) return CVector{0, 0, 0};
  return v * (1.0f / __builtin_sqrtf(s));
}

float Length(const CVector& v) {
  const float s = v.Norme2();
  return s < 1.1754944e-38f ? 0.0f : __builtin_sqrtf(s);
}

// The plane holding a directed segment and N: positive sides on the left of the
// segment seen from where N points.
struct EdgePlane {
  CVector n;
  float d;
  float Side(const CVector& p) const { return n.dot(p) - d; }
};

EdgePlane MakeEdge(const CVector& A, const CVector& B, const CVector& N) {
  EdgePlane e;
  CVector c;
  c.cross(N, B - A);
  e.n = Unit(c);
  e.d = e.n.dot(A);
  return e;
}

inline const CVector& Pos(CVertex* V, int i) { return V[i].Stok; }
inline CElement<int>* NextOf(CFigure* f, CElement<int>* e) { return e->next ? e->next : f->First; }
inline CElement<int>* PrevOf(CFigure* f, CElement<int>* e) { return e->prev ? e->prev : f->Last; }

// An outline as arrays in outline order: its point indices and the coordinates
// of their positions, one array per axis so that the side tests below run over
// whole arrays.
struct Ring {
  std::vector<int> idx;
  std::vector<float> X, Y, Z;
  mutable std::vector<float> s0, s1, s2;  // side values of the current test

  Ring() = default;
  explicit Ring(CVertex* V, CFigure* f) {
    for (CElement<int>* e = f->First; e; e = e->next) idx.push_back(e->data);
    Fill(V);
  }
  // The outline of n points, keeping the arrays' room.
  void Assign(CVertex* V, const int* pts, int n) {
    idx.assign(pts, pts + n);
    Fill(V);
  }
  void Fill(CVertex* V) {
    const size_t n = idx.size();
    X.resize(n);
    Y.resize(n);
    Z.resize(n);
    for (size_t k = 0; k < n; ++k) {
      const CVector& p = Pos(V, idx[k]);
      X[k] = p.x;
      Y[k] = p.y;
      Z[k] = p.z;
    }
    s0.resize(n);
    s1.resize(n);
    s2.resize(n);
  }
  int Size() const { return (int)idx.size(); }
  CVector At(int k) const { return CVector{X[k], Y[k], Z[k]}; }
  void Erase(int k) {
    idx.erase(idx.begin() + k);
    X.erase(X.begin() + k);
    Y.erase(Y.begin() + k);
    Z.erase(Z.begin() + k);
  }
  // out[k] = e.Side(point k), computed as EdgePlane::Side does.
  void Sides(const EdgePlane& e, std::vector<float>& out) const {
    const float nx = e.n.x, ny = e.n.y, nz = e.n.z, d = e.d;
    const int n = Size();
    const float *x = X.data(), *y = Y.data(), *z = Z.data();
    float* o = out.data();
    for (int k = 0; k < n; ++k) o[k] = nx * x[k] + ny * y[k] + nz * z[k] - d;
  }
};

// The four points of a quadrilateral outline as Ring holds them, kept in place
// (most outlines the coplanar merges triangulate are quadrilaterals).
struct QuadRing {
  int idx[4];
  float X[4], Y[4], Z[4];
  mutable float s0[4], s1[4], s2[4];

  QuadRing(CVertex* V, const int* pts) {
    for (int k = 0; k < 4; ++k) {
      const CVector& p = Pos(V, pts[k]);
      idx[k] = pts[k];
      X[k] = p.x;
      Y[k] = p.y;
      Z[k] = p.z;
    }
  }
  int Size() const { return 4; }
  CVector At(int k) const { return CVector{X[k], Y[k], Z[k]}; }
  void Sides(const EdgePlane& e, float (&out)[4]) const {
    const float nx = e.n.x, ny = e.n.y, nz = e.n.z, d = e.d;
    for (int k = 0; k < 4; ++k) out[k] = nx * X[k] + ny * Y[k] + nz * Z[k] - d;
  }
};

template <class R>
bool PointsInsideTriangle(CVertex* V, const R& r, const CVector& N, int a, int b, int c,
                          const CTriangulationContext& x) {
  if (a == b || b == c || a == c) return false;
  const CVector &A = Pos(V, a), &B = Pos(V, b), &C = Pos(V, c);
  if (!(Length(B - A) > x.tol) || !(Length(C - B) > x.tol) || !(Length(A - C) > x.tol)) return false;
  r.Sides(MakeEdge(A, B, N), r.s0);
  r.Sides(MakeEdge(B, C, N), r.s1);
  r.Sides(MakeEdge(C, A, N), r.s2);
  const int n = r.Size();
  for (int i = 0; i < n; ++i) {
    // The side tests reject most points; the lengths need square roots.
    if (!(r.s0[i] <= 0 && r.s1[i] <= 0 && r.s2[i] <= 0)) continue;
    const int k = r.idx[i];
    if (k == a || k == b || k == c) continue;
    const CVector P = r.At(i);
    if (!(Length(P - A) > x.tol) || !(Length(P - B) > x.tol) || !(Length(P - C) > x.tol)) continue;
    return true;
  }
  return false;
}

bool SegmentMeets(CVertex* V, const Ring& r, const CVector& N, int a, int b, bool inclusive,
                  const CTriangulationContext& x) {
  const CVector &A = Pos(V, a), &B = Pos(V, b);
  const EdgePlane m = MakeEdge(A, B, N);
  const CVector ab = Unit(B - A);
  const int n = r.Size();
  if (!inclusive) r.Sides(m, r.s0);
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    if (!inclusive) {
      // Cheapest rejections first: most edges lie on one side of the segment's line.
      const float mp = r.s0[i], mq = r.s0[j];
      if (!(mp * mq < 0)) continue;
      const int p = r.idx[i], q = r.idx[j];
      if (p == a || p == b || q == a || q == b) continue;
      const float t = mp / (mp - mq);
      if (!(t >= x.tol && t <= 1 - x.tol)) continue;
      const CVector Pp = r.At(i), Q = r.At(j);
      if (!(Length(Q - Pp) > x.tol)) continue;
      const EdgePlane g = MakeEdge(Pp, Q, N);
      const float ga = g.Side(A), gb = g.Side(B);
      if (!(ga * gb < 0)) continue;
      const float u = ga / (ga - gb);
      if (!(u >= x.tol && u <= 1 - x.tol)) continue;
      return true;
    }
    const int p = r.idx[i], q = r.idx[j];
    if (p == a || p == b || q == a || q == b) continue;
    const CVector Pp = r.At(i), Q = r.At(j);
    if (!(Length(Q - Pp) > x.tol)) continue;
    const CVector pq = Unit(Q - Pp);
    if (f_abs(pq.dot(ab)) >= 1 - x.tol) {
      // Parallel: counts when b lies on the edge's line.
      const CVector w = B - Pp;
      const CVector proj = Pp + pq * w.dot(pq);
      if (Length(B - proj) < x.tol) return true;
      continue;
    }
    const EdgePlane g = MakeEdge(Pp, Q, N);
    const float tden = m.n.dot(Q) - m.n.dot(Pp);
    const float uden = g.n.dot(B) - g.n.dot(A);
    if (tden == 0 || uden == 0) continue;
    const float t = (m.n.dot(A) - m.n.dot(Pp)) / tden;
    const float u = (g.n.dot(Pp) - g.n.dot(A)) / uden;
    if (t >= -x.eps && t <= 1 + x.eps && u >= -x.eps && u <= 1 + x.eps) return true;
  }
  return false;
}

bool PlanSecant2(CVertex* V, CFigure* f, int a, int b, const CVector& N, const CTriangulationContext& x) {
  const EdgePlane m = MakeEdge(Pos(V, a), Pos(V, b), N);
  int pos = 0, neg = 0;
  for (int* k = f->GetFirst(); k; k = f->GetNext()) {
    if (*k == a || *k == b) continue;
    const float s = m.Side(Pos(V, *k));
    if (s > x.eps) ++pos;
    else if (s < -x.eps) ++neg;
  }
  return pos && neg;
}

// Occurrences of position P in f within the occurrence distance; the first
// point counts twice.
int Occurrences(CFigure* f, CVertex* V, const CVector& P, float near2) {
  const float lim = near2 * near2;
  int n = 0;
  for (CElement<int>* e = f->First; e; e = e->next) {
    if ((Pos(V, e->data) - P).Norme2() < lim) ++n;
  }
  if (f->First && (Pos(V, f->First->data) - P).Norme2() < lim) ++n;
  return n;
}

int Recurence(CFigure* f, CVertex* V, int i, int a, int b, float near2) {
  if (Occurrences(f, V, Pos(V, i), near2) > 1) return 1;
  const CVector u = Unit(Pos(V, a) - Pos(V, i)), w = Unit(Pos(V, b) - Pos(V, i));
  return u.dot(w) > 1 - near2 ? 1 : 0;
}

// Growing the output arrays.
bool ReserveVertices(CTriangulationOutput* o, int more) { return o->RoomForVertices(more); }

bool ReserveFaces(CTriangulationOutput* o, int more) {
  if (o->Failed) return false;
  const long need = (long)o->nFaces + more;
  if (need <= o->FacesCapacity) return true;
  long cap = o->FacesCapacity > 0 ? o->FacesCapacity : 16;
  while (cap < need) cap *= 2;
  if (cap > 0x7FFFFFF) cap = need;
  if (need > 0x7FFFFFF) return o->Failed = true, false;
  void* p = realloc(o->Faces, (size_t)cap * sizeof(CShortFace));
  if (!p) return o->Failed = true, false;
  o->Faces = (CShortFace*)p;
  o->FacesCapacity = (int)cap;
  return true;
}

struct Attributes {
  int nT, nT2, nL, nLV;
  uint8_t ref;
  int tag;
  bool writeLV;
};

// One call's state: vertex remap table and where triangles go.
struct Writer {
  CTriangulationOutput* out;
  // (point, output vertex) pairs sorted by point: a figure's points only, so
  // that a small figure of a large object costs little.
  std::vector<std::pair<int, int>>& remap;
  Attributes at;

  int Remapped(int k) const {
    const auto it = std::lower_bound(remap.begin(), remap.end(), std::make_pair(k, -1));
    return it != remap.end() && it->first == k ? it->second : -1;
  }

  void Triangle(int a, int b, int c) {
    if (!ReserveFaces(out, 1)) return;
    CShortFace& t = out->Faces[out->nFaces++];
    memset(&t, 0, sizeof(t));
    t.n0 = Remapped(a);
    t.n1 = Remapped(b);
    t.n2 = Remapped(c);
    t.nT = (int16_t)at.nT;
    t.nT2 = (int16_t)at.nT2;
    t.nL = at.nL;
    if (at.writeLV) t.nLV = at.nLV;
    t.tag = (int16_t)at.tag;
    t.ref = at.ref;
  }
};

// Copies each of the n points once into the output; false on a bad index or
// a failed allocation.
bool CopyVertices(CVertex* V, const int* pts, int n, Writer& w) {
  w.remap.clear();
  for (int i = 0; i < n; ++i) {
    if (pts[i] < 0) return false;
    w.remap.push_back(std::make_pair(pts[i], -1));
  }
  std::sort(w.remap.begin(), w.remap.end());
  w.remap.erase(std::unique(w.remap.begin(), w.remap.end()), w.remap.end());
  if (!ReserveVertices(w.out, n)) return false;
  for (int i = 0; i < n; ++i) {
    const int k = pts[i];
    std::pair<int, int>& slot = *std::lower_bound(w.remap.begin(), w.remap.end(), std::make_pair(k, -1));
    if (slot.second >= 0) continue;
    CVertex& d = w.out->Vertices[w.out->nVertices];
    memset(&d, 0, sizeof(d));
    const CVertex& s = V[k];
    d.Stok = s.Stok;
    d.Calc = s.Calc;
    d.Norm = s.Norm;
    d.Map = s.Map;
    d.Diffuse = s.Diffuse;
    d.Map2 = s.Map2;
    d.tag2 = s.tag2;
    slot.second = w.out->nVertices++;
  }
  return true;
}

// Equal tag at i1 and i2 and the other value at i0 (tagged ear cutting).
bool TagEar(CVertex* V, int i0, int i1, int i2) {
  const int t0 = V[i0].tag, t1 = V[i1].tag, t2 = V[i2].tag;
  if (t1 != t2 || (t1 != 0 && t1 != 1)) return false;
  return t0 == 1 - t1;
}

// Two triangles a, b, c (the triangles of a fan) with sides of at least eps
// squared and no two sides nearly parallel.
bool FanTriangleSound(const CVector& A, const CVector& B, const CVector& C, float eps) {
  const CVector ab = B - A, bc = C - B, ca = A - C;
  if (ab.Norme2() < eps || bc.Norme2() < eps || ca.Norme2() < eps) return false;
  const CVector u = Unit(ab), v = Unit(bc), w = Unit(ca);
  return f_abs(u.dot(v)) <= 0.999f && f_abs(v.dot(w)) <= 0.999f && f_abs(w.dot(u)) <= 0.999f;
}

// Triangle a, b, c runs counter-clockwise seen from where N points: its normal
// (c - a) x (b - a) leaves the side N points to.
bool TurnedAgainst(CVertex* V, int a, int b, int c, const CVector& N) {
  const CVector &A = Pos(V, a), &B = Pos(V, b), &C = Pos(V, c);
  const double u[3] = {double(C.x) - A.x, double(C.y) - A.y, double(C.z) - A.z};
  const double w[3] = {double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z};
  const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  return n[0] * N.x + n[1] * N.y + n[2] * N.z < 0;
}

// Each thread's working arrays, kept from call to call (one outline after
// another is triangulated, most of them small).
struct Scratch {
  std::vector<int> points;
  std::vector<std::pair<int, int>> remap;
  Ring ring;
};
thread_local Scratch scratch;

// The outline pts (n points) cut into triangles. From five points on, ears are
// cut and pts keeps what they leave (its count in *left).
bool SimpleOutline(CVertex* V, int* pts, int n, int* left, const CVector& N, CTriangulationOutput* out,
                   const Attributes& at, const CTriangulationContext& x, bool tagged) {
  *left = n;
  if (n < 3) return true;
  Writer w{out, scratch.remap, at};
  if (!CopyVertices(V, pts, n, w)) return false;
  if (n == 3) {
    w.Triangle(pts[0], pts[1], pts[2]);
    return !out->Failed;
  }
  if (n == 4) {
    const int a = pts[0], b = pts[1], c = pts[2], d = pts[3];
    const QuadRing r4(V, pts);
    // The inside test passes over a point within tol of a corner, so a reflex
    // corner that near the opposite one goes unseen: the diagonal a-c is also
    // refused when it turns a triangle against N and b-d turns none.
    const bool empty = !PointsInsideTriangle(V, r4, N, a, b, c, x) && !PointsInsideTriangle(V, r4, N, a, c, d, x);
    const bool acTurns = TurnedAgainst(V, a, b, c, N) || TurnedAgainst(V, a, c, d, N);
    const bool bdTurns = TurnedAgainst(V, a, b, d, N) || TurnedAgainst(V, b, c, d, N);
    if (empty && (!acTurns || bdTurns)) {
      w.Triangle(a, b, c);
      w.Triangle(a, c, d);
    } else {
      w.Triangle(a, b, d);
      w.Triangle(b, c, d);
    }
    return !out->Failed;
  }

  // Ear cutting.
  Ring& r = scratch.ring;
  r.Assign(V, pts, n);
  int cur = 0;
  int steps = 0;
  int skips = r.Size();
  bool bypass = false;
  for (;;) {
    const int n = r.Size();
    if (steps >= 2 * n) break;
    const int c2 = cur + 1 == n ? 0 : cur + 1;
    const int i1 = r.idx[cur], i2 = r.idx[c2];
    const EdgePlane e = MakeEdge(r.At(cur), r.At(c2), N);
    if (!bypass) {
      r.Sides(e, r.s1);
      bool any = false;
      for (int k = 0; k < n && !any; ++k) {
        if (r.s1[k] > x.eps && r.idx[k] != i1 && r.idx[k] != i2) any = true;
      }
      if (!any) {
        cur = c2;
        bypass = false;
        if (--skips <= 1) break;
        ++steps;
        continue;
      }
    }
    const int c0 = cur == 0 ? n - 1 : cur - 1;
    const int i0 = r.idx[c0];
    const bool fail = e.Side(Pos(V, i0)) > 0 || (tagged && !TagEar(V, i0, i1, i2)) ||
                      SegmentMeets(V, r, N, i0, i2, false, x) || PointsInsideTriangle(V, r, N, i0, i1, i2, x);
    if (fail) {
      cur = c2;
      bypass = true;
      skips = n;
    } else {
      w.Triangle(i0, i1, i2);
      r.Erase(cur);
      cur = c0 < cur ? c0 : c0 - 1;
      bypass = false;
      steps = 0;
      skips = r.Size();
      if (r.Size() <= 1) break;
    }
    ++steps;
  }
  // The outline keeps what the ears left.
  const int m = r.Size();
  for (int k = 0; k < m; ++k) pts[k] = r.idx[size_t(k)];
  *left = m;

  if (m < 3) return !out->Failed;
  int apex = 0;
  if (x.fordegen) {
    for (int s = 0; s <= m - 2; ++s) {
      bool ok = true;
      for (int k = 1; k <= m - 2 && ok; ++k) {
        ok = FanTriangleSound(Pos(V, pts[s]), Pos(V, pts[(s + k) % m]), Pos(V, pts[(s + k + 1) % m]), x.eps);
      }
      if (ok) {
        apex = s;
        break;
      }
    }
  }
  bool result = true;
  for (int k = 1; k <= m - 2; ++k) {
    const int a = pts[apex], b = pts[(apex + k) % m], c = pts[(apex + k + 1) % m];
    w.Triangle(a, b, c);
    CVector C;
    C.cross(Pos(V, c) - Pos(V, a), Pos(V, b) - Pos(V, a));
    if (C.Norme2() > x.tol * x.tol && C.dot(N) < 0) result = false;
  }
  return result && !out->Failed;
}

bool Simple(CVertex* V, CFigure* f, const CVector& N, CTriangulationOutput* out, const Attributes& at,
            const CTriangulationContext& x, bool tagged) {
  const int n = f->Count();
  if (n < 3) return true;
  std::vector<int>& pts = scratch.points;
  pts.clear();
  for (CElement<int>* e = f->First; e; e = e->next) pts.push_back(e->data);
  int left = n;
  const bool r = SimpleOutline(V, pts.data(), n, &left, N, out, at, x, tagged);
  if (n >= 5 && left != n) {
    f->Free();
    for (int k = 0; k < left; ++k) f->Add(pts[size_t(k)]);
  }
  return r;
}

float LongestEdge2(CVertex* V, CFigure* f) {
  float best = 0;
  for (CElement<int>* e = f->First; e; e = e->next) {
    const float l = (Pos(V, NextOf(f, e)->data) - Pos(V, e->data)).Norme2();
    if (l > best) best = l;
  }
  return best;
}

bool HasBadIndex(CFigure* f) {
  for (CElement<int>* e = f->First; e; e = e->next) {
    if (e->data < 0) return true;
  }
  return false;
}

// Shortest valid bridge from the working outline to hole; positions in bi, bj.
// Ties go to the first pair in outline order. Candidates are tried nearest
// first, so usually only a few pairs need the crossing tests; the occurrence
// tests of each point are computed once, when first needed.
bool FindBridge(CVertex* V, CFigure* work, CFigure* hole, CList<CFigure>* holes, const CVector& N, bool inclusive,
                const CTriangulationContext& x, int* bi, int* bj) {
  std::vector<CElement<int>*> we, he;
  for (CElement<int>* e = work->First; e; e = e->next) we.push_back(e);
  for (CElement<int>* e = hole->First; e; e = e->next) he.push_back(e);
  const int nw = (int)we.size(), nh = (int)he.size();
  if (nw == 0 || nh == 0) return false;
  // Squared lengths of every pair, pair k = pi * nh + pj; pairs too far apart are never taken.
  std::vector<float> d2((size_t)nw * nh);
  for (int pi = 0; pi < nw; ++pi) {
    const CVector& Pi = Pos(V, we[pi]->data);
    for (int pj = 0; pj < nh; ++pj) {
      const float d = (Pos(V, he[pj]->data) - Pi).Norme2();
      d2[(size_t)pi * nh + pj] = d < 10000000.0f ? d : HUGE_VALF;
    }
  }
  std::vector<signed char> okI((size_t)nw, -1), okJ((size_t)nh, -1);
  std::vector<Ring> rings;  // work, then every figure of holes
  const auto valid = [&](size_t k) {
    const int pi = (int)(k / nh), pj = (int)(k % nh);
    CElement<int>* ei = we[pi];
    CElement<int>* ej = he[pj];
    const int i = ei->data, j = ej->data;
    if (okI[pi] < 0) {
      const CVector& Pi = Pos(V, i);
      okI[pi] = Occurrences(hole, V, Pi, x.near2) <= 1 && Occurrences(work, V, Pi, x.near2) <= 1 &&
                !Recurence(work, V, i, PrevOf(work, ei)->data, NextOf(work, ei)->data, x.near2);
    }
    if (!okI[pi]) return false;
    if (okJ[pj] < 0) {
      const CVector& Pj = Pos(V, j);
      okJ[pj] = Occurrences(work, V, Pj, x.near2) <= 1 && Occurrences(hole, V, Pj, x.near2) <= 1 &&
                !Recurence(hole, V, j, PrevOf(hole, ej)->data, NextOf(hole, ej)->data, x.near2);
    }
    if (!okJ[pj]) return false;
    if (rings.empty()) {
      rings.emplace_back(V, work);
      for (CElement<CFigure>* h = holes->First; h; h = h->next) rings.emplace_back(V, &h->data);
    }
    for (const Ring& r : rings)
      if (SegmentMeets(V, r, N, i, j, inclusive, x)) return false;
    *bi = pi;
    *bj = pj;
    return true;
  };
  // The nearest pair by a scan, a few times over.
  for (int tries = 0; tries < 8; ++tries) {
    size_t best = d2.size();
    float bd = HUGE_VALF;
    for (size_t k = 0; k < d2.size(); ++k)
      if (d2[k] < bd) bd = d2[k], best = k;
    if (best == d2.size()) return false;
    if (valid(best)) return true;
    d2[best] = HUGE_VALF;
  }
  // Many pairs refused: the rest nearest first through a heap of keys (the bits of
  // a non-negative float order like the float, then the pair number).
  std::vector<uint64_t> keys;
  for (size_t k = 0; k < d2.size(); ++k) {
    if (!(d2[k] < HUGE_VALF)) continue;
    uint32_t bits;
    memcpy(&bits, &d2[k], 4);
    keys.push_back((uint64_t)bits << 32 | (uint64_t)k);
  }
  std::make_heap(keys.begin(), keys.end(), std::greater<uint64_t>());
  while (!keys.empty()) {
    std::pop_heap(keys.begin(), keys.end(), std::greater<uint64_t>());
    const size_t k = (size_t)(keys.back() & 0xFFFFFFFFu);
    keys.pop_back();
    if (valid(k)) return true;
  }
  return false;
}

bool Holes(CVertex* V, CList<CFigure>* figures, const CVector& N, CTriangulationOutput* out, const Attributes& at,
           const CTriangulationContext* ctx) {
  count_number_of_triangularisation.fetch_add(1, std::memory_order_relaxed);
  const CTriangulationContext x = ctx ? *ctx : TriangulationContext();
  for (CElement<CFigure>* e = figures->First; e; e = e->next) {
    if (HasBadIndex(&e->data)) {
      figures->Free();
      return false;
    }
  }
  if (figures->Count() == 0) return true;
  if (figures->Count() == 1) {
    const bool r = Simple(V, &figures->First->data, N, out, at, x, false);
    figures->Free();
    return r;
  }
  CElement<CFigure>* outer = nullptr;
  float best = -1;
  for (CElement<CFigure>* e = figures->First; e; e = e->next) {
    const float l = LongestEdge2(V, &e->data);
    if (l > best) best = l, outer = e;
  }
  CFigure work;
  work.Copy(&outer->data);
  figures->DelEl(outer);

  const float tiny2 = x.tiny3 * x.tiny3;
  int idle = 0;
  while (figures->Count() > 0 && idle < figures->Count()) {
    CElement<CFigure>* e = figures->First;
    while (e) {
      CElement<CFigure>* next = e->next;
      CFigure* hole = &e->data;
      if (hole->Count() == 0 || LongestEdge2(V, hole) <= tiny2) {
        figures->DelEl(e);
        e = next;
        continue;
      }
      int bi = -1, bj = -1;
      bool found = FindBridge(V, &work, hole, figures, N, true, x, &bi, &bj);
      if (!found) found = FindBridge(V, &work, hole, figures, N, false, x, &bi, &bj);
      if (found) {
        work.Add(bi, hole, bj);
        figures->DelEl(e);
        idle = 0;
      }
      e = next;
    }
    ++idle;
  }
  figures->Free();
  const bool r = Simple(V, &work, N, out, at, x, false);
  work.Free();
  return r;
}

}  // namespace

bool TriangularisationSimple(CVertex* V, CFigure* f, CVector N, CTriangulationOutput* out, int nT, int nT2, int nL,
                             uint8_t ref, int tag, const CTriangulationContext* ctx) {
  const CTriangulationContext x = ctx ? *ctx : TriangulationContext();
  return Simple(V, f, N, out, Attributes{nT, nT2, nL, 0, ref, tag, false}, x, false);
}

bool TriangularisationSimple2(CVertex* V, CFigure* f, CVector N, CTriangulationOutput* out, int nT, int nT2, int nL,
                              int nLV, uint8_t ref, int tag, const CTriangulationContext* ctx) {
  const CTriangulationContext x = ctx ? *ctx : TriangulationContext();
  return Simple(V, f, N, out, Attributes{nT, nT2, nL, nLV, ref, tag, true}, x, false);
}

bool TriangularisationSimpleTag(CVertex* V, CFigure* f, CVector N, CTriangulationOutput* out, int nT, int nT2, int nL,
                                uint8_t ref, int tag, const CTriangulationContext* ctx) {
  const CTriangulationContext x = ctx ? *ctx : TriangulationContext();
  return Simple(V, f, N, out, Attributes{nT, nT2, nL, 0, ref, tag, false}, x, true);
}

bool Triangularisation0(CVertex* V, CList<CFigure>* figures, CVector N, CTriangulationOutput* out, int nT, int nT2,
                        int nL, uint8_t ref, int tag, const CTriangulationContext* ctx) {
  return Holes(V, figures, N, out, Attributes{nT, nT2, nL, 0, ref, tag, false}, ctx);
}

bool Triangularisation(CVertex* V, CList<CFigure>* figures, CVector N, CTriangulationOutput* out, int nT, int nT2,
                       int nL, uint8_t ref, const CTriangulationContext* ctx) {
  return Holes(V, figures, N, out, Attributes{nT, nT2, nL, 0, ref, 0, false}, ctx);
}

bool TriangularisationOutline(CVertex* V, int* pts, int n, CVector N, CTriangulationOutput* out, int nT, int nT2,
                              int nL, uint8_t ref, const CTriangulationContext* ctx) {
  count_number_of_triangularisation.fetch_add(1, std::memory_order_relaxed);
  const CTriangulationContext x = ctx ? *ctx : TriangulationContext();
  for (int k = 0; k < n; ++k)
    if (pts[k] < 0) return false;
  if (n <= 0) return true;
  int left;
  return SimpleOutline(V, pts, n, &left, N, out, Attributes{nT, nT2, nL, 0, ref, 0, false}, x, false);
}

bool Triangularisation2(CVertex* V, CList<CFigure>* figures, CVector N, CTriangulationOutput* out, int nT, int nT2,
                        int nL, int nLV, uint8_t ref, int tag, const CTriangulationContext* ctx) {
  return Holes(V, figures, N, out, Attributes{nT, nT2, nL, nLV, ref, tag, true}, ctx);
}

bool TRIANGULARISATION_PointsInsideTriangle(CVertex* V, CFigure* f, CVector N, int a, int b, int c,
                                            const CTriangulationContext* ctx) {
  const CTriangulationContext x = ctx ? *ctx : TriangulationContext();
  return PointsInsideTriangle(V, Ring(V, f), N, a, b, c, x);
}

bool TRIANGULARISATION_NouveauSegmentIntersectionnant(CVertex* V, CFigure* f, CVector N, int a, int b, bool inclusive,
                                                      const CTriangulationContext* ctx) {
  const CTriangulationContext x = ctx ? *ctx : TriangulationContext();
  return SegmentMeets(V, Ring(V, f), N, a, b, inclusive, x);
}

bool TRIANGULARISATION_PlanSecant2(CVertex* V, CFigure* f, int a, int b, CVector N,
                                   const CTriangulationContext* ctx) {
  const CTriangulationContext x = ctx ? *ctx : TriangulationContext();
  return PlanSecant2(V, f, a, b, N, x);
}

bool TRIANGULARISATION_PlanSecant(CVertex* V, CFigure* f, float A, float B, float C, float D, int e1, int e2,
                                  const CTriangulationContext* ctx) {
  const CTriangulationContext x = ctx ? *ctx : TriangulationContext();
  for (int* k = f->GetFirst(); k; k = f->GetNext()) {
    if (*k == e1 || *k == e2) continue;
    const CVector& P = Pos(V, *k);
    if (A * P.x + B * P.y + C * P.z + D > x.eps) return true;
  }
  return false;
}

int FIGURE_Recurence(CFigure* f, CVertex* V, int i, int a, int b) { return Recurence(f, V, i, a, b, SMALLF2); }

int FIGURE_Recurence(CFigure* f, CVertex* V, int i) { return Occurrences(f, V, Pos(V, i), SMALLF2); }
