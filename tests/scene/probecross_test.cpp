// The six-face probe cross: one face placed into a cell with its mirrors, the
// refusals without a cross of the current size or outside it, the half turn
// of a finished map and the polar map of the cross.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "scene/probes.h"

namespace {

// A face of side s whose pixel (k, i) is (k, i, 100 + k + s i, 7).
unsigned char* Face(int s) {
  unsigned char* p = static_cast<unsigned char*>(malloc((size_t)s * s * 4));
  for (int i = 0; i < s; ++i)
    for (int k = 0; k < s; ++k) {
      unsigned char* q = p + 4 * (i * s + k);
      q[0] = (unsigned char)k, q[1] = (unsigned char)i, q[2] = (unsigned char)(100 + k + s * i), q[3] = 7;
    }
  return p;
}

class ProbeCross : public ::testing::Test {
 protected:
  static constexpr int kSide = 3;
  void SetUp() override { Allocate(kSide); }
  void TearDown() override {
    free(probic.data);
    probic = IMAGE_DATAS{};
    size_probic = 0;
  }
  // As the probe-to-texture operation allocates it: zeroed, alpha flag 0.
  void Allocate(int s) {
    free(probic.data);
    probic = IMAGE_DATAS{};
    probic.width = 3 * s;
    probic.height = 4 * s;
    probic.data = static_cast<unsigned char*>(calloc((size_t)probic.width * probic.height, 4));
    size_probic = s;
  }
  const unsigned char* At(int x, int y) const { return probic.data + 4 * ((size_t)y * probic.width + x); }
  std::vector<unsigned char> Cross() const {
    return std::vector<unsigned char>(probic.data, probic.data + (size_t)probic.width * probic.height * 4);
  }
};

TEST_F(ProbeCross, PlacesAFaceWithItsMirrors) {
  const struct {
    int x, y, mirrorX, mirrorY;
  } rows[] = {
      {0, 1, 0, 0}, {1, 3, 1, 1}, {2, 0, 1, 0}, {1, 2, 0, 1}, {2, 3, 0, 0},
  };
  const int s = kSide;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + ", " + std::to_string(row.y) + " mirrors " + std::to_string(row.mirrorX) +
                 std::to_string(row.mirrorY));
    memset(probic.data, 0, (size_t)probic.width * probic.height * 4);
    ASSERT_TRUE(setDataToProbe(Face(s), row.x, row.y, row.mirrorX, row.mirrorY));
    for (int y = 0; y < probic.height; ++y)
      for (int x = 0; x < probic.width; ++x) {
        const unsigned char* p = At(x, y);
        const bool inCell = x / s == row.x && y / s == row.y;
        if (!inCell) {
          ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << ", " << y;
          continue;
        }
        const int dx = x % s, dy = y % s;
        const int k = row.mirrorX ? s - 1 - dx : dx, i = row.mirrorY ? s - 1 - dy : dy;
        EXPECT_EQ(p[0], k) << x << ", " << y;
        EXPECT_EQ(p[1], i) << x << ", " << y;
        EXPECT_EQ(p[2], 100 + k + s * i) << x << ", " << y;
        EXPECT_EQ(p[3], 255) << x << ", " << y;
      }
  }
}

// Both mirrors into (1, 3): source (0, 0) at (2s - 1, 4s - 1); none into (0, 1): at (0, s).
TEST_F(ProbeCross, KnownCorners) {
  for (int s : {1, 4, 16}) {
    SCOPED_TRACE(s);
    Allocate(s);
    ASSERT_TRUE(setDataToProbe(Face(s), 1, 3, 1, 1));
    ASSERT_TRUE(setDataToProbe(Face(s), 0, 1, 0, 0));
    for (const unsigned char* p : {At(2 * s - 1, 4 * s - 1), At(0, s)}) {
      EXPECT_EQ(p[0], 0);
      EXPECT_EQ(p[1], 0);
      EXPECT_EQ(p[2], 100);
      EXPECT_EQ(p[3], 255);
    }
  }
}

// Refused, the cross untouched and the face still freed (the leak checker would
// see it otherwise): no cross, a cross of another face size, a cell outside 3 x 4.
TEST_F(ProbeCross, Refusals) {
  const std::vector<unsigned char> before = Cross();
  const struct {
    const char* name;
    int x, y;
  } cells[] = {{"x -1", -1, 0}, {"x 3", 3, 0}, {"y -1", 0, -1}, {"y 4", 0, 4}, {"far", 1 << 20, 1 << 20}};
  for (const auto& c : cells) {
    EXPECT_FALSE(setDataToProbe(Face(kSide), c.x, c.y, 0, 0)) << c.name;
    EXPECT_EQ(Cross(), before) << c.name;
  }
  EXPECT_FALSE(setDataToProbe(nullptr, 0, 0, 0, 0));

  // The face size changed after the cross was made (a larger face would run past it).
  size_probic = kSide + 1;
  EXPECT_FALSE(setDataToProbe(Face(kSide + 1), 2, 3, 1, 1));
  size_probic = kSide - 1;
  EXPECT_FALSE(setDataToProbe(Face(kSide - 1), 0, 0, 0, 0));
  size_probic = kSide;
  EXPECT_EQ(Cross(), before);
  // Taller than it is wide by another ratio.
  probic.height = 3 * kSide;
  EXPECT_FALSE(setDataToProbe(Face(kSide), 0, 0, 0, 0));
  probic.height = 4 * kSide;
  EXPECT_EQ(Cross(), before);

  // Freed, or never made.
  free(probic.data);
  probic.data = nullptr;
  EXPECT_FALSE(setDataToProbe(Face(kSide), 0, 0, 0, 0));
  size_probic = 0;
  probic.width = probic.height = 0;
  unsigned char* empty = static_cast<unsigned char*>(malloc(4));
  EXPECT_FALSE(setDataToProbe(empty, 0, 0, 0, 0));
}

