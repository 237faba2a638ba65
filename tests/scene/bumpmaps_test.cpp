// Bump maps: the slope-profile normal map against numpy's float32 evaluation of
// its formula, the line profile's control points, the renderer textures derived
// from a bump slot, and heights made from a texture's colours.
#include <limits.h>
#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "render/texture.h"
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

// Heights from a texture's colours: the integer part of 0.3 R + 0.6 G + 0.1 B,
// worked exactly (python's fractions); in double precision the rows marked
// below come out one less.
TEST_F(BumpTextures, HeightsFromATexturesColours) {
  const struct {
    unsigned char r, g, b, height;
  } rows[] = {
      {0, 0, 0, 0},       {255, 255, 255, 255}, {255, 0, 0, 76},      {0, 255, 0, 153},
      {0, 0, 255, 25},    {1, 2, 3, 1},         {9, 0, 1, 2},         {10, 20, 30, 18},
      {230, 179, 156, 192} /* double: 191 */,   {194, 40, 28, 85} /* double: 84 */,
      {128, 113, 68, 113} /* double: 112 */,    {100, 100, 100, 100},
  };
  const int n = static_cast<int>(sizeof rows / sizeof rows[0]);  // a 4 x 3 texture
  std::vector<unsigned char> colour(static_cast<size_t>(n) * 4, 255);
  for (int i = 0; i < n; ++i) {
    colour[4 * i] = rows[i].r;
    colour[4 * i + 1] = rows[i].g;
    colour[4 * i + 2] = rows[i].b;
  }
  q->InitTexture(6, reinterpret_cast<char*>(colour.data()), 4, 3);
  ASSERT_EQ(q->Textures[6].Width * q->Textures[6].Height, n);
  unsigned char* heights = reinterpret_cast<unsigned char*>(q->CalculateBumpMap(6));
  ASSERT_NE(heights, nullptr);
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(heights[i], rows[i].height) << int(rows[i].r) << " " << int(rows[i].g) << " " << int(rows[i].b);
  free(heights);
  EXPECT_EQ(q->CalculateBumpMap(7), nullptr);  // no texture there
  EXPECT_EQ(q->CalculateBumpMap(-1), nullptr);
  EXPECT_EQ(q->CalculateBumpMap(448), nullptr);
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

// The four-triangle normals, the flat-run blur and the unshaded lit texture of
// one small field, against numpy's float32 evaluation of their formulas.
struct FourTriangleFixture {
  int w = 0, h = 0, cw = 0, ch = 0;
  std::vector<char> heights;
  std::vector<int> normals, colour, lit;
  std::vector<float> blur;
  bool Read() {
    std::vector<unsigned char> text = ReadFixture("scene/fourtriangle.txt");
    std::istringstream in(std::string(text.begin(), text.end()));
    in >> w >> h;
    if (!in || w < 1 || h < 1) return false;
    heights.resize(static_cast<size_t>(w) * h);
    for (char& c : heights) {
      int v = 0;
      in >> v;
      c = static_cast<char>(v);
    }
    normals.resize(heights.size() * 4);
    for (int& v : normals) in >> v;
    blur.resize(heights.size());
    for (float& v : blur) in >> v;
    in >> cw >> ch;
    if (!in || cw < 1 || ch < 1) return false;
    colour.resize(static_cast<size_t>(cw) * ch * 4);
    for (int& v : colour) in >> v;
    lit.resize(colour.size());
    for (int& v : lit) in >> v;
    return static_cast<bool>(in);
  }
};

TEST_F(BumpTextures, FastRewriteOfARectangleGivesTheFourTriangleNormals) {
  FourTriangleFixture f;
  ASSERT_TRUE(f.Read());
  struct Rect {
    int x, y, w, h;
  } rects[] = {{0, 0, f.w, f.h}, {2, 1, 3, 2}, {f.w - 1, f.h - 1, 1, 1}};
  for (const Rect& r : rects) {
    q->BumpMaps[4].Width = f.w;
    q->BumpMaps[4].Height = f.h;
    std::vector<char> zero(f.heights.size(), 0);
    q->CreateBumpMap(4, zero.data(), f.w, f.h);
    q->FastBumpMap(4, f.heights.data(), r.x, r.y, r.w, r.h);
    CTextureAPI* t = api->textureContainer->get(4 + 448);
    ASSERT_NE(t, nullptr);
    int tw = 0, th = 0;
    bool mip = false;
    const unsigned char* p = DuzodTexturePixels(t->getApiID(), &tw, &th, &mip);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(tw, f.w);
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        size_t i = (static_cast<size_t>(y) * f.w + x) * 4;
        for (int k = 0; k < 4; ++k) {
          // Outside the rectangle the zero field's flat normal stays.
          int want = inside ? f.normals[i + k] : (k == 2 ? 255 : k == 3 ? 0 : 128);
          if (!inside && k == 2) {
            EXPECT_GE(p[i + k], 254);
            continue;
          }
          EXPECT_EQ(p[i + k], want) << "rect " << r.x << "," << r.y << " texel " << x << "," << y << " channel " << k;
        }
      }
  }
  q->BumpMaps[4].Width = q->BumpMaps[4].Height = 0;
  q->FastBumpMap(4, f.heights.data(), 0, 0, 2, 2);  // no field size: nothing, no read
}

