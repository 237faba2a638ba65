// The depth raster: covered pixels, the half-open rules, the modes' verdicts,
// the cull sign and coordinates far outside the buffer.
#include "modelling/raster/depth.h"

#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <vector>

#include "foundation/vector.h"

namespace depth_test {

const float kFar = 100.0f;

// A size x size buffer between two guard bands that must stay untouched.
struct Guarded {
  int size;
  std::vector<float> data;
  static const int kGuard = 4096;

  Guarded(int n, float fill) : size(n), data((size_t)n * n + 2 * kGuard, -777.0f) {
    for (int i = 0; i < n * n; ++i) buffer()[i] = fill;
  }
  float* buffer() { return data.data() + kGuard; }
  float at(int x, int y) { return buffer()[y * size + x]; }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; ++i)
      if (data[i] != -777.0f || data[data.size() - 1 - i] != -777.0f) return false;
    return true;
  }
  int CountBelow(float v) {
    int n = 0;
    for (int i = 0; i < size * size; ++i) n += buffer()[i] < v ? 1 : 0;
    return n;
  }
};

CVector P(float x, float y, float z = 1.0f) { return CVector{x, y, z}; }

TEST(TriZ, RightTriangleCoversAStaircaseWithoutItsTopRowAndRightColumn) {
  Guarded g(8, kFar);
  EXPECT_TRUE(TriZ(P(0, 0), P(4, 0), P(0, 4), g.buffer(), 8, 0, 0.0f));
  // Rows [0, 4): row y covers [0, 4 - y).
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(g.at(x, y) == 1.0f, y < 4 && x < 4 - y) << x << "," << y;
  EXPECT_EQ(g.CountBelow(kFar), 10);
}

TEST(TriZ, TrianglesCoveringNoPixelGiveTheEmptyVerdicts) {
  struct Case {
    const char* name;
    CVector a, b, c;
  };
  const Case cases[] = {
      {"one row", P(0, 5), P(10, 5), P(5, 5)},
      {"inside one pixel", P(2.1f, 2.1f), P(2.8f, 2.2f), P(2.3f, 2.9f)},
      {"one column", P(3, 0), P(3, 6), P(3.5f, 3)},
  };
  for (const Case& k : cases) {
    Guarded g(8, kFar);
    EXPECT_TRUE(TriZ(k.a, k.b, k.c, g.buffer(), 8, 0, 0.0f)) << k.name;
    EXPECT_EQ(g.CountBelow(kFar), 0) << k.name;
    EXPECT_TRUE(TriZ(k.a, k.b, k.c, g.buffer(), 8, 1, 0.0f)) << k.name << ": wholly hidden";
    EXPECT_FALSE(TriZ(k.a, k.b, k.c, g.buffer(), 8, -2, 0.0f)) << k.name << ": not mostly hidden";
    EXPECT_FALSE(TriZ(k.a, k.b, k.c, g.buffer(), 8, 33, 0.0f)) << k.name;
    EXPECT_TRUE(TriZ(k.a, k.b, k.c, g.buffer(), 8, 2, 0.0f)) << k.name;
    EXPECT_TRUE(TriZ(k.a, k.b, k.c, g.buffer(), 8, -1, 0.0f)) << k.name;
  }
}

TEST(TriZ, TwoTrianglesSharingAnEdgeCoverTheSquareOnce) {
  struct Case {
    const char* name;
    CVector a[3], b[3];
  };
  const Case cases[] = {
      {"diagonal up", {P(0, 0), P(6, 0), P(6, 6)}, {P(0, 0), P(6, 6), P(0, 6)}},
      {"diagonal down", {P(0, 0), P(6, 0), P(0, 6)}, {P(6, 0), P(6, 6), P(0, 6)}},
      {"slanted", {P(1, 0), P(7, 2), P(2, 7)}, {P(1, 0), P(2, 7), P(0, 3)}},
  };
  for (const Case& k : cases) {
    Guarded first(10, kFar), second(10, kFar), both(10, kFar);
    TriZ(k.a[0], k.a[1], k.a[2], first.buffer(), 10, 0, 0.0f);
    TriZ(k.b[0], k.b[1], k.b[2], second.buffer(), 10, 0, 0.0f);
    TriZ(k.a[0], k.a[1], k.a[2], both.buffer(), 10, 0, 0.0f);
    TriZ(k.b[0], k.b[1], k.b[2], both.buffer(), 10, 0, 0.0f);
    const int a = first.CountBelow(kFar), b = second.CountBelow(kFar);
    EXPECT_GT(a, 0) << k.name;
    EXPECT_GT(b, 0) << k.name;
    EXPECT_EQ(both.CountBelow(kFar), a + b) << k.name << ": no pixel drawn twice";
  }
  // The square split on its diagonal: exactly its 36 pixels.
  Guarded g(10, kFar);
  TriZ(P(0, 0), P(6, 0), P(6, 6), g.buffer(), 10, 0, 0.0f);
  TriZ(P(0, 0), P(6, 6), P(0, 6), g.buffer(), 10, 0, 0.0f);
  EXPECT_EQ(g.CountBelow(kFar), 36);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(g.at(x, y), 1.0f);
}

