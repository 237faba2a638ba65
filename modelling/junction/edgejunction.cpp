// The junction's entry, the pairing of two loops against two, and the strip
// builder between one loop and one.
#include "modelling/junction/edgejunction.h"

#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/junction/strip.h"
#include "modelling/objecttags.h"
#include "modelling/select/exterior.h"

namespace {

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

CVector CrossOf(const CVector& a, const CVector& b) {
  CVector c;
  c.cross(a, b);
  return c;
}

CVector Centroid(const CVector* p, int n) {
  CVector c{0, 0, 0};
  if (n <= 0) return c;
  for (int i = 0; i < n; ++i) c += p[i];
  return c / (float)n;
}

// The point of the n nearest to p, squared distance below 1e6; -1 when none.
int Nearest(const CVector* pts, int n, const CVector& p) {
  float best = 1000000.0f;
  int found = -1;
  for (int i = 0; i < n; ++i) {
    const float d = (pts[i] - p).Norme2();
    if (d < best) best = d, found = i;
  }
  return found;
}

struct LoopCopy {
  std::vector<CVector> p;
  CVector lo, hi;
};

// Separated when on some axis the tested loop lies wholly beyond one face of
// the reference loop's box shrunk to 90% about its centre.
bool Separated(const LoopCopy& tested, const LoopCopy& ref) {
  for (int k = 0; k < 3; ++k) {
    const float lo = (&ref.lo.x)[k], hi = (&ref.hi.x)[k], c = 0.5f * (lo + hi);
    const float slo = c + 0.9f * (lo - c), shi = c + 0.9f * (hi - c);
    const float tlo = (&tested.lo.x)[k], thi = (&tested.hi.x)[k];
    if ((tlo < slo && thi < slo) || (tlo > shi && thi > shi)) return true;
  }
  return false;
}

}  // namespace

CObject3D* JunctionObject(const JunctionTriangle* tris, int count, int texture, int layer) {
  if (count < 0 || count > JUNCTION_TRIANGLES || (count > 0 && !tris)) return nullptr;
  CObject3D* o = new CObject3D;
  o->Init(3 * count, count);
  strcpy(o->Name, "JUNCTION");
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 3; ++k) o->Vertices[3 * i + k].Stok = tris[i].p[k];
    CFace& f = o->Faces[i];
    f.Init(3 * i, 3 * i + 1, 3 * i + 2);
    f.nT = (short)texture;
    f.f01 = f.f12 = f.f20 = -1;
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  o->Status = 2;
  o->Status2 = 2;
  o->Layer = layer;
  o->Modified = 1;
  resetobjecttags(o);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = 0;
  return o;
}

CObject3D* Junction::Do(CObject3D* firstObject, CObject3D* secondObject, int layer) {
  if (depth_ == 0) tooLong = false;
  edgeCount = 0;
  loopCounts[0][0] = loopCounts[0][1] = loopCounts[1][0] = loopCounts[1][1] = 0;
  if (!firstObject || !secondObject) return nullptr;
  first = firstObject;
  second = secondObject;
  CVector lo0, hi0, lo1, hi1;
  BoxCalc(first, lo0, hi0);
  BoxCalc(second, lo1, hi1);
  centreDiff_ = 0.5f * (lo1 + hi1) - 0.5f * (lo0 + hi0);
  secondSize_ = hi1 - lo1;
  first->SetF012Near();
  second->SetF012Near();
  texture_ = first->nFaces > 0 && first->Faces ? first->Faces[0].nT : 0;
  const int r0 = ARRupload(first, 0, first->Status != 0 ? 1.0f : -1.0f);
  const int r1 = ARRupload(second, 1, second->Status != 0 ? 1.0f : -1.0f);
  CObject3D* result = nullptr;
  if (r0 == 2 && r1 == 2) {
    // A nested call that found two loops again would pair without end.
    if (depth_ == 0) result = Pairing(layer);
  } else if (r0 == 1 && r1 == 1) {
    BuildObjectTrees();
    result = Strip(layer);
    DropTrees();
  } else if (r0 == 1 && r1 == 2) {
    BuildObjectTrees();
    result = Branching(layer);
    DropTrees();
  }
  return result;
}