TEST_F(BumpTextures, FakeTextureLightsTheColourThroughTheNormalsWithoutAmbient) {
  FourTriangleFixture f;
  ASSERT_TRUE(f.Read());
  std::vector<unsigned char> colour(f.colour.begin(), f.colour.end());
  q->InitTexture(6, reinterpret_cast<char*>(colour.data()), f.cw, f.ch);
  const CVector light = q->DayLightVector;
  const CRGBA ambient = q->Ambient;
  q->DayLightVector.Init(0.3f, -0.4f, 0.2f);
  q->Ambient.r = q->Ambient.g = q->Ambient.b = 0.25f;
  unsigned char* img = q->FakeTexture(6, f.heights.data(), f.w, f.h);
  q->DayLightVector = light;
  q->Ambient = ambient;
  ASSERT_NE(img, nullptr);
  for (size_t i = 0; i < f.lit.size(); ++i) EXPECT_EQ(img[i], f.lit[i]) << "texel " << i / 4 << " channel " << i % 4;
  free(img);
  EXPECT_EQ(q->FakeTexture(7, f.heights.data(), f.w, f.h), nullptr);  // no colour texture
  EXPECT_EQ(q->FakeTexture(6, nullptr, f.w, f.h), nullptr);
  EXPECT_EQ(q->FakeTexture(-1, f.heights.data(), f.w, f.h), nullptr);
}

TEST(BumpFilters, FlatRunBlurMatchesNumpy) {
  FourTriangleFixture f;
  ASSERT_TRUE(f.Read());
  float B[256];
  for (int v = 0; v < 256; ++v) B[v] = v / 4.0f;
  float* out = blury(reinterpret_cast<const unsigned char*>(f.heights.data()), f.w, f.h, B);
  ASSERT_NE(out, nullptr);
  for (size_t i = 0; i < f.blur.size(); ++i) EXPECT_FLOAT_EQ(out[i], f.blur[i]) << "texel " << i;
  free(out);
  EXPECT_EQ(blury(nullptr, 3, 3, B), nullptr);
  EXPECT_EQ(blury(reinterpret_cast<const unsigned char*>(f.heights.data()), 0, 3, B), nullptr);
}

TEST(BumpFilters, CrossSmoothingCountsMissingNeighboursAsTheCentre) {
  struct Row {
    int w, h;
    std::vector<int> in, out;
  } rows[] = {
      {1, 1, {7}, {7}},
      // (c + c + 3c + c + right) / 7 at the left end, from the original values.
      {3, 1, {0, 70, 0}, {10, 50, 10}},
      {2, 2, {14, 0, 0, 0}, {10, 2, 2, 0}},
      {1, 2, {-7, 7}, {-5, 5}},
  };
  for (Row& r : rows) {
    QEL::Conv(r.in.data(), r.w, r.h);
    EXPECT_EQ(r.in, r.out) << r.w << "x" << r.h;
  }
  QEL::Conv(nullptr, 2, 2);
}

TEST(BumpFilters, InverseRootAbsoluteValueAndRawNormalMap) {
  struct Row {
    float x, want;
  } roots[] = {{1.0f, 1.0f}, {4.0f, 0.5f}, {0.25f, 2.0f}, {100.0f, 0.1f}};
  for (const Row& r : roots) EXPECT_NEAR(normalinvsqrtf(r.x), r.want, r.want * 1e-5f) << r.x;
  struct Abs {
    int v, want;
  } abss[] = {{0, 0}, {5, 5}, {-5, 5}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
  for (const Abs& a : abss) EXPECT_EQ(absl(a.v), a.want) << a.v;
  char field[4] = {50, 50, 50, 50};
  char* m = QEL::CreateRawNormalMap(field, 2, 2);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(static_cast<unsigned char>(m[3]), 18);
  free(m);
  EXPECT_EQ(QEL::CreateRawNormalMap(nullptr, 2, 2), nullptr);
  EXPECT_EQ(QEL::CreateRawNormalMap(field, 2, 0), nullptr);
}

TEST_F(BumpTextures, MinimaBuildsTheNormalMapAlone) {
  char heights[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  q->Displacement = 1;
  q->CreateBumpMapMinima(9, heights, 4, 4);
  EXPECT_EQ(api->IsActiveTexture(9 + 448), 1);
  EXPECT_EQ(api->IsActiveTexture(9 + 2496), 0);
  EXPECT_EQ(api->IsActiveTexture(9 + 1120), 0);
  q->CreateBumpMapMinima(9, nullptr, 4, 4);  // no map: the old one is freed
  EXPECT_EQ(api->IsActiveTexture(9 + 448), 0);
  q->FreeBumpMap(9);
}

TEST_F(BumpTextures, FastHorizonSamplesStayInsideTheRectangle) {
  const int w = 8, h = 4;
  std::vector<char> field(w * h, 0);
  for (int y = 0; y < h; ++y) field[y * w] = static_cast<char>(250);  // a ridge on column 0
  q->Displacement = 1;
  q->BumpMaps[1].Width = w;
  q->BumpMaps[1].Height = h;
  q->CreateBumpMap(1, field.data(), w, h);
  q->FastBumpMap(1, field.data(), 0, 0, w, h);
  CTextureAPI* t = api->textureContainer->get(1 + 1120);
  ASSERT_NE(t, nullptr);
  int tw = 0, th = 0;
  bool mip = false;
  const unsigned char* p = DuzodTexturePixels(t->getApiID(), &tw, &th, &mip);
  ASSERT_NE(p, nullptr);
  for (int y = 0; y < h; ++y) {
    const unsigned char* last = p + (static_cast<size_t>(y) * w + w - 1) * 4;
    EXPECT_EQ(last[0], 255) << "row " << y << ": looking right past the edge must not wrap to the ridge";
    EXPECT_LT(last[2], 255) << "row " << y << ": the ridge is in sight looking left";
  }
  q->BumpMaps[1].Width = q->BumpMaps[1].Height = 0;
}
