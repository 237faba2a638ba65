// Seamless-tiling blend, image equality and brightness pasted as alpha.
#include "modelling/texture/raccord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "slot_images.h"

namespace raccord_cases {

TEST(RaccordTest, MarginsFollowTheWidthAndStopAtHalfTheSide) {
  struct Row {
    int w, h, mx, my;
    const char* why;
  } rows[] = {
      {1024, 512, 205, 102, "k = 1 / 4.976"},
      {256, 256, 44, 44, "about 17 percent"},
      {5500, 10, 2750, 5, "the formula exceeds the texture"},
      {6000, 8, 3000, 4, "a zero divisor"},
      {7000, 100, 3500, 50, "a negative divisor"},
      {3, 3, 0, 0, "too small for a margin"},
      {1, 1, 0, 0, "one texel"},
  };
  for (const Row& r : rows) {
    int mx = -1, my = -1;
    RaccordMargins(r.w, r.h, &mx, &my);
    EXPECT_EQ(mx, r.mx) << r.why;
    EXPECT_EQ(my, r.my) << r.why;
  }
}

TEST(RaccordTest, BlendEqualsTheIntegerStepsByteForByte) {
  struct Row {
    int w, h, ch;
  } rows[] = {{300, 64, 4}, {37, 23, 1}, {37, 7, 4} /* a one-row vertical margin */};
  for (const Row& r : rows) {
    std::vector<unsigned char> img = slot_images::NoiseBytes(r.w, r.h, r.ch);
    const std::string name = "slotedits/raccord_" + std::to_string(r.w) + "x" + std::to_string(r.h) + "x" +
                             std::to_string(r.ch) + ".bin";
    const std::vector<unsigned char> expected = ReadFixture(name);
    ASSERT_EQ(expected.size(), img.size()) << name;
    ASSERT_TRUE(RaccordPixels(img.data(), r.w, r.h, r.ch));
    EXPECT_EQ(img, expected) << name;
  }
}

TEST(RaccordTest, RowZeroBecomesTheLastRowOutsideTheSideMargin) {
  const int w = 1024, h = 512;
  std::vector<unsigned char> img = slot_images::NoiseBytes(w, h, 4);
  const std::vector<unsigned char> before = img;
  ASSERT_TRUE(RaccordPixels(img.data(), w, h, 4));
  const size_t row = (size_t)w * 4;
  for (int j = 205; j < w; ++j)
    for (int c = 0; c < 4; ++c) ASSERT_EQ(img[(size_t)j * 4 + c], before[(h - 1) * row + (size_t)j * 4 + c]) << j;
  // Outside both margins nothing changes.
  for (size_t i = 102; i < (size_t)h; ++i)
    for (size_t k = 205 * 4; k < row; ++k) ASSERT_EQ(img[i * row + k], before[i * row + k]);
}

TEST(RaccordTest, BadImagesAreRefused) {
  unsigned char px[16] = {};
  EXPECT_FALSE(RaccordPixels(nullptr, 2, 2, 4));
  EXPECT_FALSE(RaccordPixels(px, 0, 2, 4));
  EXPECT_FALSE(RaccordPixels(px, 2, -1, 4));
  EXPECT_FALSE(RaccordPixels(px, 2, 2, 5));
}

TEST(RaccordTest, CmpTexComparesSizeAndTexels) {
  const unsigned char a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(CmpTex(a, 2, 1, b, 2, 1));
  EXPECT_FALSE(CmpTex(a, 2, 1, b, 1, 2)) << "same texel count, other size";
  EXPECT_TRUE(CmpTex(nullptr, 0, 5, nullptr, 0, 5)) << "empty images are equal";
  EXPECT_FALSE(CmpTex(a, 2, 1, nullptr, 2, 1)) << "texels without pixels";
  b[7] = 9;
  EXPECT_FALSE(CmpTex(a, 2, 1, b, 2, 1)) << "one alpha byte";
}

TEST(RaccordTest, PasteAlphaWritesTheBrightnessOnly) {
  struct Row {
    unsigned char r, g, b, alpha;
  } rows[] = {{255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 153}, {0, 0, 255, 25}};
  for (const Row& r : rows) {
    const unsigned char source[4] = {r.r, r.g, r.b, 0};
    unsigned char target[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    PasteAlphaPixels(target, 3, 1, source, 1, 1);
    for (int t = 0; t < 3; ++t) {
      EXPECT_EQ(target[4 * t + 3], r.alpha);
      EXPECT_EQ(target[4 * t], 10 + 40 * t) << "colour untouched";
    }
  }
  // Nearest sampling: target column j reads source column (3 - 1) j / 2.
  const unsigned char source[12] = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};
  unsigned char target[8] = {};
  PasteAlphaPixels(target, 2, 1, source, 3, 1);
  EXPECT_EQ(target[3], 0);
  EXPECT_EQ(target[7], 255);
}

}  // namespace raccord_cases