TEST(ProbeFlip, TwoByTwo) {
  unsigned char* p = static_cast<unsigned char*>(malloc(16));
  const unsigned char in[16] = {1, 2, 3, 0, 4, 5, 6, 10, 7, 8, 9, 20, 11, 12, 13, 30};
  memcpy(p, in, 16);
  unsigned char* out = flippy(p, 2);
  ASSERT_TRUE(out);
  // (0, 0) -> (1, 1), (1, 0) -> (0, 1), (0, 1) -> (1, 0), (1, 1) -> (0, 0); alpha 255.
  const unsigned char expected[16] = {11, 12, 13, 255, 7, 8, 9, 255, 4, 5, 6, 255, 1, 2, 3, 255};
  EXPECT_EQ(memcmp(out, expected, 16), 0);
  free(out);
}

TEST(ProbeFlip, EveryPixelOfASquare) {
  for (int n : {1, 3, 8}) {
    SCOPED_TRACE(n);
    unsigned char* out = flippy(Face(n), n);
    ASSERT_TRUE(out);
    for (int r = 0; r < n; ++r)
      for (int i = 0; i < n; ++i) {
        const unsigned char* d = out + 4 * ((n - 1 - r) * n + (n - 1 - i));
        EXPECT_EQ(d[0], i);
        EXPECT_EQ(d[1], r);
        EXPECT_EQ(d[2], 100 + i + n * r);
        EXPECT_EQ(d[3], 255);
      }
    free(out);
  }
}

// No image for no pixels or no side; the input is freed all the same.
TEST(ProbeFlip, NothingToTurn) {
  EXPECT_EQ(flippy(nullptr, 4), nullptr);
  EXPECT_EQ(flippy(static_cast<unsigned char*>(malloc(4)), 0), nullptr);
  EXPECT_EQ(flippy(static_cast<unsigned char*>(malloc(4)), -2), nullptr);
  // A side whose square no int-sized image holds.
  EXPECT_EQ(flippy(static_cast<unsigned char*>(malloc(4)), 1 << 20), nullptr);
}

// The polar map's cells and pixels from a cross whose pixel (x, y) holds
// (x, y, 0): face side 8, rows at latitude pi/2 - i pi / n, columns at
// longitude k 2 pi / (n - 1).
TEST_F(ProbeCross, PolarMapSamplesTheCellOfTheLargestAxis) {
  const int P = 8;
  free(probic.data);
  probic = IMAGE_DATAS{};
  EXPECT_EQ(CalculateEnvMapFromProbe(4), nullptr) << "no cross";
  Allocate(P);
  for (int y = 0; y < 4 * P; ++y)
    for (int x = 0; x < 3 * P; ++x) {
      unsigned char* px = probic.data + ((size_t)y * 3 * P + x) * 4;
      px[0] = (unsigned char)x, px[1] = (unsigned char)y, px[2] = 0, px[3] = 0;
    }
  EXPECT_EQ(CalculateEnvMapFromProbe(0), nullptr);
  const struct {
    int n, i, k;
    int cellX, cellY;
    int x, y;  // the exact pixel, or -1 for the cell alone
  } rows[] = {
      {4, 2, 0, 1, 1, 12, 12},   // (1, 0, 0): the centre of cell (1, 1)
      {4, 2, 1, 1, 0, 12, 1},    // (-0.5, 0, 0.866): v = 0.5 - 0.2887
      {4, 2, 2, 1, 2, 12, 22},   // (-0.5, 0, -0.866): v = 0.5 + 0.2887
      {4, 0, 1, 0, 1, -1, -1},   // the north pole
      {1, 0, 0, 0, 1, -1, -1},   // one column: longitude 0, not 0 / 0
      {4, 3, 1, 2, 1, -1, -1},   // 45 degrees south, y largest
      {6, 3, 2, 1, 3, -1, -1},   // (-0.809, 0, 0.588): -x
  };
  for (const auto& r : rows) {
    unsigned char* map = CalculateEnvMapFromProbe(r.n);
    ASSERT_TRUE(map);
    const unsigned char* px = map + ((size_t)r.i * r.n + r.k) * 4;
    EXPECT_EQ(px[0] / P, r.cellX) << r.n << " " << r.i << " " << r.k;
    EXPECT_EQ(px[1] / P, r.cellY) << r.n << " " << r.i << " " << r.k;
    if (r.x >= 0) {
      EXPECT_EQ(px[0], r.x);
      EXPECT_EQ(px[1], r.y);
    }
    int opaque = 0;
    for (int j = 0; j < r.n * r.n; ++j) opaque += map[4 * j + 3] == 255;
    EXPECT_EQ(opaque, r.n * r.n);
    free(map);
  }
}

}  // namespace
