// CFigure: overlap and winding tests, hull reduction, copies, hole splicing and
// the passes that drop coincident, collinear and needle points.

#include "mesh/polygons/figure.h"

#include <map>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/polygons/bsp2d.h"
#include "mesh/polygons/triangulation.h"

namespace {

inline const CVector& P(CVertex* V, const CElement<int>* e) { return V[e->data].Stok; }

// Next and previous nodes, closing the polygon.
inline CElement<int>* NextOf(CFigure* f, CElement<int>* e) { return e->next ? e->next : f->First; }
inline CElement<int>* PrevOf(CFigure* f, CElement<int>* e) { return e->prev ? e->prev : f->Last; }

float Len(const CVector& v) { return v.Norme(); }

// The OptimizeFrom pass; preserve looks only at points whose tag2 agrees with
// both neighbours (all 1 or all 0).
void OptimizePass(CFigure* f, CVertex* V, bool preserve) {
  if (f->Count() < 3) return;
  const float eps = SMALLF * COEF_MUL_OPTIMIZEFROM_LOCAL;
  const float cosLimit = 1.0f - SMALLF * COEF_MUL_OPTIMIZEFROM;
  int i = 0;
  while (i < f->Count()) {
    CElement<int>* x = f->ElementAt(i);
    CElement<int>* nx = NextOf(f, x);
    CElement<int>* pv = PrevOf(f, x);
    if (preserve) {
      const int t0 = V[pv->data].tag2, t1 = V[x->data].tag2, t2 = V[nx->data].tag2;
      const bool all1 = t0 == 1 && t1 == 1 && t2 == 1;
      const bool all0 = t0 == 0 && t1 == 0 && t2 == 0;
      if (!all1 && !all0) {
        ++i;
        continue;
      }
    }
    const CVector a = P(V, nx) - P(V, x);
    const float la = Len(a);
    if (la < eps) {
      f->DelEl(x);
      continue;
    }
    const CVector b = P(V, pv) - P(V, x);
    const float lb = Len(b);
    if (lb <= eps) {
      ++i;
      continue;
    }
    const float c = a.dot(b) / (la * lb);
    if (f_abs(c) > cosLimit) {
      f->DelEl(x);
      continue;
    }
    ++i;
  }
}

// The distance from p to the segment [a, b].
float SegmentDistance(const CVector& p, const CVector& a, const CVector& b) {
  const CVector ab = b - a;
  const float l2 = ab.Norme2();
  float t = l2 > 0 ? (p - a).dot(ab) / l2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return Len(p - (a + ab * t));
}

// The OptimizeFrom pass for an outline whose points with keep set are corners
// of other faces: a straight point goes only when every such point dropped
// from the stretch it ends, itself included, lies within SMALLF of the
// segment that replaces the stretch, so those faces still meet the outline
// within the weld. A point within SMALLF of its neighbours' segment counts as
// straight too: a triangle on it would be thinner than the weld.
void KeepingPass(CFigure* f, CVertex* V, const unsigned char* keep) {
  if (f->Count() < 3) return;
  const float eps = SMALLF * COEF_MUL_OPTIMIZEFROM_LOCAL;
  const float cosLimit = 1.0f - SMALLF * COEF_MUL_OPTIMIZEFROM;
  const float reach = SMALLF * 0.25f;
  // Per point, the kept points dropped from the edge leaving it.
  std::map<const CElement<int>*, std::vector<CVector>> riding;
  auto carried = [&](const CElement<int>* pv, const CElement<int>* x) {
    std::vector<CVector> r;
    auto a = riding.find(pv);
    if (a != riding.end()) r = a->second;
    if (keep[x->data]) r.push_back(P(V, x));
    auto b = riding.find(x);
    if (b != riding.end()) r.insert(r.end(), b->second.begin(), b->second.end());
    return r;
  };
  auto drop = [&](const CElement<int>* pv, CElement<int>* x, std::vector<CVector> r) {
    riding.erase(x);
    if (r.empty())
      riding.erase(pv);
    else
      riding[pv] = std::move(r);
    f->DelEl(x);
  };
  int i = 0;
  while (i < f->Count()) {
    CElement<int>* x = f->ElementAt(i);
    CElement<int>* nx = NextOf(f, x);
    CElement<int>* pv = PrevOf(f, x);
    const CVector a = P(V, nx) - P(V, x);
    const float la = Len(a);
    if (la < eps) {
      drop(pv, x, carried(pv, x));
      continue;
    }
    const CVector b = P(V, pv) - P(V, x);
    const float lb = Len(b);
    if (lb <= eps) {
      ++i;
      continue;
    }
    const float c = a.dot(b) / (la * lb);
    if (f_abs(c) > cosLimit || SegmentDistance(P(V, x), P(V, pv), P(V, nx)) <= SMALLF) {
      std::vector<CVector> r = carried(pv, x);
      bool near = true;
      for (const CVector& p : r) near = near && SegmentDistance(p, P(V, pv), P(V, nx)) <= reach;
      if (near) {
        drop(pv, x, std::move(r));
        continue;
      }
    }
    ++i;
  }
}

}  // namespace

