// Completion of dark texels from the painted texels near them.
#include "modelling/texture/darkfill.h"

#include <gtest/gtest.h>

#include <vector>

#include "darkfill_literal.h"
#include "fixture.h"
#include "slot_images.h"
#include "test_rng.h"

namespace darkfill_cases {

struct Image {
  int w, h;
  std::vector<unsigned char> px;
  Image(int width, int height, unsigned char alpha = 0) : w(width), h(height), px((size_t)width * height * 4, 0) {
    for (size_t t = 0; t < px.size(); t += 4) px[t + 3] = alpha;
  }
  unsigned char* at(int x, int y) { return &px[((size_t)y * w + x) * 4]; }
  void set(int x, int y, int r, int g, int b) {
    unsigned char* p = at(x, y);
    p[0] = (unsigned char)r, p[1] = (unsigned char)g, p[2] = (unsigned char)b;
  }
  bool is(int x, int y, int r, int g, int b) {
    unsigned char* p = at(x, y);
    return p[0] == r && p[1] == g && p[2] == b;
  }
};

TEST(DarkFillTest, EqualsTheSweepStepsByteForByte) {
  std::vector<unsigned char> img = slot_images::DarkImage(48, 40);
  const std::vector<unsigned char> expected = ReadFixture("slotedits/complete_48x40.bin");
  ASSERT_EQ(expected.size(), img.size());
  ASSERT_TRUE(CompleteShadingPixels(img.data(), 48, 40));
  EXPECT_EQ(img, expected);
}

TEST(DarkFillTest, SlidingWindowsEqualThePlainWindowLoop) {
  // Seeded islands of paint of several densities and sizes, gaps from one
  // texel to wider than the window, images down to one row or column.
  const int sizes[][2] = {{61, 47}, {1, 30}, {30, 1}, {2, 2}, {100, 17}};
  Rng rng{71};
  for (const auto& size : sizes) {
    for (int density : {1, 8, 40, 90}) {
      const int w = size[0], h = size[1];
      std::vector<unsigned char> img((size_t)w * h * 4);
      for (size_t t = 0; t < img.size(); t += 4) {
        const bool paint = (int)(rng.Next() % 100) < density;
        for (int c = 0; c < 3; ++c) img[t + c] = (unsigned char)(paint ? rng.Next() % 256 : rng.Next() % 4);
        img[t + 3] = (unsigned char)rng.Next();
      }
      std::vector<unsigned char> expected = img;
      LiteralCompleteShading(expected.data(), w, h);
      ASSERT_TRUE(CompleteShadingPixels(img.data(), w, h));
      ASSERT_EQ(img, expected) << w << "x" << h << ", " << density << "% painted";
    }
  }
}

TEST(DarkFillTest, ImagesWithoutPaintOrWithoutDarkStay) {
  Image black(20, 12, 77);
  const std::vector<unsigned char> blackBefore = black.px;
  ASSERT_TRUE(CompleteShadingPixels(black.px.data(), black.w, black.h));
  EXPECT_EQ(black.px, blackBefore) << "no window holds a painted texel";

  std::vector<unsigned char> noise = slot_images::NoiseBytes(9, 7, 4);
  for (size_t t = 0; t < noise.size(); t += 4) noise[t] |= 16;  // every sum above 9
  const std::vector<unsigned char> noiseBefore = noise;
  ASSERT_TRUE(CompleteShadingPixels(noise.data(), 9, 7));
  EXPECT_EQ(noise, noiseBefore);
}

TEST(DarkFillTest, ALoneTexelSpreadsAlongTheSweeps) {
  Image img(32, 32, 7);
  img.set(16, 16, 200, 100, 0);
  float last = 0;
  static float seen[4];
  static int calls;
  calls = 0;
  ASSERT_TRUE(CompleteShadingPixels(img.px.data(), 32, 32, [](float v) { seen[calls++ & 3] = v; }));
  last = seen[3];
  EXPECT_EQ(calls, 4);
  EXPECT_FLOAT_EQ(last, 0.95f);
  for (int p : {9, 16, 24}) {
    EXPECT_TRUE(img.is(9, p, 200, 100, 0)) << p;
    EXPECT_TRUE(img.is(p, 24, 200, 100, 0)) << p;
  }
  EXPECT_TRUE(img.is(31, 31, 200, 100, 0)) << "beyond the first windows";
  EXPECT_TRUE(img.is(0, 0, 0, 0, 0)) << "reached before any colour, never by the reversed sweeps";
  for (size_t t = 3; t < img.px.size(); t += 4) ASSERT_EQ(img.px[t], 7) << "alpha kept";
}

TEST(DarkFillTest, NineIsFilledTenIsNeitherElevenIsUsed) {
  // Row 1 is visited by all four sweeps; row 0 holds sums of 10 only.
  Image img(4, 2);
  for (int x = 0; x < 4; ++x) img.set(x, 0, 4, 3, 3);
  img.set(0, 1, 11, 0, 0);
  img.set(1, 1, 4, 3, 3);
  img.set(2, 1, 3, 3, 3);
  ASSERT_TRUE(CompleteShadingPixels(img.px.data(), 4, 2));
  for (int x = 0; x < 4; ++x) EXPECT_TRUE(img.is(x, 0, 4, 3, 3)) << "sum 10 neither filled nor used";
  EXPECT_TRUE(img.is(1, 1, 4, 3, 3));
  EXPECT_TRUE(img.is(2, 1, 11, 0, 0)) << "sum 9 filled from the sum 11 alone";
  EXPECT_TRUE(img.is(3, 1, 11, 0, 0));
}

TEST(DarkFillTest, HelpersAndBadImages) {
  EXPECT_EQ(compose(-5, -1, -2, -3), 0);
  EXPECT_EQ(compose(1, 9, 3, 4), 9);
  Image img(3, 3);
  img.set(2, 2, 30, 0, 0);
  img.set(0, 0, 10, 10, 0);
  int r, g, b;
  MakeBlur(img.px.data(), 3, 3, 0, 0, &r, &g, &b);
  EXPECT_EQ(r, 20);
  EXPECT_EQ(g, 5);
  EXPECT_EQ(b, 0);
  unsigned char px[4] = {};
  EXPECT_FALSE(CompleteShadingPixels(nullptr, 1, 1));
  EXPECT_FALSE(CompleteShadingPixels(px, 0, 1));
}

}  // namespace darkfill_cases
