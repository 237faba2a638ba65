// Height maps from a texture's luminance.
#include "modelling/texture/bump.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace bump_test {

struct Case {
  const char* name;
  unsigned char r, g, b;
  int normal, low, veryLow;
};

const Case kCases[] = {
    {"white", 255, 255, 255, 255, 127, 89},
    {"black", 0, 0, 0, 0, 64, 64},
    {"red", 255, 0, 0, 76, 83, 71},
    {"green weighs six", 0, 255, 0, 153, 102, 79},
    {"blue weighs one", 0, 0, 255, 25, 70, 66},
};

TEST(LuminanceHeightMap, EachReliefScalesTheWeightedSum) {
  for (const Case& c : kCases) {
    const unsigned char pixel[8] = {c.r, c.g, c.b, 0, c.r, c.g, c.b, 255};
    const int expected[3] = {c.normal, c.low, c.veryLow};
    for (int relief = 0; relief < 3; ++relief) {
      unsigned char* h = LuminanceHeightMap(pixel, 2, 1, relief);
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h[0], expected[relief]) << c.name << " relief " << relief;
      EXPECT_EQ(h[1], expected[relief]) << c.name << " relief " << relief << ", alpha ignored";
      EXPECT_EQ(LuminanceHeight(c.r, c.g, c.b, relief), expected[relief]) << c.name;
      free(h);
    }
  }
}

TEST(LuminanceHeightMap, KeepsPixelOrderAndRefusesBadInput) {
  const unsigned char pixels[4 * 4] = {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0};
  unsigned char* h = LuminanceHeightMap(pixels, 2, 2, BUMP_RELIEF_NORMAL);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h[0], 255);
  EXPECT_EQ(h[1], 0);
  EXPECT_EQ(h[2], 76);
  EXPECT_EQ(h[3], 25);
  free(h);
  EXPECT_EQ(LuminanceHeightMap(nullptr, 2, 2, 0), nullptr);
  EXPECT_EQ(LuminanceHeightMap(pixels, 0, 2, 0), nullptr);
  EXPECT_EQ(LuminanceHeightMap(pixels, 2, -1, 0), nullptr);
  EXPECT_EQ(LuminanceHeightMap(pixels, 2, 2, 3), nullptr);
}

}  // namespace bump_test
