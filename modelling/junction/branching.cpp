// The branching junction: one loop against the two loops of the second
// object, bridged first where they come closest.
#include "modelling/junction/branching.h"

#include <stddef.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/junction/strip.h"

namespace {

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

CVector NormalOf(const CVector& a, const CVector& b, const CVector& c) {
  CVector n;
  n.cross(b - a, c - a);
  n.Normalise();
  return n;
}

CVector Mean(const CVector* p, int n) {
  CVector c{0, 0, 0};
  for (int i = 0; i < n; ++i) c += p[i];
  return n > 0 ? c / (float)n : c;
}

int Wrap(int i, int n) { return ((i % n) + n) % n; }

// The flagged point of the loop nearest to p (squared distance below 1e6).
int NearestFlagged(const CVector* pts, const int* flags, int n, const CVector& p) {
  float best = 1000000.0f;
  int found = -1;
  for (int i = 0; i < n; ++i) {
    if (!flags[i]) continue;
    const float d = (pts[i] - p).Norme2();
    if (d < best) best = d, found = i;
  }
  return found;
}

int NearestPoint(const CVector* pts, int n, const CVector& p) {
  float best = 1000000.0f;
  int found = -1;
  for (int i = 0; i < n; ++i) {
    const float d = (pts[i] - p).Norme2();
    if (d < best) best = d, found = i;
  }
  return found;
}

}  // namespace