bool CFigure::Disjoint(CVertex* V, CVector N, CFigure* other) {
  CBSP2D bsp;
  bsp.Build(this, V, N);
  bool inside = false;
  if (bsp.root) {
    for (int* k = other->GetFirst(); k; k = other->GetNext()) {
      if (bsp.Inside(bsp.root, V[*k].Stok)) inside = true;
    }
  }
  bsp.Free();
  return !inside;
}

bool CFigure::Sens(int s, CVertex* V, CVector N) {
  CFigure t;
  for (int* k = GetFirst(); k; k = GetNext()) t.Add(*k);
  t.ConvexHull(V, N);
  const int n = t.Count();
  if (n == 0) return false;
  const CVector A = V[*t[(n - 1) % n]].Stok;
  const CVector B = V[*t[0]].Stok;
  const CVector C = V[*t[n > 1 ? 1 : 0]].Stok;
  CVector uw;
  uw.cross(B - A, C - B);
  const float d = uw.dot(N);
  t.Free();
  return (float)s * d > 0;
}

void CFigure::ConvexHull(CVertex* V, CVector N) {
  int i = 0;
  while (i < Count()) {
    const int a = *(*this)[i];
    const int b = *(*this)[(i + 1) % Count()];
    if (TRIANGULARISATION_PlanSecant2(V, this, a, b, N)) {
      Del(i);
    } else {
      ++i;
    }
  }
}

void CFigure::Copy(CFigure* F) {
  if (F == this) return;
  Free();
  for (CElement<int>* e = F->First; e; e = e->next) CList<int>::Add(e->data);
}

void CFigure::InvCopy(CFigure* F) {
  if (F == this) {
    CFigure t;
    t.Copy(F);
    InvCopy(&t);
    return;
  }
  Free();
  for (CElement<int>* e = F->First; e; e = e->next) {
    Current = nullptr;
    InsertCurrent(e->data);
  }
}

void CFigure::Add(int c, CFigure* F, int s) {
  // Outside the contract (empty figures, positions out of range): nothing.
  if (Count() == 0 || F == this || c < 0 || c >= Count() || s < 0 || s >= F->Count()) return;
  CElement<int>* ec = ElementAt(c);
  const int e = ec->data;
  Current = ec;
  const int n = F->Count();
  for (int k = s; k < n; ++k) InsertCurrent(*(*F)[k]);
  for (int k = 0; k <= s; ++k) InsertCurrent(*(*F)[k]);
  InsertCurrent(e);
}

void CFigure::OptimizeFrom(CVertex* V) { OptimizePass(this, V, false); }

void CFigure::OptimizeFromPreserve(CVertex* V) { OptimizePass(this, V, true); }

void CFigure::OptimizeFromKeeping(CVertex* V, const unsigned char* keep) { KeepingPass(this, V, keep); }

void CFigure::preOptimizeFrom(CVertex* V) {
  if (Count() == 0) return;
  int i = 0;
  while (i < Count()) {
    const CVector& X = V[*(*this)[i]].Stok;
    const CVector& Y = V[*(*this)[(i + 1) % Count()]].Stok;
    if (!((Y - X).Norme2() >= SMALLF * SMALLF)) {
      Del(i);
    } else {
      ++i;
    }
  }
  if (Count() == 0) return;
  int j = 0;
  while (j < Count()) {
    const int n = Count();
    const CVector& W = V[*(*this)[(n + j - 1) % n]].Stok;
    const CVector& X = V[*(*this)[j]].Stok;
    const CVector& Y = V[*(*this)[(j + 1) % n]].Stok;
    const float lb = Len(Y - X);
    if (!(lb >= SMALLF)) {
      Del(j);
      continue;
    }
    const float la = Len(W - X);
    const float c = (Y - X).dot(W - X) / (lb * la);
    float t = 1.0f / (la + lb);
    if (t > 1.0f) t = 1.0f;
    if (f_abs(c) > 1.0f - t * SMALLF) {
      Del(j);
      continue;
    }
    ++j;
  }
}

void CFigure::OptimizeHugeFrom(CVertex* V) {
  if (Count() == 0) return;
  int i = 0;
  while (i < Count()) {
    const int n = Count();
    const CVector& W = V[*(*this)[(n + i - 1) % n]].Stok;
    const CVector& X = V[*(*this)[i]].Stok;
    const CVector& Y = V[*(*this)[(i + 1) % n]].Stok;
    CVector a = W - X, b = Y - X;
    const CVector c = W - Y;
    const float la = Len(a), lb = Len(b);
    if (!(lb >= SMALLF2)) {
      Del(i);
      continue;
    }
    const float sum = la + lb;
    a.Normalise();
    b.Normalise();
    const float cs = a.dot(b);
    const float t = SMALLF3 / sum;
    if (cs > 1.0f - t) {
      Del(i);
      continue;
    }
    if (cs >= t - 1.0f) {
      ++i;
      continue;
    }
    if (!(Len(c) >= SMALLF2)) {
      Del(i);
      continue;
    }
    ++i;
  }
}
