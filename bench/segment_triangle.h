// The reference side's segment-triangle test (Moller-Trumbore): whether the
// segment o + t d, t in [0, 1], crosses the triangle (p0, p1, p2); t and the
// barycentric coordinates (u, v) of the crossing when asked for.
#pragma once

#include <cmath>

#include "foundation/vector.h"

inline bool MollerTrumbore(const CVector& o, const CVector& d, const CVector& p0, const CVector& p1,
                           const CVector& p2, float* t, float* bu = nullptr, float* bv = nullptr) {
  const CVector e1 = p1 - p0, e2 = p2 - p0;
  CVector p;
  p.cross(d, e2);
  const float det = e1.dot(p);
  if (std::fabs(det) < 1e-12f) return false;
  const float inv = 1.0f / det;
  const CVector s = o - p0;
  const float u = s.dot(p) * inv;
  if (u < 0 || u > 1) return false;
  CVector q;
  q.cross(s, e1);
  const float v = d.dot(q) * inv;
  if (v < 0 || u + v > 1) return false;
  *t = e2.dot(q) * inv;
  if (bu) *bu = u;
  if (bv) *bv = v;
  return *t >= 0 && *t <= 1;
}
