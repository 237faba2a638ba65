// Texture colours tuned by a light colour with a floor.
#include "modelling/texture/tuning.h"

#include <gtest/gtest.h>
#include <math.h>

#include "mesh/object/object3d.h"  // CRGBA

namespace tuning_test {

CRGBA Colour(float r, float g, float b) {
  CRGBA c;
  c.Init(r, g, b, 1.0f);
  return c;
}

TEST(FinetunePixels, MultipliesByTheDayLightAndKeepsAlpha) {
  unsigned char p[8] = {200, 100, 51, 77, 0, 255, 1, 3};
  FinetunePixels(p, 2, 1, Colour(0.1f, 0.1f, 0.1f), Colour(0.5f, 0.5f, 0.5f));
  const unsigned char once[8] = {100, 50, 25, 77, 0, 127, 0, 3};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(p[k], once[k]) << k;
  // The reset day light (1, 1, 0.9) only darkens blue.
  FinetunePixels(p, 2, 1, Colour(0.1f, 0.1f, 0.1f), Colour(1.0f, 1.0f, 0.9f));
  const unsigned char twice[8] = {100, 50, 22, 77, 0, 127, 0, 3};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(p[k], twice[k]) << k;
}

struct ChannelCase {
  const char* name;
  int c;
  float floor, factor;
  int out;
};

const ChannelCase kChannels[] = {
    {"truncated toward zero", 51, 0.1f, 0.5f, 25},
    {"floor above the product", 1, 3.7f, 0.5f, 3},
    {"floor equal to the product's whole part", 4, 2.9f, 0.5f, 2},
    {"above 255 saturates", 200, 0.0f, 2.0f, 255},
    {"negative factor takes the floor", 100, 0.5f, -1.0f, 0},
    {"negative floor and factor", 100, -5.0f, -1.0f, 0},
    {"NaN factor", 100, 0.0f, NAN, 0},
};

TEST(FinetuneChannel, FloorFactorAndRange) {
  for (const ChannelCase& c : kChannels) EXPECT_EQ(FinetuneChannel(c.c, c.floor, c.factor), c.out) << c.name;
}

TEST(FinetunePixels, NothingForBadInput) {
  unsigned char p[4] = {10, 20, 30, 40};
  FinetunePixels(nullptr, 1, 1, Colour(0, 0, 0), Colour(0, 0, 0));
  FinetunePixels(p, 0, 1, Colour(0, 0, 0), Colour(0, 0, 0));
  FinetunePixels(p, 1, -1, Colour(0, 0, 0), Colour(0, 0, 0));
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[2], 30);
}

}  // namespace tuning_test
