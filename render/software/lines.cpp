// Straight lines and bitmap text drawn over a surface, colour only.
#include <math.h>  // Required for: floor(), ceil()

#include "render/software/softraster.h"

namespace {

uint32_t Opaque(int red, int green, int blue) {
  return 0xFF000000u | ((uint32_t)(red & 0xFF) << 16) | ((uint32_t)(green & 0xFF) << 8) |
         (uint32_t)(blue & 0xFF);
}

// Narrows [lo, hi] to the steps k whose coordinate a + k * d / n, truncated toward zero, can
// fall in [0, size): the real coordinate lies in (-1, size). One step of margin on each side
// absorbs rounding; the exact test is made per point.
void Narrow(long long a, long long d, long long n, int size, long long& lo, long long& hi) {
  if (d == 0) {
    if (a < 0 || a >= size) hi = lo - 1;
    return;
  }
  double k0 = (double)(-1 - a) * (double)n / (double)d;
  double k1 = (double)(size - a) * (double)n / (double)d;
  if (k0 > k1) {
    double t = k0;
    k0 = k1;
    k1 = t;
  }
  double first = floor(k0) - 1.0, last = ceil(k1) + 1.0;
  if (first > (double)lo) lo = (long long)first;
  if (last < (double)hi) hi = (long long)last;
}

// a + k * d / n truncated toward zero, exactly.
long long Coordinate(long long a, long long d, long long n, long long k) {
  __int128 num = (__int128)a * n + (__int128)k * d;
  return (long long)(num / n);
}

}  // namespace

void CSoftwareRenderer::Line(int x0, int y0, int x1, int y1, int red, int green, int blue) {
  if (!Target || Width <= 0 || Height <= 0) return;
  long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
  long long n = dx < 0 ? -dx : dx;
  long long ny = dy < 0 ? -dy : dy;
  if (ny > n) n = ny;
  if (n == 0) return;
  // Only the steps that can land on the surface are visited: at most a few more than its size.
  long long lo = 0, hi = n - 1;
  Narrow(x0, dx, n, Width, lo, hi);
  Narrow(y0, dy, n, Height, lo, hi);
  uint32_t colour = Opaque(red, green, blue);
  for (long long k = lo; k <= hi; k++) {
    long long x = Coordinate(x0, dx, n, k), y = Coordinate(y0, dy, n, k);
    if (x >= 0 && y >= 0 && x < Width && y < Height) Target[(size_t)y * Width + (size_t)x].Color = colour;
  }
}

int CSoftwareRenderer::schr(char c) {
  int code = (unsigned char)c;
  return (code >= 32 && code < 32 + lencharconverttextfont) ? code - 32 : 0;
}

void CSoftwareRenderer::Print(int x, int y, const char* text, int red, int green, int blue) {
  if (!Target || !text) return;
  uint32_t colour = Opaque(red, green, blue);
  for (long long i = 0; text[i]; i++) {
    long long left = (long long)x + FONT_ADVANCE * i;
    if (left >= Width) break;  // this glyph and every later one lie right of the surface
    if (left + 7 <= 0) continue;
    const unsigned char* cell = softrenderbinaryfont + (size_t)schr(text[i]) * FONT_CELL_BYTES;
    for (int r = 0; r < 9; r++) {
      long long py = (long long)y + r;
      if (py < 0 || py >= Height) continue;
      for (int k = 0; k < 7; k++) {
        long long px = left + k;
        if (cell[r * 7 + k] && px >= 0 && px < Width) Target[(size_t)py * Width + (size_t)px].Color = colour;
      }
    }
  }
}
