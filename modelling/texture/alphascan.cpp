// The texels of a texture under a triangle of mapping coordinates and their
// alpha. Each coordinate wraps into the unit range and becomes a texel
// position; rows from the top corner down (the bottom row excluded) take the
// span between the long edge and the edge beside it on that row. A span is
// wrapped once and cut at the right edge, so a span that folds onto one column
// visits nothing.
#include "modelling/texture/alphascan.h"

#include <string.h>  // Required for: memcpy()

#include <utility>  // Required for: std::swap()

#include "modelling/atlas/texcoo.h"  // Required for: modulone()

namespace alphascan_detail {

struct ScanPoint {
  long long x, y;
};

// Texel position of a coordinate: wrapped, then truncated toward zero.
ScanPoint ScanPosition(const CVector2& p, int width, int height) {
  const float u = modulone(p.x) * (float)width;
  const float v = modulone(p.y) * (float)height;
  return {(long long)u, (long long)v};
}

// The position on row y of the edge from (upper) to (lower).
long long EdgeAt(const ScanPoint& upper, const ScanPoint& lower, long long y) {
  return upper.x + (y - upper.y) * (lower.x - upper.x) / (lower.y - upper.y);
}

// Calls visit(row pointer, first column, end column) for every span of the
// triangle; stops when visit returns true, and then returns true.
template <typename Visit>
bool ScanTriangle(const unsigned char* rgba, int width, int height, const CVector2& a, const CVector2& b,
                  const CVector2& c, Visit visit) {
  ScanPoint p[3] = {ScanPosition(a, width, height), ScanPosition(b, width, height), ScanPosition(c, width, height)};
  // Top, middle and bottom by y.
  if (p[1].y < p[0].y) std::swap(p[0], p[1]);
  if (p[2].y < p[0].y) std::swap(p[0], p[2]);
  if (p[2].y < p[1].y) std::swap(p[1], p[2]);
  const ScanPoint &top = p[0], &mid = p[1], &bot = p[2];
  const long long w = width, h = height;
  for (long long y = top.y; y < bot.y; ++y) {
    const long long e0 = EdgeAt(top, bot, y);
    const long long e1 = y < mid.y ? EdgeAt(top, mid, y) : EdgeAt(mid, bot, y);
    const long long lo = e0 < e1 ? e0 : e1, hi = e0 < e1 ? e1 : e0;
    const long long r = (y + 32 * h) % h;
    if (r < 0) continue;
    long long l = (lo + 32 * w) % w, e = (hi + 32 * w) % w;
    if (e < l) e += w;
    l = l < 0 ? 0 : l > w ? w : l;
    e = e < 0 ? 0 : e > w ? w : e;
    if (l >= e) continue;
    if (visit(rgba + (size_t)r * (size_t)width * 4, (int)l, (int)e)) return true;
  }
  return false;
}

// The texels of one span whose alpha is below 16, eight at a time: a byte of
// the word is below 16 when its top four bits are all clear.
long long CountClear(const unsigned char* row, int from, int to) {
  long long n = 0;
  int x = from;
  for (; x + 8 <= to; x += 8) {
    unsigned long long bits = 0;
    unsigned char alpha[8];
    for (int k = 0; k < 8; ++k) alpha[k] = row[4 * (x + k) + 3];
    memcpy(&bits, alpha, 8);
    // A byte's top nibble mapped to its high bit: set when any of the four is set.
    unsigned long long high = bits & 0xF0F0F0F0F0F0F0F0ull;
    high |= high << 1;
    high |= high << 2;
    n += 8 - __builtin_popcountll(high & 0x8080808080808080ull);
  }
  for (; x < to; ++x) n += row[4 * x + 3] < ALPHA_SCAN_LIMIT;
  return n;
}

}  // namespace alphascan_detail

bool AlphaScanAnyClear(const unsigned char* rgba, int width, int height, const CVector2& a, const CVector2& b,
                       const CVector2& c) {
  if (!rgba || width <= 0 || height <= 0) return false;
  return alphascan_detail::ScanTriangle(rgba, width, height, a, b, c, [](const unsigned char* row, int l, int e) {
    for (int x = l; x < e; ++x)
      if (row[4 * x + 3] < ALPHA_SCAN_LIMIT) return true;
    return false;
  });
}

bool AlphaScanNoneOpaque(const unsigned char* rgba, int width, int height, const CVector2& a, const CVector2& b,
                         const CVector2& c) {
  if (!rgba || width <= 0 || height <= 0) return true;
  return !alphascan_detail::ScanTriangle(rgba, width, height, a, b, c, [](const unsigned char* row, int l, int e) {
    for (int x = l; x < e; ++x)
      if (row[4 * x + 3] > ALPHA_SCAN_LIMIT) return true;
    return false;
  });
}

void AlphaScanCount(const unsigned char* rgba, int width, int height, const CVector2& a, const CVector2& b,
                    const CVector2& c, long long* texels, long long* clear) {
  long long n = 0, t = 0;
  if (rgba && width > 0 && height > 0)
    alphascan_detail::ScanTriangle(rgba, width, height, a, b, c, [&](const unsigned char* row, int l, int e) {
      n += e - l;
      t += alphascan_detail::CountClear(row, l, e);
      return false;
    });
  if (texels) *texels = n;
  if (clear) *clear = t;
}
