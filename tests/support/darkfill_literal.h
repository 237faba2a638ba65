// The dark-texel completion written plainly: each sweep recomputes the whole
// window of every dark texel it visits with MakeBlur. The oracle of the
// kernel's sliding window sums.
#pragma once

#include <vector>

#include "modelling/texture/darkfill.h"

inline void LiteralCompleteShading(unsigned char* pixels, int w, int h) {
  const size_t bytes = (size_t)w * h * 4;
  std::vector<unsigned char> b[4];
  for (auto& v : b) v.assign(pixels, pixels + bytes);
  auto fill = [w, h](std::vector<unsigned char>& buf, int x, int y) {
    unsigned char* p = &buf[((size_t)y * w + x) * 4];
    if (p[0] + p[1] + p[2] > DARK_TEXEL_MAX) return;
    int r, g, bl;
    MakeBlur(buf.data(), w, h, x, y, &r, &g, &bl);
    p[0] = (unsigned char)r, p[1] = (unsigned char)g, p[2] = (unsigned char)bl;
  };
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) fill(b[0], x, y);
  for (int x = 0; x < w; ++x)
    for (int y = h - 1; y >= 1; --y) fill(b[1], x, y);
  for (int y = 0; y < h; ++y)
    for (int x = w - 1; x >= 1; --x) fill(b[2], x, y);
  for (int y = h - 1; y >= 1; --y)
    for (int x = w - 1; x >= 1; --x) fill(b[3], x, y);
  for (size_t t = 0; t < (size_t)w * h; ++t) {
    unsigned char* p = pixels + 4 * t;
    if (p[0] + p[1] + p[2] > DARK_TEXEL_MAX) continue;
    for (int c = 0; c < 3; ++c)
      p[c] = (unsigned char)compose(b[0][4 * t + c], b[1][4 * t + c], b[2][4 * t + c], b[3][4 * t + c]);
  }
}
