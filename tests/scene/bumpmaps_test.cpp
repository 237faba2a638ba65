// Bump maps: the slope-profile normal map against numpy's float32 evaluation of
// its formula, the line profile's control points, and the renderer textures
// derived from a bump slot.
#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "scene/bumpmap.h"
#include "scene_fixture.h"

TEST(NormalMap, MatchesTheFormulaEvaluatedByNumpy) {
  std::vector<unsigned char> text = ReadFixture("scene/normalmap.txt");
  ASSERT_FALSE(text.empty());
  std::istringstream in(std::string(text.begin(), text.end()));
  int w = 0, h = 0;
  in >> w >> h;
  std::vector<char> heights(static_cast<size_t>(w) * h);
  for (char& c : heights) {
    int v;
    in >> v;
    c = static_cast<char>(v);
  }
  std::vector<int> want(heights.size() * 4);
  for (int& v : want) in >> v;
  ASSERT_TRUE(in);
  unsigned char* got = reinterpret_cast<unsigned char*>(getnormalmapfromheightfield(heights.data(), w, h));
  ASSERT_NE(got, nullptr);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "texel " << i / 4 << " channel " << i % 4;
  free(got);
}

TEST(NormalMap, FlatFieldPointsStraightOutAndAlphaIsTheHeightLess32) {
  struct Row {
    unsigned char height, alpha;
  } rows[] = {{0, 0}, {31, 0}, {32, 0}, {200, 168}, {255, 223}};
  for (const Row& r : rows) {
    std::vector<char> field(9 * 5, static_cast<char>(r.height));
    unsigned char* m = reinterpret_cast<unsigned char*>(getnormalmapfromheightfield(field.data(), 9, 5));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[4 * 22], 128);
    EXPECT_EQ(m[4 * 22 + 1], 128);
    EXPECT_GE(m[4 * 22 + 2], 254);
    EXPECT_EQ(m[4 * 22 + 3], r.alpha) << int(r.height);
    free(m);
  }
  char one = 5;
  EXPECT_EQ(getnormalmapfromheightfield(&one, 0, 4), nullptr);
  EXPECT_EQ(getnormalmapfromheightfield(nullptr, 4, 4), nullptr);
}

TEST(LineProfile, ControlPointsOfSmallAndLargeSteps) {
  struct Row {
    std::vector<unsigned char> line;
    std::vector<float> slopes;
  } rows[] = {
      // A step of 1 adds no point before it: the first pair is (0,5)-(3,6), all zeros.
      {{5, 5, 5, 6, 6, 6}, {0, 0, 0, -1 * 25.0f / 255 / 3, -1 * 25.0f / 255 / 3, -1 * 25.0f / 255 / 3}},
      // A step of 2 after a run of two adds (1,5): zeros, then the step over one texel.
      {{5, 5, 7, 7}, {0, 2 * 25.0f / 255, 0, -2 * 25.0f / 255}},
      {{9}, {0}},
  };
  for (const Row& r : rows) {
    int n = static_cast<int>(r.line.size());
    std::vector<LineControlPoint> points(2 * n + 4);
    std::vector<float> out(n, -99);
    EXPECT_EQ(linesmooth(points.data(), r.line.data(), n, out.data()), n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(out[i], r.slopes[i], 1e-6f) << "value " << i;
  }
}

using BumpTextures = RenderedSceneTest;

TEST_F(BumpTextures, NormalMapOnTheRendererAndDisplacementFollowsItsSwitch) {
  char heights[16 * 16];
  for (int i = 0; i < 256; ++i) heights[i] = static_cast<char>(i);
  q->Displacement = 1;
  q->CreateBumpMap(7, heights, 16, 16);
  EXPECT_EQ(api->IsActiveTexture(7 + 448), 1);
  EXPECT_EQ(api->IsActiveTexture(7 + 2496), 1);
  EXPECT_EQ(api->IsActiveTexture(7 + 1120), 1);
  q->Displacement = 0;
  q->CreateBumpMap(7, heights, 16, 16);
  EXPECT_EQ(api->IsActiveTexture(7 + 448), 1);
  EXPECT_EQ(api->IsActiveTexture(7 + 2496), 0);
  EXPECT_EQ(api->IsActiveTexture(7 + 1120), 0);
  q->BumpMapsOn = 0;
  q->FreeBumpMap(7);
  q->CreateBumpMap(7, heights, 16, 16);
  EXPECT_EQ(api->IsActiveTexture(7 + 448), 0);
}

TEST_F(BumpTextures, APreparedNormalMapIsTakenOver) {
  unsigned char* prepared = static_cast<unsigned char*>(malloc(4 * 4 * 4));
  memset(prepared, 77, 64);
  q->BumpMaps[3].NormalMap = prepared;
  q->CreateBumpMap(3, nullptr, 4, 4);
  EXPECT_EQ(q->BumpMaps[3].NormalMap, nullptr);
  EXPECT_EQ(api->IsActiveTexture(3 + 448), 1);
}

TEST_F(BumpTextures, VoidBumpMapOnlyForASlotWithout) {
  q->BumpMapVoid(5);
  ASSERT_EQ(q->BumpMaps[5].Present, 1);
  EXPECT_EQ(q->BumpMaps[5].Width, 16);
  EXPECT_EQ(api->IsActiveTexture(5 + 448), 1);
  unsigned char* pixels = q->BumpMaps[5].Pixels;
  q->BumpMapVoid(5);
  EXPECT_EQ(q->BumpMaps[5].Pixels, pixels);
}

TEST_F(BumpTextures, LitTextureOnlyWithVegetationSamplingItsOwnTexel) {
  unsigned char colour[4 * 4 * 4];
  for (int i = 0; i < 64; ++i) colour[i] = 200;
  q->InitTexture(2, reinterpret_cast<char*>(colour), 4, 4);
  char heights[16] = {};
  q->LitTextures = 1;
  q->CreateBumpMap(2, heights, 4, 4);
  EXPECT_EQ(api->IsActiveTexture(2 + 2944), 0);  // no vegetation
  q->GenerateFakeBumpTexture(2, heights, 4, 4);
  EXPECT_EQ(api->IsActiveTexture(2 + 2944), 0);
  q->nbVegetals = 1;
  q->CreateBumpMap(2, heights, 4, 4);
  EXPECT_EQ(api->IsActiveTexture(2 + 2944), 1);
  api->FreeTexture(2 + 2944);
  q->GenerateFakeBumpTexture(2, heights, 4, 4);
  EXPECT_EQ(api->IsActiveTexture(2 + 2944), 1);
  q->nbVegetals = 0;
}
