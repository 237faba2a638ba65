// Height-map filters: both smoothings byte for byte against scipy, their
// small and constant cases, bytes from float fields at and beyond their range,
// and the halving of float fields with its last row and column.
#include "modelling/texture/bumpsmooth.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace bumpsmooth_test {

std::vector<unsigned char> HexBytes(const std::string& hex) {
  std::vector<unsigned char> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = (unsigned char)std::stoi(hex.substr(2 * i, 2), nullptr, 16);
  return out;
}

bool Smooth(bool big, std::vector<unsigned char>& px, int w, int h) {
  return big ? BumpMapBigSmooth(px.data(), w, h) : BumpMapSmooth(px.data(), w, h);
}

// Random images from 1 x 1 to 70 x 12 (one with a bright step) against
// tests/fixtures/make_bumpsmooth.py.
TEST(BumpSmooth, BothKernelsMatchTheScipyConvolution) {
  std::ifstream in(FixturePath("texture/bumpsmooth.txt"));
  ASSERT_TRUE(in.good());
  std::string head, input, output;
  int cases = 0;
  while (std::getline(in, head) && std::getline(in, input) && std::getline(in, output)) {
    char name[16] = {};
    int w = 0, h = 0;
    ASSERT_EQ(sscanf(head.c_str(), "case %15s %d %d", name, &w, &h), 3);
    std::vector<unsigned char> px = HexBytes(input);
    const std::vector<unsigned char> want = HexBytes(output);
    ASSERT_EQ(px.size(), (size_t)w * h);
    ASSERT_TRUE(Smooth(!strcmp(name, "big"), px, w, h));
    EXPECT_EQ(px, want) << head;
    ++cases;
  }
  EXPECT_EQ(cases, 22);
}

TEST(BumpSmooth, SmallAndConstantMapsAndThePairRule) {
  for (bool big : {false, true}) {
    std::vector<unsigned char> one = {77};
    ASSERT_TRUE(Smooth(big, one, 1, 1));
    EXPECT_EQ(one[0], 77) << big;
    // Renormalised weights keep a constant map, its corners included.
    for (int w : {2, 5, 9, 40}) {
      std::vector<unsigned char> flat((size_t)w * 11, 201);
      ASSERT_TRUE(Smooth(big, flat, w, 11));
      EXPECT_EQ(flat, std::vector<unsigned char>((size_t)w * 11, 201)) << big << " " << w;
    }
  }
  // (a, b) gives ((8a + 2b) / 10, (2a + 8b) / 10), across or down.
  const int pairs[][2] = {{0, 255}, {255, 0}, {9, 200}, {100, 101}};
  for (const auto& p : pairs)
    for (bool across : {true, false}) {
      std::vector<unsigned char> px = {(unsigned char)p[0], (unsigned char)p[1]};
      ASSERT_TRUE(BumpMapSmooth(px.data(), across ? 2 : 1, across ? 1 : 2));
      EXPECT_EQ(px[0], (8 * p[0] + 2 * p[1]) / 10);
      EXPECT_EQ(px[1], (2 * p[0] + 8 * p[1]) / 10);
    }
}

TEST(BumpSmooth, RefusesWithoutChange) {
  std::vector<unsigned char> px = {1, 2, 3, 4};
  EXPECT_FALSE(BumpMapSmooth(nullptr, 2, 2));
  EXPECT_FALSE(BumpMapBigSmooth(nullptr, 2, 2));
  EXPECT_FALSE(BumpMapSmooth(px.data(), 0, 4));
  EXPECT_FALSE(BumpMapBigSmooth(px.data(), 4, -1));
  EXPECT_EQ(px, (std::vector<unsigned char>{1, 2, 3, 4}));
}

TEST(CalcBump, ClampsToTheRangeAndScales) {
  struct Row {
    float lo, hi, v;
    int want;
  } rows[] = {
      {0.0f, 1.0f, -1.0f, 0},    {0.0f, 1.0f, 2.0f, 255},  {0.0f, 1.0f, 0.0f, 0},
      {0.0f, 1.0f, 1.0f, 255},   {0.0f, 1.0f, 0.5f, 127},  {10.0f, 20.0f, 15.0f, 127},
      {-3.0f, 0.3f, 0.3f, 255},  {-3.0f, 0.3f, -3.0f, 0},  {0.0f, 3.0f, 1.0f, 85},
      {5.0f, 5.0f, 9.0f, 0},     {5.0f, 1.0f, 3.0f, 0},    {0.0f, 1.0f, NAN, 0},
      {0.0f, 1.0f, INFINITY, 255}, {0.0f, 1.0f, -INFINITY, 0},
  };
  for (const Row& r : rows) {
    unsigned char* out = CalcBump(&r.v, 1, 1, r.lo, r.hi);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], r.want) << r.lo << " " << r.hi << " " << r.v;
    free(out);
  }
  // hi gives 255 and lo 0 at every width.
  for (int w = 1; w <= 17; ++w) {
    std::vector<float> v((size_t)w * 2);
    for (int x = 0; x < w; ++x) v[x] = 0.7f, v[w + x] = 13.1f;
    unsigned char* out = CalcBump(v.data(), w, 2, 0.7f, 13.1f);
    ASSERT_NE(out, nullptr);
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(out[x], 0) << w;
      EXPECT_EQ(out[w + x], 255) << w;
    }
    free(out);
  }
  const float v = 1.0f;
  EXPECT_EQ(CalcBump(nullptr, 1, 1, 0.0f, 1.0f), nullptr);
  EXPECT_EQ(CalcBump(&v, 0, 1, 0.0f, 1.0f), nullptr);
}

float* FloatField(int w, int h, float sign) {
  float* v = (float*)malloc(sizeof(float) * w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v[y * w + x] = sign * (10.0f * x + 100.0f * y + 0.3f);
  return v;
}

// in(x, y) = +-(10 x + 100 y + 0.3); answers worked out from the sampling rule.
TEST(RescaleImageFloat, SamplesBlocksAndTruncatesTowardZero) {
  struct Row {
    int w, h;
    std::vector<float> want;  // for the positive field
  } rows[] = {
      // rows 0 and 3, columns 0 and 3; column 3 repeats, row 3 doubles its pair
      {4, 4, {55, 80, 305, 330}},
      // a side of 1: position 0, its 2 x 2 block
      {3, 3, {55}},
      {5, 2, {55, 90}},
      {2, 5, {55, 405}},
  };
  for (const Row& r : rows)
    for (float sign : {1.0f, -1.0f}) {
      float* out = RescaleImageFloat(r.w, r.h, FloatField(r.w, r.h, sign));
      ASSERT_NE(out, nullptr);
      for (size_t i = 0; i < r.want.size(); ++i) EXPECT_EQ(out[i], sign * r.want[i]) << r.w << "x" << r.h << " " << i;
      free(out);
    }
  EXPECT_EQ(RescaleImageFloat(1, 4, FloatField(1, 4, 1.0f)), nullptr);  // freed, nothing to fill
  EXPECT_EQ(RescaleImageFloat(4, 1, FloatField(4, 1, 1.0f)), nullptr);
  EXPECT_EQ(RescaleImageFloat(4, 4, nullptr), nullptr);
}

}  // namespace bumpsmooth_test
