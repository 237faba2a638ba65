// The shipped noise bytes, the alpha key of a texture quarter, pset and
// modulosign.
#include "modelling/texture/noise.h"

#include <float.h>   // Required for: FLT_MIN
#include <math.h>    // Required for: sqrtf()
#include <stddef.h>  // Required for: size_t
#include <stdlib.h>  // Required for: abs()

namespace {

struct NoiseTable {
  unsigned char bytes[NOISE_BYTES];
};

// The shipped table: its first eight bytes fixed, the rest uniform bytes from
// a 32-bit xorshift, all made at compile time.
constexpr NoiseTable MakeNoise() {
  NoiseTable t{};
  const unsigned char head[8] = {0xF3, 0x75, 0xFB, 0x73, 0x5D, 0x5E, 0x12, 0xFE};
  for (int k = 0; k < 8; ++k) t.bytes[k] = head[k];
  unsigned s = 0x9E3779B9u;
  for (int k = 8; k < NOISE_BYTES; ++k) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    t.bytes[k] = (unsigned char)(s >> 24);
  }
  return t;
}

constexpr NoiseTable kNoise = MakeNoise();

struct AlphaKeyColour {
  int r, g, b;
};

// The colour without its brightness: each mean over 255 / (L / 10), shifted
// right by 5, with L = B + 3 R + 6 G; black when L < 10.
AlphaKeyColour AlphaKeyFree(int sumR, int sumG, int sumB) {
  const int r = sumR / 81, g = sumG / 81, b = sumB / 81;
  const int l = b + 3 * r + 6 * g;
  if (l < 10) return {0, 0, 0};
  const int s = l / 10;
  return {(r * 255 / s) >> 5, (g * 255 / s) >> 5, (b * 255 / s) >> 5};
}

// Colour sums over the 9 x 9 pixels centred on (cx, cy), counting only the
// pixels inside columns xlo .. xhi and rows ylo .. yhi.
void AlphaKeySums(const unsigned char* rgba, int width, int cx, int cy, int xlo, int xhi, int ylo, int yhi, int* r,
                  int* g, int* b) {
  int sr = 0, sg = 0, sb = 0;
  const int x1 = cx - 4 > xlo ? cx - 4 : xlo, x2 = cx + 4 < xhi ? cx + 4 : xhi;
  const int y1 = cy - 4 > ylo ? cy - 4 : ylo, y2 = cy + 4 < yhi ? cy + 4 : yhi;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const unsigned char* p = rgba + 4 * ((size_t)y * (size_t)width + (size_t)x);
      sr += p[0], sg += p[1], sb += p[2];
    }
  *r = sr, *g = sg, *b = sb;
}

}  // namespace

const unsigned char* const noise = kNoise.bytes;

void pset(unsigned char* pixels, int width, int, int x, int y, int red, int green, int blue, int alpha) {
  if (!pixels || x < 0 || x >= width || y < 0) return;
  unsigned char* p = pixels + 4 * ((size_t)x + (size_t)width * (size_t)y);
  p[0] = (unsigned char)red, p[1] = (unsigned char)green, p[2] = (unsigned char)blue, p[3] = (unsigned char)alpha;
}

int modulosign(int a, int b) {
  if (b == 0) return 0;
  const long long la = a, lb = b;
  if (a >= 0) return (int)(la % lb);
  return (int)(llabs(lb) + ((la + 1) % lb) - 1);
}

void AlphaKeyBlock(unsigned char* rgba, int width, int height, int x0, int y0) {
  if (!rgba || width < 2 || height < 2) return;
  if (x0 < 0 || x0 >= width || y0 < 0 || y0 >= height) return;
  const int bw = width / 2, bh = height / 2;
  // The reference window, centred on the block's centre, clipped to the texture.
  int sr, sg, sb;
  AlphaKeySums(rgba, width, x0 + width / 4, y0 + height / 4, 0, width - 1, 0, height - 1, &sr, &sg, &sb);
  const AlphaKeyColour ref = AlphaKeyFree(sr, sg, sb);
  const int a = (int)(0.33f * (float)bh), b = (int)(0.33f * (float)bw);
  const float radius = sqrtf((float)(a * a + b * b));
  // Block pixels count for the windows from block row and column 1 on, and
  // only where they lie inside the texture.
  const int xlo = x0 + 1 > 0 ? x0 + 1 : 0, xhi = x0 + bw - 1 < width - 1 ? x0 + bw - 1 : width - 1;
  const int ylo = y0 + 1 > 0 ? y0 + 1 : 0, yhi = y0 + bh - 1 < height - 1 ? y0 + bh - 1 : height - 1;
  for (int i = 0; i < bw; ++i) {
    const int x = x0 + i;
    if (x < 0 || x >= width) continue;
    for (int j = 0; j < bh; ++j) {
      const int y = y0 + j;
      if (y < 0 || y >= height) continue;
      const float di = (float)(i - width / 4), dj = (float)(j - height / 4);
      const float d2 = di * di + dj * dj;
      float d = 0.0f;
      if (d2 >= FLT_MIN) d = radius > 0.0f ? sqrtf(d2) / radius : 1.0f;
      if (d > 1.0f) d = 1.0f;
      AlphaKeySums(rgba, width, x, y, xlo, xhi, ylo, yhi, &sr, &sg, &sb);
      const AlphaKeyColour c = AlphaKeyFree(sr, sg, sb);
      const int gap = abs(c.r - ref.r) + abs(c.g - ref.g) + abs(c.b - ref.b);
      rgba[4 * ((size_t)y * (size_t)width + (size_t)x) + 3] = gap < 7 ? (unsigned char)(int)(255.0f - 255.0f * d) : 0;
    }
  }
}