CObject3D* Junction::Branching(int layer) {
  for (int i = 0; i < edgeCount; ++i) edges[i].used = 0;
  const int sides[3][2] = {{0, 0}, {1, 0}, {1, 1}};
  for (const auto& sl : sides) {
    const int n = loopCounts[sl[0]][sl[1]] - 1;
    if (n < 3) return nullptr;
    loopCounts[sl[0]][sl[1]] = n;
    CVector* p = loopPoints[sl[0]][sl[1]];
    p[n] = p[0], p[n + 1] = p[1];
    CalcNormals(sl[0] ? second : first, sl[0], sl[1]);
    CVector* nr = loopNormals[sl[0]][sl[1]];
    nr[n] = nr[0], nr[n + 1] = nr[1];
  }
  CVector* F = loopPoints[0][0];
  CVector* G[2] = {loopPoints[1][0], loopPoints[1][1]};
  CVector* GN[2] = {loopNormals[1][0], loopNormals[1][1]};
  const int nF = loopCounts[0][0];
  const int nG[2] = {loopCounts[1][0], loopCounts[1][1]};
  const CVector cF = Mean(F, nF), c[2] = {Mean(G[0], nG[0]), Mean(G[1], nG[1])};
  const CVector M = 0.5f * (c[0] + c[1]) - cF;
  if (M.dot(centreDiff_) < 0 && M.dot(secondSize_) < 0) return nullptr;
  const CVector N = Unit(M);

  // Points whose loop turns across the junction direction may not bridge.
  for (int g = 0; g < 2; ++g) {
    const int n = nG[g];
    int* flags = pointFlags[1][g];
    for (int i = 0; i < n; ++i) flags[i] = 1;
    for (int i = 0; i < n; ++i) {
      const CVector& prev = G[g][Wrap(i - 1, n)];
      CVector v;
      v.cross(N, G[g][i] - prev);
      v.Normalise();
      if (v.dot(G[g][Wrap(i + 2, n)] - prev) > SMALLF2) flags[i] = flags[Wrap(i - 1, n)] = 0;
    }
  }

  // The bridge start: the flagged pair of the two loops closest together
  // whose triangle faces the first loop.
  float best = 10000.0f;
  int startLoop = -1, start = -1;
  for (int g = 0; g < 2; ++g) {
    const int o = 1 - g;
    const CVector towards = Unit(c[g] - cF);
    for (int i = 0; i < nG[g]; ++i) {
      if (!pointFlags[1][g][i]) continue;
      const CVector A = G[g][i], A1 = G[g][i + 1];
      const CVector X = (A1 - c[o]).Norme() < (A - c[o]).Norme() ? A1 : A;
      const int b = NearestFlagged(G[o], pointFlags[1][o], nG[o], X);
      if (b < 0) continue;
      const CVector B = G[o][b];
      if (!((X - B).Norme() < best)) continue;
      if (NormalOf(B, A, A1).dot(towards) > 0) {
        best = (X - B).Norme();
        startLoop = g;
        start = i;
      }
    }
  }

  JunctionStrip s(*this);
  bool cut = false;
  CVector Nb{0, 0, 0};
  // A bridge triangle: never through either object; kept unless it turns
  // too far with the bridge's reference normal.
  auto bridge = [&](const CVector& a, const CVector& b, const CVector& cc, bool keepTest) {
    CVector x = a, y = b, z = cc;
    if (Intersect(first, x, y, z) || Intersect(second, x, y, z)) {
      cut = true;
      return false;
    }
    if (s.n >= JUNCTION_TRIANGLES) {
      s.full = true;
      return false;
    }
    s.t[(size_t)s.n] = JunctionTriangle{{a, b, cc}};
    if (keepTest && !(NormalOf(a, b, cc).dot(Nb) < 0.7f)) return false;
    ++s.n;
    return true;
  };
  if (startLoop >= 0) {
    const int l = startLoop, k = 1 - startLoop;
    CVector* L = G[l];
    CVector* K = G[k];
    const int nL = nG[l], nK = nG[k];
    const CVector A = L[start], A1 = L[start + 1], A2 = L[start + 2];
    const int b = NearestFlagged(K, pointFlags[1][k], nK, (A1 - c[1]).Norme() < (A - c[1]).Norme() ? A1 : A);
    if (b >= 0) {
      const CVector B = K[b], Kp = K[Wrap(b - 1, nK)];
      Nb = NormalOf(A, A1, A2);
      const CVector n0 = NormalOf(A1, B, A);
      bridge(A1, B, A, true);
      bridge(A1, Kp, B, true);
      if (nL < 5 && nK < 5) {
        if (nL == 4 && nK == 4 && NormalOf(A1, A2, Kp).dot(n0) > 0) bridge(A1, A2, Kp, false);
      } else {
        bridge(A1, A2, Kp, true);
        // Two walks zip the bridge outwards from its middle.
        for (int walk = 0; walk < 2 && !cut && !s.full; ++walk) {
          CVector prevN = n0;
          int u = walk == 0 ? b : b - 1, t = walk == 0 ? start : start + 2;
          const int du = walk == 0 ? 1 : -1, dt = -du;
          const int steps = nL < nK ? nL : nK;
          for (int step = 0; step < steps && !cut && !s.full; ++step) {
            const CVector X = K[Wrap(u, nK)], Xn = K[Wrap(u + du, nK)];
            const CVector Y = L[Wrap(t, nL)], Yn = L[Wrap(t + dt, nL)];
            if (Unit(X - Yn).dot(Unit(Xn - Yn)) > 0.9f || Unit(Yn - X).dot(Unit(Y - X)) > 0.9f) break;
            const CVector ta[3] = {X, walk == 0 ? Yn : Y, walk == 0 ? Y : Yn};
            bool last = false;
            if (NormalOf(ta[0], ta[1], ta[2]).dot(prevN) > 0) {
              bridge(ta[0], ta[1], ta[2], true);
            } else {
              last = true;
            }
            const CVector tb[3] = {X, walk == 0 ? Xn : Yn, walk == 0 ? Yn : Xn};
            const CVector nb = NormalOf(tb[0], tb[1], tb[2]);
            if (!(nb.dot(prevN) > 0)) break;
            bridge(tb[0], tb[1], tb[2], true);
            prevN = nb;
            if (last) break;
            u += du;
            t += dt;
          }
        }
      }
    }
  }
  if (cut) return nullptr;

  auto covered = [&](CVector& p, CVector& q) { return s.Covered(p, q); };
  auto markBorder = [&](CVector& p, CVector& q) {
    const int e = getArr(p, q);
    if (e >= 0) edges[e].used = 1;
  };
  // Joining the first loop to both loops.
  for (int g = 0; g < 2 && !s.full; ++g)
    for (int i = 0; i < nG[g] && !s.full; ++i) {
      CVector &P = G[g][i], &P1 = G[g][i + 1];
      CVector nP = GN[g][i];
      const int q0 = NearestPoint(F, nF, P);
      if (q0 < 0 || covered(P, P1)) continue;
      int r1 = ARRgetCloserNADX(0, 0, P, nP, P1, s.t.data(), s.n);
      int r2 = ARRgetCloserNADX(0, 0, P1, nP, P, s.t.data(), s.n);
      if (r1 < 0 && r2 < 0) continue;
      if (r1 < 0) r1 = r2;
      if (r2 < 0) r2 = r1;
      CVector R = (P1 - F[r2]).Norme() < (P - F[r1]).Norme() ? F[r2] : F[r1];
      if (!((R - P).Norme() < 2 * (F[q0] - P).Norme())) continue;
      markBorder(P, P1);
      markBorder(P1, R);
      markBorder(R, P);
      const CVector n = NormalOf(P, P1, R);
      bool facing = n.dot(nP) > -0.5f;
      // Without a bridge there is no first triangle to compare with.
      if (!facing && s.n > 0) facing = n.dot(NormalOf(s.t[0].p[0], s.t[0].p[1], s.t[0].p[2])) > -0.5f;
      if (facing) s.Add(P, P1, R);
    }

  // Gap filling, first away from the nearest points, then anywhere.
  for (int sweep = 0; sweep < 2 && !s.full; ++sweep) {
    for (bool added = true; added && !s.full;) {
      added = false;
      for (int i = 0; i < nF && !s.full; ++i) {
        CVector &P = F[i], &P1 = F[i + 1];
        if (covered(P, P1)) continue;
        // The points of each loop nearest to P and to P1, found once.
        int qp[2], qp1[2];
        for (int g = 0; g < 2; ++g)
          qp[g] = NearestPoint(G[g], nG[g], P), qp1[g] = NearestPoint(G[g], nG[g], P1);
        auto far = [&](int g, const CVector& R) {
          if (sweep == 1) return true;
          if (qp[g] < 0 || qp1[g] < 0) return false;
          return (R - P).Norme() >= 2 * (G[g][qp[g]] - P).Norme() &&
                 (R - P1).Norme() >= 2 * (G[g][qp1[g]] - P1).Norme();
        };
        for (int g = 0; g < 2 && !covered(P, P1); ++g)
          for (int j = 0; j < nG[g] && !covered(P, P1) && !s.full; ++j) {
            CVector& R = G[g][j];
            if (far(g, R) && !incorrect(s.t.data(), s.n, P, P1, R)) added |= s.Add(P, P1, R);
          }
        for (int g = 0; g < 2; ++g) {
          const int other = 1 - g;
          if (!getOcc(s.t.data(), s.n, P, 1, other) || !getOcc(s.t.data(), s.n, P1, 1, other)) continue;
          for (int j = 0; j < nG[g] && !covered(P, P1) && !s.full; ++j) {
            CVector& R = G[g][j];
            if (!far(g, R) || complet(s.t.data(), s.n, P, P1, R)) continue;
            if (edgeexistnext(s.t.data(), s.n, R, P1) != edgeexistnext(s.t.data(), s.n, P, R))
              added |= s.Add(P, P1, R);
          }
        }
      }
    }
  }

  // Filling from the second object's side.
  for (int g = 0; g < 2 && !s.full; ++g)
    for (int i = 0; i < nG[g] && !s.full; ++i)
      for (int j = 0; j < nF && !covered(G[g][i], G[g][i + 1]) && !s.full; ++j)
        if (!complet(s.t.data(), s.n, G[g][i], G[g][i + 1], F[j])) s.Add(G[g][i], G[g][i + 1], F[j]);

  // Quad fills, and the far side of bridge edges met by one triangle only.
  auto quads = [&](CVector* loop, int n, CVector* others, int no) {
    bool added = false;
    for (int i = 0; i < n && !s.full; ++i) {
      CVector &P = loop[i], &P1 = loop[i + 1], &P2 = loop[Wrap(i + 2, n)];
      for (int j = 0; j < no && !s.full; ++j) {
        CVector& R = others[j];
        if (covered(P, P1) || covered(P1, P2) || covered(P1, R) || !covered(P, R) || !covered(P2, R)) continue;
        added |= s.Add(P, P1, R);
        added |= s.Add(P1, P2, R);
      }
    }
    return added;
  };
  for (bool added = true; added && !s.full;) {
    added = quads(F, nF, G[0], nG[0]);
    added |= quads(F, nF, G[1], nG[1]);
    for (int i = 0; i < nG[0] && !s.full; ++i)
      for (int j = 0; j < nG[1] && !s.full; ++j) {
        CVector &a = G[0][i], &b = G[1][j];
        s.Tick();
        const bool ab = edgeexistnext(s.t.data(), s.n, a, b), ba = edgeexistnext(s.t.data(), s.n, b, a);
        if (ab == ba) continue;
        CVector& p = ab ? b : a;
        CVector& q = ab ? a : b;
        for (int r = 0; r < nF && !s.full; ++r)
          if ((covered(p, F[r]) || covered(q, F[r])) && s.Add(p, q, F[r])) {
            added = true;
            break;
          }
      }
    added |= quads(G[0], nG[0], F, nF);
    added |= quads(G[1], nG[1], F, nF);
  }
  if (s.full) return nullptr;
  s.DropDegenerate();
  return JunctionObject(s.t.data(), s.n, texture_, layer);
}