// The 10 pixels of the staircase, k of them made nearer than the triangle.
TEST(TriZ, TestModesCountThePixelsStrictlyBehind) {
  struct Case {
    int nearer;
    int mode;
    bool verdict;
  };
  const Case cases[] = {
      {10, 1, true},  {9, 1, false},  {0, 1, false},   {10, -2, true}, {9, -2, false},
      {10, 2, false}, {9, 2, true},   {0, 2, true},    {10, 33, false}, {9, 33, true},
      {0, 33, true},  {10, 7, true},  {9, 7, false},   {0, 0, true},   {0, -1, true},
  };
  for (const Case& k : cases) {
    Guarded g(8, kFar);
    int made = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4 - y; ++x)
        if (made < k.nearer) g.buffer()[y * 8 + x] = 0.5f, ++made;
    EXPECT_EQ(TriZ(P(0, 0), P(4, 0), P(0, 4), g.buffer(), 8, k.mode, 0.0f), k.verdict)
        << k.nearer << " nearer, mode " << k.mode;
  }
  // An equal depth is not behind.
  Guarded g(8, 1.0f);
  EXPECT_FALSE(TriZ(P(0, 0), P(4, 0), P(0, 4), g.buffer(), 8, 1, 0.0f));
}

TEST(TriZ, WritePassesKeepTheNearerOrTheFartherDepthAndReplaceNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Guarded g(8, 2.0f);
  g.buffer()[0] = nan;
  g.buffer()[1] = 0.5f;
  TriZ(P(0, 0), P(4, 0), P(0, 4), g.buffer(), 8, 0, 0.0f);
  EXPECT_EQ(g.at(0, 0), 1.0f);  // NaN overwritten
  EXPECT_EQ(g.at(1, 0), 0.5f);  // nearer kept
  EXPECT_EQ(g.at(2, 0), 1.0f);
  TriZ(P(0, 0, 3), P(4, 0, 3), P(0, 4, 3), g.buffer(), 8, -1, 0.0f);
  EXPECT_EQ(g.at(1, 0), 3.0f);  // farther wins
  EXPECT_EQ(g.at(5, 5), 2.0f);
  // A NaN depth overwrites in the nearer-wins pass.
  TriZ(P(0, 0, nan), P(4, 0, nan), P(0, 4, nan), g.buffer(), 8, 0, 0.0f);
  EXPECT_TRUE(g.at(0, 0) != g.at(0, 0));
}

TEST(TriZ, TestPassFindsItsOwnWrittenPixelsEqual) {
  const CVector a = P(0.3f, 0.7f, 0.11f), b = P(30.2f, 5.9f, 7.3f), c = P(9.8f, 28.6f, -3.7f);
  Guarded g(32, kFar);
  TriZ(a, b, c, g.buffer(), 32, 0, 0.0f);
  ASSERT_GT(g.CountBelow(kFar), 100);
  EXPECT_FALSE(TriZ(a, b, c, g.buffer(), 32, 1, 0.0f));
  EXPECT_FALSE(TriZ(a, b, c, g.buffer(), 32, -2, 0.0f));
  EXPECT_TRUE(TriZ(a, b, c, g.buffer(), 32, 33, 0.0f));
  // Rotating the arguments keeps the winding and the pixels.
  EXPECT_FALSE(TriZ(b, c, a, g.buffer(), 32, 1, 0.0f));
  EXPECT_FALSE(TriZ(c, a, b, g.buffer(), 32, 1, 0.0f));
}

