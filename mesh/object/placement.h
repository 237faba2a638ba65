// The placement's sums, term for term, for code that must give the world
// positions and normals of CObject3D::Calculate bit for bit.
#pragma once

#include "mesh/object/object3d.h"

// p·M as a point, summed in a fixed order so that results repeat bit for bit.
inline CVector PlacedPoint(const CVector& p, const CMatrix& M) {
  const float* m = M.m;
  CVector r;
  r.x = ((m[0] * p.x + m[4] * p.y) + m[8] * p.z) + m[12];
  r.y = ((m[1] * p.x + m[5] * p.y) + m[9] * p.z) + m[13];
  r.z = ((m[2] * p.x + m[6] * p.y) + m[10] * p.z) + m[14];
  return r;
}

// p·M as a direction: the same sums without the translation. No renormalising.
inline CVector PlacedDirection(const CVector& p, const CMatrix& M) {
  const float* m = M.m;
  CVector r;
  r.x = (m[0] * p.x + m[4] * p.y) + m[8] * p.z;
  r.y = (m[1] * p.x + m[5] * p.y) + m[9] * p.z;
  r.z = (m[2] * p.x + m[6] * p.y) + m[10] * p.z;
  return r;
}