CObject3D* Junction::Pairing(int layer) {
  CObject3D* a = first;
  CObject3D* b = second;
  LoopCopy loops[2][2];
  for (int s = 0; s < 2; ++s)
    for (int l = 0; l < 2; ++l) {
      const int n = loopCounts[s][l];
      if (n <= 0 || n > 1024) return nullptr;
      LoopCopy& c = loops[s][l];
      c.p.assign(loopPoints[s][l], loopPoints[s][l] + n);
      c.lo = c.hi = c.p[0];
      for (const CVector& p : c.p) GrowBox(&c.lo, &c.hi, p);
    }
  if (!Separated(loops[0][1], loops[0][0]) || !Separated(loops[1][1], loops[1][0]) ||
      !Separated(loops[0][0], loops[0][1]) || !Separated(loops[1][0], loops[1][1]))
    return nullptr;
  const CVector c0 = Centroid(loops[0][0].p.data(), (int)loops[0][0].p.size());
  const CVector c10 = Centroid(loops[1][0].p.data(), (int)loops[1][0].p.size());
  const CVector c11 = Centroid(loops[1][1].p.data(), (int)loops[1][1].p.size());
  const int with0 = (c10 - c0).Norme() < (c11 - c0).Norme() ? 0 : 1;
  const int pair[2][2] = {{0, with0}, {1, 1 - with0}};
  CObject3D* results[2] = {nullptr, nullptr};
  ++depth_;
  for (int k = 0; k < 2; ++k) {
    CObject3D* objs[2] = {a, b};
    for (int s = 0; s < 2; ++s) {
      CObject3D* o = objs[s];
      const std::vector<CVector>& pts = loops[s][pair[k][s]].p;
      for (int v = 0; v < o->nVertices; ++v) {
        CVertex& vx = o->Vertices[v];
        vx.tag2 = 0;
        for (const CVector& p : pts)
          if (JunctionSame(vx.Calc, p)) {
            vx.tag2 = 1;
            break;
          }
      }
    }
    results[k] = Do(a, b, layer);
  }
  --depth_;
  if (results[0] && results[1]) {
    results[0]->Add(results[1]);
    DeleteObject(results[1]);
    return results[0];
  }
  return results[0] ? results[0] : results[1];
}

