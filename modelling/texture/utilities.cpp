// Checkerboard, line rasterisers, overglow companion and clouds on pixel arrays.
#include "modelling/texture/utilities.h"

#include <stdlib.h>  // Required for: malloc()
#include <string.h>  // Required for: memcpy()

#include "foundation/random.h"  // Required for: staticrandom()
#include "image/imagedata.h"    // Required for: ImageBytes()

unsigned char* checkboard(int w, int h, int r, int g, int b) {
  const size_t bytes = ImageBytes(w, h, 4);
  unsigned char* out = bytes ? (unsigned char*)malloc(bytes) : nullptr;
  if (!out) return nullptr;
  const float k = 0.7692308f;
  const unsigned char light[4] = {(unsigned char)r, (unsigned char)g, (unsigned char)b, 255};
  const unsigned char dark[4] = {(unsigned char)(int)((float)r * k), (unsigned char)(int)((float)g * k),
                                 (unsigned char)(int)((float)b * k), 255};
  for (int y = 0; y < h; ++y) {
    unsigned char* p = out + (size_t)y * (size_t)w * 4;
    for (int x = 0; x < w; ++x, p += 4) memcpy(p, ((x >> 3) & 1) == ((y >> 3) & 1) ? dark : light, 4);
  }
  return out;
}

