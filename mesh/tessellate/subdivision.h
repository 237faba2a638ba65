// Pieces shared by the tessellations that cut triangles at their edge midpoints.
#pragma once

#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"
#include "mesh/topology/quickedges.h"

inline void SetCorners(CFace& f, int a, int b, int c, const CVector2& ma, const CVector2& mb, const CVector2& mc) {
  f.v0 = a, f.v1 = b, f.v2 = c;
  f.mp0 = ma, f.mp1 = mb, f.mp2 = mc;
}

// The midpoint vertices of f's edges v0-v1, v1-v2, v2-v0: vertex nv + edge number.
inline void EdgeMidpoints(const QuickEdges& q, const CFace& f, int nv, int m[3]) {
  m[0] = nv + q.Find(f.v0, f.v1);
  m[1] = nv + q.Find(f.v1, f.v2);
  m[2] = nv + q.Find(f.v2, f.v0);
}

// Corners and corner mapping of the four faces of s in d[0 ... 3], m[i] being the
// midpoint vertex of its edge i (v0-v1, v1-v2, v2-v0); the centre face is d[1].
inline void FourFaces(const CFace& s, const int m[3], CFace* d) {
  const CVector2 c01 = (s.mp0 + s.mp1) * 0.5f, c12 = (s.mp1 + s.mp2) * 0.5f, c20 = (s.mp2 + s.mp0) * 0.5f;
  SetCorners(d[0], s.v0, m[0], m[2], s.mp0, c01, c20);
  SetCorners(d[1], m[2], m[0], m[1], c20, c01, c12);
  SetCorners(d[2], s.v1, m[1], m[0], s.mp1, c12, c01);
  SetCorners(d[3], s.v2, m[2], m[1], s.mp2, c20, c12);
}

// Map2 as four 16-bit words: the first word of a, the first word of b, 0, 0.
inline void FirstWords(CVector2& dst, const CVector2& a, const CVector2& b) {
  unsigned short wa[4], wb[4], w[4] = {0, 0, 0, 0};
  memcpy(wa, &a, sizeof wa);
  memcpy(wb, &b, sizeof wb);
  w[0] = wa[0];
  w[1] = wb[0];
  memcpy(&dst, w, sizeof w);
}