CObject3D* Junction::Strip(int layer) {
  for (int i = 0; i < edgeCount; ++i) edges[i].used = 0;
  const CVector D = Centroid(loopPoints[1][0], loopCounts[1][0]) - Centroid(loopPoints[0][0], loopCounts[0][0]);
  if (D.dot(centreDiff_) < 0 && D.dot(secondSize_) < 0) return nullptr;
  CObject3D* objs[2] = {first, second};
  for (int s = 0; s < 2; ++s) {
    const int n = loopCounts[s][0] - 1;
    if (n < 2) return nullptr;
    loopCounts[s][0] = n;
    CVector* p = loopPoints[s][0];
    p[n] = p[0], p[n + 1] = p[1];
    CalcNormals(objs[s], s, 0);
    CVector* nr = loopNormals[s][0];
    nr[n] = nr[0], nr[n + 1] = nr[1];
  }
  const int ds = loopCounts[1][0] > loopCounts[0][0] ? 1 : 0, ts = 1 - ds;
  CVector* Dp = loopPoints[ds][0];
  CVector* Dn = loopNormals[ds][0];
  CVector* Tp = loopPoints[ts][0];
  const int nd = loopCounts[ds][0], nt = loopCounts[ts][0];
  JunctionStrip s(*this);

  // Pass 1: each driving edge to the filtered nearest target point.
  for (int i = 0; i < nd && !s.full; ++i) {
    CVector &P = Dp[i], &P1 = Dp[i + 1], &P2 = Dp[i + 2];
    if (s.Covered(P, P1)) continue;
    const int q0 = Nearest(Tp, nt, P);
    if (q0 < 0) continue;
    int r1 = ARRgetCloserNADX(ts, 0, P, Dn[i], P1, s.t.data(), s.n);
    int r2 = ARRgetCloserNADX(ts, 0, P1, Dn[i + 1], P, s.t.data(), s.n);
    if (r1 < 0 && r2 < 0) continue;
    if (r1 < 0) r1 = r2;
    if (r2 < 0) r2 = r1;
    const CVector R = (P1 - Tp[r2]).Norme() < (P - Tp[r1]).Norme() ? Tp[r2] : Tp[r1];
    if (!((R - P).Norme() < 1.5f * (Tp[q0] - P).Norme())) continue;
    const CVector N1 = Unit(CrossOf(P1 - P, R - P)), N2 = Unit(CrossOf(P2 - P1, R - P1));
    if (N1.dot(N2) > 0) s.Add(P, P1, R);
  }
  // Pass 2: each driving edge to the target point nearest its middle.
  for (int i = 0; i < nd && !s.full; ++i) {
    CVector &P = Dp[i], &P1 = Dp[i + 1];
    if (s.Covered(P, P1)) continue;
    const int r = Nearest(Tp, nt, 0.5f * (P + P1));
    if (r >= 0) s.Add(P, P1, Tp[r]);
  }
  auto incorrectStep = [&]() {
    bool added = false;
    for (int j = 0; j < nt && !s.full; ++j)
      for (int i = 0; i < nd && !s.Covered(Tp[j], Tp[j + 1]) && !s.full; ++i)
        if (!incorrect(s.t.data(), s.n, Tp[j], Tp[j + 1], Dp[i])) added |= s.Add(Tp[j], Tp[j + 1], Dp[i]);
    return added;
  };
  auto drivingStep = [&]() {
    bool added = false;
    for (int i = 0; i < nd && !s.full; ++i)
      for (int j = 0; j < nt && !s.Covered(Dp[i], Dp[i + 1]) && !s.full; ++j)
        if (s.Covered(Dp[i], Tp[j]) && s.Covered(Tp[j], Dp[i + 1])) added |= s.Add(Dp[i], Dp[i + 1], Tp[j]);
    return added;
  };
  // Sweep A.
  for (bool added = true; added && !s.full;) {
    added = incorrectStep();
    for (int j = 0; j < nt && !s.full; ++j)
      for (int i = 0; i < nd && !s.Covered(Tp[j], Tp[j + 1]) && !s.full; ++i) {
        CVector &Q = Tp[j], &Q1 = Tp[j + 1], &R = Dp[i];
        if (Intersect(second, Q, Q1, R) || complet(s.t.data(), s.n, Q, Q1, R)) continue;
        if (edgeexistnext(s.t.data(), s.n, R, Q1) != edgeexistnext(s.t.data(), s.n, Q, R)) added |= s.Add(Q, Q1, R);
      }
    added |= drivingStep();
  }
  // Sweep B.
  for (bool added = true; added && !s.full;) {
    added = incorrectStep();
    for (int i = 0; i < nd && !s.full; ++i)
      for (int j = 0; j < nt && !s.full; ++j) {
        CVector &P = Dp[i], &R = Tp[j], &R1 = Tp[j + 1], &R2 = Tp[(j + 2) % nt];
        if (s.Covered(R, R1) || s.Covered(R1, R2) || !s.Covered(P, R) || !s.Covered(P, R2)) continue;
        added |= s.Add(P, R, R2);
        added |= s.Add(R, R1, R2);
      }
  }
  // Sweep C.
  for (bool added = true; added && !s.full;) {
    added = incorrectStep();
    added |= drivingStep();
    added |= drivingStep();
  }
  // Final pass: target edges whose two sides are already joined.
  for (int j = 0; j < nt && !s.full; ++j)
    for (int i = 0; i < nd && !s.Covered(Tp[j], Tp[j + 1]) && !s.full; ++i)
      if (s.Covered(Tp[j], Dp[i]) && s.Covered(Dp[i], Tp[j + 1])) s.Add(Tp[j], Tp[j + 1], Dp[i]);
  if (s.full) return nullptr;
  s.DropDegenerate();
  return JunctionObject(s.t.data(), s.n, texture_, layer);
}
