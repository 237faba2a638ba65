// Test images shared by the slot-edit kernel tests and the generator of their
// expected bytes (tests/fixtures/make_slotedits.py builds the same ones).
#pragma once

#include <stdint.h>

#include <vector>

namespace slot_images {

inline uint32_t Hash32(uint64_t i) { return (uint32_t)(i * 2654435761u + 12345u); }

// Byte k is bits 24..31 of Hash32(k).
inline std::vector<unsigned char> NoiseBytes(int w, int h, int ch) {
  std::vector<unsigned char> v((size_t)w * h * ch);
  for (size_t k = 0; k < v.size(); ++k) v[k] = (unsigned char)(Hash32(k) >> 24);
  return v;
}

// Texel t with hash v: v >> 28 of 0 or 1 painted (v >> 16, v >> 8, v); 2 the sum
// 10 (4, 3, 3); 3 the sum 9 (3, 3, 3); others dark (v & 3, (v >> 2) & 3, 0).
// Alpha (v >> 20) & 255.
inline std::vector<unsigned char> DarkImage(int w, int h) {
  std::vector<unsigned char> img((size_t)w * h * 4);
  for (int t = 0; t < w * h; ++t) {
    const uint32_t v = Hash32((uint64_t)t);
    const uint32_t kind = v >> 28;
    unsigned char* p = &img[(size_t)t * 4];
    if (kind <= 1) {
      p[0] = (unsigned char)(v >> 16), p[1] = (unsigned char)(v >> 8), p[2] = (unsigned char)v;
    } else if (kind == 2) {
      p[0] = 4, p[1] = 3, p[2] = 3;
    } else if (kind == 3) {
      p[0] = p[1] = p[2] = 3;
    } else {
      p[0] = (unsigned char)(v & 3), p[1] = (unsigned char)((v >> 2) & 3), p[2] = 0;
    }
    p[3] = (unsigned char)((v >> 20) & 255);
  }
  return img;
}

}  // namespace slot_images
