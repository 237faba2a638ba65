// Vector steps in double precision over float positions, and the box of a
// triangle: shared by the booleans' collision pass and their seam split.
#pragma once

#include <math.h>

#include "foundation/vector.h"
#include "mesh/booleans/boxtree.h"

namespace doublevec {

inline void Sub(const CVector& a, const CVector& b, double out[3]) {
  out[0] = double(a.x) - b.x;
  out[1] = double(a.y) - b.y;
  out[2] = double(a.z) - b.z;
}
inline double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Len(const double v[3]) { return sqrt(Dot(v, v)); }
inline void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

inline bool Finite(const CVector& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

// The box of a face's three corners.
inline CBox TightBox(const CVector c[3]) {
  CBox box;
  for (int a = 0; a < 3; ++a) {
    box.lo[a] = fminf((&c[0].x)[a], fminf((&c[1].x)[a], (&c[2].x)[a]));
    box.hi[a] = fmaxf((&c[0].x)[a], fmaxf((&c[1].x)[a], (&c[2].x)[a]));
  }
  return box;
}

}  // namespace doublevec
