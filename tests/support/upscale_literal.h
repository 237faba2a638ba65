// The pattern-matching 4x upscale and the plain texture doubling written out
// step by step: every pair through compare(), one value at a time, the
// resamplers inline. The oracle of the faster search, and its benchmark peer.
#pragma once

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "modelling/texture/upscale.h"

namespace upscale_literal {

inline int Mod(int v, int n) { return ((v % n) + n) % n; }

inline std::vector<unsigned char> Up(const unsigned char* s, int w, int h, int ch) {
  std::vector<unsigned char> o((size_t)w * h * 4 * ch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < ch; ++c) {
        auto in = [&](int X, int Y) { return (int)s[((size_t)(Y % h) * w + (X % w)) * ch + c]; };
        const int p = in(x, y), r = in(x + 1, y), b = in(x, y + 1), d = in(x + 1, y + 1);
        auto out = [&](int X, int Y) -> unsigned char& { return o[((size_t)Y * 2 * w + X) * ch + c]; };
        out(2 * x, 2 * y) = (unsigned char)p;
        out(2 * x + 1, 2 * y) = (unsigned char)((p + r) >> 1);
        out(2 * x, 2 * y + 1) = (unsigned char)((p + b) >> 1);
        out(2 * x + 1, 2 * y + 1) = (unsigned char)((p + r + b + d) >> 2);
      }
  return o;
}

inline std::vector<unsigned char> Gray4X(const unsigned char* src, int w, int h, UpscaleRandomFunction random,
                                         void* state) {
  std::vector<unsigned char> half = Up(src, w, h, 1);
  std::vector<unsigned char> U = Up(half.data(), 2 * w, 2 * h, 1);
  const int W4 = 4 * w, H4 = 4 * h;
  std::vector<unsigned char> K = U;
  unsigned char patch[81], tmpcmp[81], chosen[81];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
          sum += patch[r * 9 + c] = U[(size_t)Mod(4 * y - 4 + r, H4) * W4 + Mod(4 * x - 4 + c, W4)];
      const int mean = sum / 81;
      int best = 1000000;
      for (int k1 = 0; k1 < 25; ++k1)
        for (int k2 = 0; k2 < 25; ++k2) {
          const int e = compare(patch, k1, k2, mean, tmpcmp) + random(state) % 50;
          if (e < best) {
            best = e;
            memcpy(chosen, tmpcmp, 81);
          }
        }
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          unsigned char& k = K[(size_t)Mod(4 * y + dy, H4) * W4 + Mod(4 * x + dx, W4)];
          const int c = chosen[(dy + 4) * 9 + (dx + 4)];
          k = (unsigned char)(abs(dx) <= 1 && abs(dy) <= 1 ? c : (c + 2 * k) / 3);
        }
    }
  for (size_t i = 0; i < U.size(); ++i) {
    const int v = (int)((1.6f * K[i] + U[i]) * 0.3846154f);
    U[i] = (unsigned char)(v > 255 ? 255 : v);
  }
  return U;
}

inline std::vector<unsigned char> TextureX2(const unsigned char* rgba, int w, int h, UpscaleRandomFunction random,
                                            void* state) {
  std::vector<unsigned char> L((size_t)w * h);
  for (size_t i = 0; i < L.size(); ++i)
    L[i] = (unsigned char)((3 * rgba[i * 4] + 6 * rgba[i * 4 + 1] + rgba[i * 4 + 2]) / 10);
  std::vector<unsigned char> L4 = Gray4X(L.data(), w, h, random, state);
  std::vector<unsigned char> C2 = Up(rgba, w, h, 4);
  std::vector<unsigned char> C4 = Up(C2.data(), 2 * w, 2 * h, 4);
  for (size_t i = 0; i < L4.size(); ++i) {
    unsigned char* p = &C4[i * 4];
    const int f = 3 * p[0] + 6 * p[1] + p[2];
    if (f <= 9) continue;
    for (int c = 0; c < 3; ++c) {
      const int v = p[c] * L4[i] / (f / 10);
      p[c] = (unsigned char)(v > 255 ? 255 : v);
    }
  }
  const int W = 2 * w, H = 2 * h;
  std::vector<unsigned char> R((size_t)W * H * 4);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 4; ++c) {
        auto in = [&](int X, int Y) { return (int)C4[((size_t)Y * 4 * w + X) * 4 + c]; };
        int v = (2 * in(2 * x, 2 * y) + in(2 * x + 1, 2 * y) + in(2 * x, 2 * y + 1) + in(2 * x + 1, 2 * y + 1)) / 5;
        if (c < 3) v = (int)(powf(v * 0.003921569f, 1.2f) * 255);
        R[((size_t)y * W + x) * 4 + c] = (unsigned char)(v > 255 ? 255 : v);
      }
  return R;
}

}  // namespace upscale_literal
