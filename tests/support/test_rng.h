// A small reproducible generator for randomised test inputs.
#pragma once

#include <stdint.h>

struct Rng {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
};

#include <random>

#include "foundation/matrix.h"

// A rotation by three seeded angles (radians, each in -3.1 .. 3.1).
inline CMatrix SeededRotation(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
  CMatrix Q;
  Q.Id();
  Q.Rotation(angle(rng), angle(rng), angle(rng));
  return Q;
}
