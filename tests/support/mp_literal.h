// The mapping relaxer's linear step written as stated: for every edge, the
// decal over the whole vertex table, one vertex at a time. The tests compare
// the relaxer's sorted shifts with it bit for bit.
#pragma once

#include <math.h>
#include <stddef.h>

#include "modelling/mapping/mp.h"

namespace mp_literal {

inline void Decal(MP& mp, float au, float av, float bu, float bv, float amount, int group) {
  const float lu = (au < bu ? au : bu) + 0.00001f, lv = (av < bv ? av : bv) + 0.00001f;
  for (int i = 0; i < mp.nv; ++i) {
    if (mp.groups[i] != group) continue;
    float* p = mp.vertices + 6 * (size_t)i + 3;
    if (p[0] > lu) p[0] += amount;
    if (p[1] > lv) p[1] += amount;
  }
}

inline void Linear(MP& mp, float minLength, float factor, int group) {
  for (int j = 0; j < mp.nf; ++j) {
    const int* f = mp.faces + 4 * (size_t)j;
    if (f[3] != group) continue;
    for (int e = 0; e < 3; ++e) {
      const float* a = mp.vertices + 6 * (size_t)f[e] + 3;
      const float* b = mp.vertices + 6 * (size_t)f[(e + 1) % 3] + 3;
      const float au = a[0], av = a[1], bu = b[0], bv = b[1];
      const float du = au - bu, dv = av - bv, length = sqrtf(du * du + dv * dv);
      if (length < minLength) Decal(mp, au, av, bu, bv, (minLength - length) * factor, group);
    }
  }
}

}  // namespace mp_literal
