// The texels under a triangle of mapping coordinates and their alpha.
#include "modelling/texture/alphascan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace alphascan_test {

typedef std::function<bool(int x, int y)> TexelSet;

struct ScanCase {
  const char* name;
  int w, h;
  CVector2 corners[3];
  TexelSet covered;  // the texels the scan must visit, worked out by hand
};

// On 32 x 32, multiples of 1/32 land on exact texels: (8, 4), (18, 14),
// (8, 24) covers rows 4 + k, columns 8 .. 8 + w - 1 with w = k below the
// middle row and 20 - k from it on: 100 texels.
const ScanCase kCases[] = {
    {"two edges meeting at the middle row",
     32,
     32,
     {{0.25f, 0.125f}, {0.5625f, 0.4375f}, {0.25f, 0.75f}},
     [](int x, int y) {
       const int k = y - 4;
       const int w = k < 10 ? k : 20 - k;
       return y >= 4 && y < 24 && x >= 8 && x < 8 + w;
     }},
    // 0 wraps to 1: the triangle (W, H), (W/2, H), (W, H/2); its spans end at
    // the right edge.
    {"zero wraps to one",
     32,
     32,
     {{0, 0}, {0.5f, 0}, {0, 0.5f}},
     [](int x, int y) { return y >= 16 && y < 32 && x >= 48 - y && x < 32; }},
    // 1 wraps to 0 and 0 to 1: the top row's span is exactly one texture wide
    // and folds onto one column, visiting nothing.
    {"a span one texture wide visits nothing",
     32,
     32,
     {{1.0f, 0.25f}, {0, 0.25f}, {1.0f, 0.75f}},
     [](int x, int y) { return y > 8 && y < 24 && x < 32 - 2 * (y - 8); }},
    {"whole coordinates added change nothing",
     32,
     32,
     {{3.25f, -0.875f}, {-1.4375f, 2.4375f}, {1.25f, -2.25f}},
     [](int x, int y) {
       const int k = y - 4;
       const int w = k < 10 ? k : 20 - k;
       return y >= 4 && y < 24 && x >= 8 && x < 8 + w;
     }},
    {"all corners on one row", 32, 32, {{0.1f, 0.5f}, {0.9f, 0.5f}, {0.5f, 0.5f}}, [](int, int) { return false; }},
    // Spans of more than eight texels with a non-square texture.
    {"long spans",
     64,
     16,
     {{0.0625f, 0.0625f}, {0.9375f, 0.0625f}, {0.0625f, 0.9375f}},
     [](int x, int y) { return y >= 1 && y < 15 && x >= 4 && x < 60 - 4 * (y - 1); }},
};

// alpha(x, y) for every texel of a w x h texture.
std::vector<unsigned char> Texture(int w, int h, const std::function<int(int, int)>& alpha) {
  std::vector<unsigned char> px(4 * w * h, 128);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[4 * (y * w + x) + 3] = (unsigned char)alpha(x, y);
  return px;
}

// Every case in every corner order: clear exactly on the covered texels, then
// opaque exactly there, so a missed or an extra texel changes a result.
TEST(AlphaScan, VisitsExactlyTheCoveredTexelsInAnyCornerOrder) {
  for (const ScanCase& c : kCases) {
    long long expected = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) expected += c.covered(x, y);
    const std::vector<unsigned char> clearInside =
        Texture(c.w, c.h, [&](int x, int y) { return c.covered(x, y) ? 0 : 255; });
    const std::vector<unsigned char> opaqueInside =
        Texture(c.w, c.h, [&](int x, int y) { return c.covered(x, y) ? 255 : 0; });
    int order[3] = {0, 1, 2};
    do {
      const CVector2 &a = c.corners[order[0]], &b = c.corners[order[1]], &d = c.corners[order[2]];
      long long texels = -1, clear = -1;
      AlphaScanCount(clearInside.data(), c.w, c.h, a, b, d, &texels, &clear);
      EXPECT_EQ(texels, expected) << c.name;
      EXPECT_EQ(clear, expected) << c.name;
      EXPECT_EQ(AlphaScanAnyClear(clearInside.data(), c.w, c.h, a, b, d), expected > 0) << c.name;
      EXPECT_TRUE(AlphaScanNoneOpaque(clearInside.data(), c.w, c.h, a, b, d)) << c.name;
      AlphaScanCount(opaqueInside.data(), c.w, c.h, a, b, d, &texels, &clear);
      EXPECT_EQ(clear, 0) << c.name;
      EXPECT_FALSE(AlphaScanAnyClear(opaqueInside.data(), c.w, c.h, a, b, d)) << c.name;
      EXPECT_EQ(AlphaScanNoneOpaque(opaqueInside.data(), c.w, c.h, a, b, d), expected == 0) << c.name;
    } while (std::next_permutation(order, order + 3));
  }
}

// Alpha 16 is neither clear nor opaque; the count of clear texels over long
// spans (eight at a time) matches a count over the covered set.
TEST(AlphaScan, SixteenIsNeitherAndEveryAlphaValueCounts) {
  const ScanCase& c = kCases[5];
  const std::vector<unsigned char> sixteen = Texture(c.w, c.h, [](int, int) { return 16; });
  EXPECT_FALSE(AlphaScanAnyClear(sixteen.data(), c.w, c.h, c.corners[0], c.corners[1], c.corners[2]));
  EXPECT_TRUE(AlphaScanNoneOpaque(sixteen.data(), c.w, c.h, c.corners[0], c.corners[1], c.corners[2]));
  auto alpha = [](int x, int y) { return (x * 37 + y * 11) % 256; };
  const std::vector<unsigned char> mixed = Texture(c.w, c.h, alpha);
  long long expected = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) expected += c.covered(x, y) && alpha(x, y) < 16;
  long long texels = 0, clear = 0;
  AlphaScanCount(mixed.data(), c.w, c.h, c.corners[0], c.corners[1], c.corners[2], &texels, &clear);
  EXPECT_EQ(clear, expected);
  EXPECT_GT(expected, 10);
}

TEST(AlphaScan, EmptyTexturesAndOddCoordinates) {
  const CVector2 a{0.1f, 0.1f}, b{0.9f, 0.2f}, c{0.4f, 0.9f};
  EXPECT_FALSE(AlphaScanAnyClear(nullptr, 4, 4, a, b, c));
  EXPECT_TRUE(AlphaScanNoneOpaque(nullptr, 4, 4, a, b, c));
  const std::vector<unsigned char> clear = Texture(4, 4, [](int, int) { return 0; });
  EXPECT_FALSE(AlphaScanAnyClear(clear.data(), 0, 4, a, b, c));
  EXPECT_TRUE(AlphaScanNoneOpaque(clear.data(), 4, -1, a, b, c));
  long long texels = 7, n = 7;
  AlphaScanCount(clear.data(), 4, 0, a, b, c, &texels, &n);
  EXPECT_EQ(texels, 0);
  EXPECT_EQ(n, 0);
  // NaN and huge coordinates wrap inside the texture.
  const CVector2 odd[3] = {{NAN, 1e9f}, {-1e30f, INFINITY}, {0.5f, 0.5f}};
  AlphaScanCount(clear.data(), 4, 4, odd[0], odd[1], odd[2], &texels, &n);
  EXPECT_LE(texels, 16);
  EXPECT_EQ(texels, n);
}

}  // namespace alphascan_test