TEST(TriZ, CullSignChoosesTheWindingThatIsSkipped) {
  const CVector a = P(0, 0), b = P(4, 0), c = P(0, 4);
  struct Case {
    float sign;
    bool reversed;
    bool drawn;
  };
  const Case cases[] = {
      {1.0f, false, false}, {1.0f, true, true},  {-1.0f, false, true}, {-1.0f, true, false},
      {0.0f, false, true},  {0.0f, true, true},  {5e-6f, false, true}, {-2.0f, true, false},
  };
  for (const Case& k : cases) {
    Guarded g(8, kFar);
    const CVector& second = k.reversed ? c : b;
    const CVector& third = k.reversed ? b : c;
    EXPECT_EQ(TriZCull(a, second, third, k.sign), k.drawn) << k.sign << " " << k.reversed;
    EXPECT_TRUE(TriZ(a, second, third, g.buffer(), 8, 0, k.sign));
    EXPECT_EQ(g.CountBelow(kFar), k.drawn ? 10 : 0) << k.sign << " " << k.reversed;
    // A culled triangle is true in every mode, also where an empty one is false.
    if (!k.drawn) {
      EXPECT_TRUE(TriZ(a, second, third, g.buffer(), 8, -2, k.sign));
    }
  }
  // A cross value past the 32-bit range keeps its sign.
  EXPECT_FALSE(TriZCull(P(0, 0), P(2e9f, 0), P(0, 2e9f), 1.0f));
  EXPECT_TRUE(TriZCull(P(0, 0), P(2e9f, 0), P(0, 2e9f), -1.0f));
}

TEST(TriZ, PixelsInsideAClippedTriangleKeepTheUnclippedDepths) {
  // The same triangle drawn into a 16 x 16 buffer and, moved by (16, 16), into
  // the middle of a 48 x 48 one.
  const CVector a = P(-8, -3, -8), b = P(24, 2, 24), c = P(7, 30, 5.5f);
  Guarded small(16, kFar), large(48, kFar);
  const CVector s{16, 16, 0};
  TriZ(a, b, c, small.buffer(), 16, 0, 0.0f);
  TriZ(a + s, b + s, c + s, large.buffer(), 48, 0, 0.0f);
  EXPECT_TRUE(small.GuardsIntact());
  int drawn = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(small.at(x, y), large.at(x + 16, y + 16)) << x << "," << y;
      drawn += small.at(x, y) < kFar ? 1 : 0;
    }
  EXPECT_GT(drawn, 100);
}

TEST(TriZ, ExtremeCoordinatesNeverReachOutsideTheBuffer) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float values[] = {nan, inf, -inf, 1e30f, -1e30f, 3e9f, -3e9f, 2147483648.0f, -0.5f, 5.5f, 16.0f, 17.0f};
  const int modes[] = {0, -1, 1, -2, 2, 33, 9};
  const float signs[] = {0.0f, 1.0f, -1.0f, nan};
  int drawn = 0;
  for (const float u : values)
    for (const float w : values)
      for (const int mode : modes)
        for (const float sign : signs) {
          Guarded g(16, kFar);
          TriZ(P(u, -2), P(20, w), P(w, u, w), g.buffer(), 16, mode, sign);
          TriZ(P(u, w), P(-1e20f, 8), P(1e20f, 9), g.buffer(), 16, mode, sign);
          ASSERT_TRUE(g.GuardsIntact()) << u << " " << w << " mode " << mode;
          drawn += g.CountBelow(kFar) > 0 ? 1 : 0;
        }
  EXPECT_GT(drawn, 0);
  // A triangle far larger than the buffer covers all of it.
  Guarded g(16, kFar);
  TriZ(P(-1e9f, -1e9f), P(1e9f, -1e9f), P(0, 1e9f), g.buffer(), 16, 0, 0.0f);
  EXPECT_EQ(g.CountBelow(kFar), 256);
  EXPECT_TRUE(g.GuardsIntact());
  // No buffer: nothing drawn, the empty verdicts.
  EXPECT_TRUE(TriZ(P(0, 0), P(4, 0), P(0, 4), nullptr, 16, 1, 0.0f));
  EXPECT_FALSE(TriZ(P(0, 0), P(4, 0), P(0, 4), g.buffer(), 0, -2, 0.0f));
}

}  // namespace depth_test
