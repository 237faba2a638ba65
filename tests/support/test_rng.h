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
