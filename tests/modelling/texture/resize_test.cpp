// The box shrink and the 2 x 2 tilings.
#include "modelling/texture/resize.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "image/imagedata.h"
#include "slot_images.h"

namespace resize_cases {

// An owned copy of bytes as an image record.
IMAGE_DATAS ImageOf(const std::vector<unsigned char>& bytes, int w, int h, int grey) {
  IMAGE_DATAS im = {(unsigned char*)malloc(bytes.size()), w, h, 0, grey ? 0 : 1, grey};
  memcpy(im.data, bytes.data(), bytes.size());
  return im;
}

TEST(ResizeTest, ShrinkEqualsTheIntegerStepsByteForByte) {
  struct Row {
    int w, h, ch, nw, nh;
  } rows[] = {{37, 29, 4, 10, 7}, {37, 29, 4, 1, 5} /* a side of 1 reads column 0 */, {33, 17, 1, 8, 3}};
  for (const Row& r : rows) {
    const std::string name = "slotedits/shrink_" + std::to_string(r.w) + "x" + std::to_string(r.h) + "x" +
                             std::to_string(r.ch) + "_" + std::to_string(r.nw) + "x" + std::to_string(r.nh) + ".bin";
    const std::vector<unsigned char> expected = ReadFixture(name);
    IMAGE_DATAS im = ImageOf(slot_images::NoiseBytes(r.w, r.h, r.ch), r.w, r.h, r.ch == 1);
    if (r.ch == 4) {
      ASSERT_EQ(RescaleImage(r.nw, r.nh, &im), 1);
    } else {
      RescaleImageGrayscale(r.nw, r.nh, &im);
    }
    ASSERT_EQ(im.width, r.nw);
    ASSERT_EQ(im.height, r.nh);
    EXPECT_EQ(std::vector<unsigned char>(im.data, im.data + expected.size()), expected) << name;
    free(im.data);
  }
}

TEST(ResizeTest, FourByFourToTwoByTwoSamplesTheOuterRowsAndColumns) {
  std::vector<unsigned char> px(16);
  for (int i = 0; i < 16; ++i) px[(size_t)i] = (unsigned char)(8 * i);  // grey (x, y) = 8 (4 y + x)
  IMAGE_DATAS im = ImageOf(px, 4, 4, 1);
  RescaleImageGrayscale(2, 2, &im);
  ASSERT_EQ(im.width, 2);
  EXPECT_EQ(im.data[0], (0 + 8 + 32 + 40) >> 2) << "mean of (0,0), (1,0), (0,1), (1,1)";
  EXPECT_EQ(im.data[3], 120) << "pixel (3,3) itself";
  EXPECT_EQ(im.data[1], (24 + 56) / 2) << "last column: the mean of two pixels";
  free(im.data);
}

TEST(ResizeTest, TargetsOnlyShrink) {
  struct Row {
    int w, h, tw, th, changed, nw, nh;
  } rows[] = {
      {2048, 512, 1024, 1024, 1, 1024, 512},
      {512, 1024, 512, 512, 1, 512, 512},
      {16, 8, 16, 8, 0, 16, 8},
      {16, 8, 8192, 8192, 0, 16, 8},
      {16, 8, 0, 4, 0, 16, 8},  // a target below 1 is refused
  };
  for (const Row& r : rows) {
    IMAGE_DATAS im = {};
    ASSERT_TRUE(ImageAllocate(&im, r.w, r.h, 4));
    unsigned char* before = im.data;
    EXPECT_EQ(RescaleImage(r.tw, r.th, &im), r.changed) << r.w << "x" << r.h;
    EXPECT_EQ(im.width, r.nw);
    EXPECT_EQ(im.height, r.nh);
    if (!r.changed) {
      EXPECT_EQ(im.data, before);
    }
    free(im.data);
  }
  IMAGE_DATAS none = {nullptr, 4, 4, 0, 1, 0};
  EXPECT_EQ(RescaleImage(2, 2, &none), 0);
  EXPECT_EQ(RescaleImage(2, 2, nullptr), 0);
}

TEST(ResizeTest, HalvingNeverGoesBelowOne) {
  EXPECT_EQ(HalfSide(300), 150);
  EXPECT_EQ(HalfSide(201), 100);
  EXPECT_EQ(HalfSide(1), 1);
}

TEST(ResizeTest, RepeatsTileAndMirror) {
  const unsigned char ab[2] = {'A', 'B'};
  unsigned char* plain = RepeatPixels2X(ab, 2, 1, 1, false);
  unsigned char* flip = RepeatPixels2X(ab, 2, 1, 1, true);
  ASSERT_TRUE(plain && flip);
  EXPECT_EQ(std::string((char*)plain, 8), "ABABABAB");
  EXPECT_EQ(std::string((char*)flip, 8), "ABBAABBA");
  free(plain);
  free(flip);
  // A column [A; B] mirrors downwards, four bytes a texel.
  const unsigned char column[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char* m = RepeatPixels2X(column, 1, 2, 4, true);
  ASSERT_TRUE(m);
  const unsigned char expected[32] = {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8,
                                      5, 6, 7, 8, 5, 6, 7, 8, 1, 2, 3, 4, 1, 2, 3, 4};
  EXPECT_EQ(memcmp(m, expected, 32), 0);
  free(m);
  EXPECT_EQ(RepeatPixels2X(nullptr, 2, 1, 1, false), nullptr);
  EXPECT_EQ(RepeatPixels2X(ab, 0, 1, 1, false), nullptr);
}

}  // namespace resize_cases