namespace utilities_lines {

// The steps i of 0..n - 1 of a line whose pixel is (x0 + i dx / n, y0 + i dy / n)
// (divisions toward zero) that fall inside w x h. Both coordinates are monotone
// in i, so the steps inside form one range, found by bisection: a line far
// outside the buffer costs no more than a short one.
struct Steps {
  long long x0, dx, y0, dy, n;
  // Steps and spans both reach 2^32 on the widest lines: the products take 128 bits.
  long long X(long long i) const { return x0 + (long long)(((__int128)i * dx) / n); }
  long long Y(long long i) const { return y0 + (long long)(((__int128)i * dy) / n); }
};

// First i of 0..n with pred(i), pred false then true along i (n when never).
template <class Pred>
long long FirstStep(long long n, Pred pred) {
  long long lo = 0, hi = n;
  while (lo < hi) {
    const long long mid = lo + (hi - lo) / 2;
    if (pred(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// The range [*a, *b) of steps where lo <= f(i) < hi, f monotone with the sign of d.
template <class F>
void InsideRange(long long n, long long d, long long lo, long long hi, F f, long long* a, long long* b) {
  if (d >= 0) {
    *a = FirstStep(n, [&](long long i) { return f(i) >= lo; });
    *b = FirstStep(n, [&](long long i) { return f(i) >= hi; });
  } else {
    *a = FirstStep(n, [&](long long i) { return f(i) < hi; });
    *b = FirstStep(n, [&](long long i) { return f(i) < lo; });
  }
}

// Writes `pixel` over the first `count` bytes of every step inside the buffer.
void DrawSteps(const Steps& s, unsigned char* rgba, int w, int h, const unsigned char* pixel, int count) {
  if (!rgba || w < 1 || h < 1 || s.n <= 0) return;
  long long ax = 0, bx = 0, ay = 0, by = 0;
  InsideRange(s.n, s.dx, 0, w, [&](long long i) { return s.X(i); }, &ax, &bx);
  InsideRange(s.n, s.dy, 0, h, [&](long long i) { return s.Y(i); }, &ay, &by);
  const long long a = ax > ay ? ax : ay, b = bx < by ? bx : by;
  for (long long i = a; i < b; ++i) {
    unsigned char* p = rgba + ((size_t)s.Y(i) * (size_t)w + (size_t)s.X(i)) * 4;
    memcpy(p, pixel, (size_t)count);
  }
}

long long Abs64(long long v) { return v < 0 ? -v : v; }

}  // namespace utilities_lines

void BUFLine(unsigned char* rgba, int x0, int y0, int x1, int y1, int w, int h) {
  using namespace utilities_lines;
  const long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
  const long long n = Abs64(dy) < Abs64(dx) ? Abs64(dx) : Abs64(dy);
  static const unsigned char kBlack[3] = {0, 0, 0};
  DrawSteps(Steps{x0, dx, y0, dy, n}, rgba, w, h, kBlack, 3);
}

void drawlinesurf(int x0, int y0, int x1, int y1, unsigned char* rgba, int w, int h) {
  using namespace utilities_lines;
  static const unsigned char kOpaqueBlack[4] = {0, 0, 0, 255};
  const long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
  if (Abs64(dy) < Abs64(dx)) {
    const bool first = x0 < x1;
    const long long xs = first ? x0 : x1, ys = first ? y0 : y1, ye = first ? y1 : y0;
    const long long n = Abs64(dx);
    DrawSteps(Steps{xs, n, ys, ye - ys, n}, rgba, w, h, kOpaqueBlack, 4);
  } else {
    // For equal y the second end point is the start.
    const bool first = y0 < y1;
    const long long xs = first ? x0 : x1, ys = first ? y0 : y1, xe = first ? x1 : x0;
    const long long n = Abs64(dy);
    DrawSteps(Steps{xs, xe - xs, ys, n, n}, rgba, w, h, kOpaqueBlack, 4);
  }
}

unsigned char* OverglowCompanion(const unsigned char* rgba, int w, int h, int mode, unsigned short factors) {
  const size_t bytes = rgba ? ImageBytes(w, h, 4) : 0;
  unsigned char* out = bytes ? (unsigned char*)malloc(bytes) : nullptr;
  if (!out) return nullptr;
  int k[3] = {1, 1, 1};
  if (mode == 3) k[0] = factors & 15, k[1] = (factors >> 4) & 15, k[2] = (factors >> 8) & 15;
  const bool eighth = mode == 2;
  // One table per channel: the value depends on the byte and the factor alone.
  unsigned char table[3][256];
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) {
      const float x = (float)v * 0.003921569f;
      const float x2 = x * x, x4 = x2 * x2;
      const float xp = eighth ? x4 * x4 : x4;
      // Factors of 2 or more saturate rather than wrap.
      const int t = (int)((float)(255 * k[c]) * xp);
      table[c][v] = (unsigned char)(t > 255 ? 255 : t);
    }
  for (size_t i = 0; i < bytes; i += 4) {
    out[i] = table[0][rgba[i]];
    out[i + 1] = table[1][rgba[i + 1]];
    out[i + 2] = table[2][rgba[i + 2]];
    out[i + 3] = rgba[i + 3];
  }
  return out;
}

namespace utilities_clouds {

// One displaced value: (draw mod e - h) 5.5 plus the base, truncated, clamped to bytes.
int Displaced(int e, int h, int base) {
  const int v = (int)((float)(staticrandom() % e - h) * 5.5f + (float)base);
  return v > 254 ? 255 : v < 0 ? 0 : v;
}

void Fill(unsigned char* buffer, size_t stride, int x0, int y0, int x1, int y1) {
  auto at = [buffer, stride](int x, int y) -> unsigned char& { return buffer[(size_t)x + stride * (size_t)y]; };
  auto put = [&](int x, int y, int v) {
    unsigned char& p = at(x, y);
    if (p == 0) p = (unsigned char)v;
  };
  int e = x1 - x0;
  while (e > 1) {
    const int h = e / 2;
    const int a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // The draws stay in this order: the same table position gives the same clouds.
    const int top = Displaced(e, h, (a + b) / 2);
    const int bottom = Displaced(e, h, (c + d) / 2);
    const int left = Displaced(e, h, (a + c) / 2);
    const int right = Displaced(e, h, (b + d) / 2);
    // The centre averages the values drawn, not the pixels they may not replace.
    const int centre = Displaced(e, h, (top + bottom + left + right) / 4);
    put(mx, y0, top);
    put(mx, y1, bottom);
    put(x0, my, left);
    put(x1, my, right);
    put(mx, my, centre);
    Fill(buffer, stride, x0, y0, mx, my);
    Fill(buffer, stride, mx, y0, x1, my);
    Fill(buffer, stride, x0, my, mx, y1);
    x0 = mx;
    y0 = my;
    e = x1 - x0;
  }
}

}  // namespace utilities_clouds

void genereclouds(unsigned char* buffer, int stride, int x0, int y0, int x1, int y1) {
  if (!buffer || x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 >= stride) return;
  utilities_clouds::Fill(buffer, (size_t)stride, x0, y0, x1, y1);
}
