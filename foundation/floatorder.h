// Floats as unsigned keys that order as the floats do (negatives reversed,
// -0 just below 0), and back, bit for bit.
#pragma once

#include <string.h>  // Required for: memcpy()

inline unsigned OrderKey(float f) {
  unsigned bits;
  memcpy(&bits, &f, 4);
  return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

inline float FromOrderKey(unsigned key) {
  const unsigned bits = key & 0x80000000u ? key & 0x7FFFFFFFu : ~key;
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
