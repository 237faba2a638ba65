#include "modelling/uvwrap.h"

#include <cmath>  // Required for: std::isfinite(), std::trunc()

float UNMOD(float x) {
  if (!std::isfinite(x)) return 0.0f;
  const float t = std::trunc(x);
  return x > 0 ? x - t : 1.0f + x - t;
}

CVector2 modUN(CVector2 m) {
  CVector2 r;
  r.x = UNMOD(m.x);
  r.y = UNMOD(m.y);
  return r;
}
