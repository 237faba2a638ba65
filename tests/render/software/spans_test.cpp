// Span filling of the CPU rasteriser: clipping, interpolation, depth test and the ways
// a pixel is written.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

#include "render/software/softraster.h"

namespace {

struct Spans : ::testing::Test {
  CSoftwareRenderer r;
  CVector2 o{}, uv0{}, uv1{};
  void SetUp() override {
    r.SetScreen(8, 2);
    r.AddSurface();
    r.SetRenderTarget(0);
    r.Clear(0, r.ZFar);
  }
  void Span(int x0, int x1, int colour, float z0, float z1, float w0, float w1, int flags) {
    r.Fill(0, x0, x1, colour, colour, z0, z1, w0, w1, uv0, uv1, o, o, o, o, flags);
  }
  // Columns of row 0 that hold the colour.
  std::string Row(uint32_t colour) {
    std::string s;
    for (int x = 0; x < 8; x++) s += r.GetValue(x, 0) == colour ? '#' : '.';
    return s;
  }
};

TEST_F(Spans, Coverage) {
  struct Case { const char* name; int row, x0, x1; const char* expect; };
  const Case cases[] = {
      {"inside", 0, 2, 5, "..###..."},
      {"empty", 0, 4, 4, "........"},
      {"reversed", 0, 5, 2, "........"},
      {"left of the surface", 0, -5, 0, "........"},
      {"right of the surface", 0, 8, 12, "........"},
      {"clipped both sides", 0, -3, 20, "########"},
      {"row above", -1, 0, 8, "........"},
      {"row below", 2, 0, 8, "........"},
      {"ends at the limits of int", 0, INT_MIN, INT_MAX, "########"},
  };
  for (const auto& c : cases) {
    SetUp();
    r.Fill(c.row, c.x0, c.x1, 7, 1.5f);
    EXPECT_EQ(Row(7), c.expect) << c.name;
  }
}

TEST_F(Spans, ClippedSpanKeepsItsOwnLine) {
  // Depth from 0 at x0 = -4 to 8 at x1 = 4 (equal weights): column x has depth x + 4.
  Span(-4, 4, 1, 0.0f, 8.0f, 1.0f, 1.0f, SR_DEPTH);
  for (int x = 0; x < 4; x++) EXPECT_FLOAT_EQ(r.GetZ(x, 0), x + 4.0f) << x;
  SetUp();
  Span(6, 14, 1, 1.0f, 9.0f, 1.0f, 1.0f, SR_DEPTH);
  EXPECT_FLOAT_EQ(r.GetZ(7, 0), 2.0f);
}

TEST_F(Spans, DepthTestAndConstantSpans) {
  struct Case { const char* name; int mode; float first, second; uint32_t expect; };
  const Case cases[] = {
      {"less: same depth kept", 0, 1.5f, 1.5f, 1},
      {"less: nearer drawn", 0, 1.5f, 1.2f, 2},
      {"greater: same depth kept", 1, 1.5f, 1.5f, 1},
      {"greater: farther drawn", 1, 1.5f, 1.7f, 2},
      {"always", 2, 1.5f, 1.7f, 2},
      {"unknown mode never draws", 3, 1.5f, 1.2f, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    r.Clear(0, c.mode == 1 ? 1.0f : r.ZFar);
    r.SetParams(1, c.mode);
    r.Fill(0, 0, 8, 1, c.first);
    r.Fill(0, 0, 8, 2, c.second);
    EXPECT_EQ(r.GetValue(3, 0), c.expect) << c.name;
  }
  // Depths of 0 or below, or not a number, never reach the surface.
  SetUp();
  r.SetParams(1, 2);
  const float bad[] = {0.0f, -1.0f, NAN};
  for (float z : bad) r.Fill(0, 0, 8, 5, z);
  EXPECT_EQ(r.GetValue(0, 0), 0u);
}

TEST_F(Spans, DepthWeights) {
  Span(0, 2, 1, 1.0f, 3.0f, 1.0f, 2.0f, SR_DEPTH);
  EXPECT_FLOAT_EQ(r.GetZ(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(r.GetZ(1, 0), 3.5f / 1.5f);
  // Without SR_DEPTH the depth is z0 throughout.
  SetUp();
  Span(0, 4, 1, 1.0f, 3.0f, 1.0f, 2.0f, 0);
  EXPECT_EQ(r.GetZ(3, 0), 1.0f);
}

TEST_F(Spans, TextureWrapAndMask) {
  // A 4 x 1 mask: texel column 0 is 255, the others 0.
  const unsigned char mask[4] = {255, 0, 0, 0};
  r.Texture = mask;
  r.TextureWidth = 4;
  r.TextureHeight = 1;
  const int flags = SR_MAPPING | SR_ALPHAMASK;
  struct Case { const char* name; float u; bool white; };
  const Case cases[] = {
      {"u 0", 0.0f, true},
      {"u 1 wraps to column 0", 1.0f, true},
      {"u 0.3 is column 1", 0.3f, false},
      {"u -0.2 truncates to 0", -0.2f, true},
      {"u -0.3 truncates to -1 = column 3", -0.3f, false},
      {"u -1.0 is column 0", -1.0f, true},
  };
  for (const auto& c : cases) {
    SetUp();
    uv0.Init(c.u, 0.0f);
    uv1.Init(c.u, 0.0f);
    Span(0, 1, 9, 1.5f, 1.5f, 1.0f, 1.0f, flags);
    EXPECT_EQ(r.GetValue(0, 0), c.white ? 0x00FFFFFFu : 0u) << c.name;
    // A mask byte of 0 writes nothing, not even the depth.
    EXPECT_EQ(r.GetZ(0, 0), c.white ? 1.5f : r.ZFar) << c.name;
  }
}

TEST_F(Spans, MasksAccumulateTowardWhite) {
  const unsigned char half[1] = {128};
  r.Texture = half;
  r.TextureWidth = r.TextureHeight = 1;
  r.SetParams(1, 2);
  Span(0, 1, 0, 1.5f, 1.5f, 1.0f, 1.0f, SR_MAPPING | SR_ALPHAMASK);
  uint32_t once = r.GetValue(0, 0);
  Span(0, 1, 0, 1.5f, 1.5f, 1.0f, 1.0f, SR_MAPPING | SR_ALPHAMASK);
  uint32_t twice = r.GetValue(0, 0);
  EXPECT_EQ(once, 0x00808080u);  // 255 * (128/255)
  EXPECT_GT(twice & 0xFF, once & 0xFF);
  EXPECT_EQ(twice >> 24, 0u);
}

TEST_F(Spans, UnusableTextureSamplesAsNone) {
  const unsigned char texel[4] = {10, 20, 30, 40};
  struct Case { const char* name; const unsigned char* tex; int w, h; int flags; uint32_t expect; };
  const Case cases[] = {
      {"null mask: white", nullptr, 1, 1, SR_MAPPING | SR_ALPHAMASK, 0x00FFFFFFu},
      {"zero-width mask: white", texel, 0, 1, SR_MAPPING | SR_ALPHAMASK, 0x00FFFFFFu},
      {"zero-height RGBA: colour0", texel, 1, 0, SR_MAPPING, 0x1234u},
      {"negative width RGBA: colour0", texel, -2, 1, SR_MAPPING | SR_AVERAGE, 0x1234u},
      {"texture without SR_MAPPING: colour0", texel, 1, 1, SR_DEPTH, 0x1234u},
  };
  for (const auto& c : cases) {
    SetUp();
    r.Texture = c.tex;
    r.TextureWidth = c.w;
    r.TextureHeight = c.h;
    Span(0, 2, 0x1234, 1.5f, 1.5f, 1.0f, 1.0f, c.flags);
    EXPECT_EQ(r.GetValue(1, 0), c.expect) << c.name;
  }
}

TEST_F(Spans, AverageAndBlend) {
  // One 1 x 1 texel: red 200, green 100, blue 50, alpha 128.
  const unsigned char texel[4] = {200, 100, 50, 128};
  r.Texture = texel;
  r.TextureWidth = r.TextureHeight = 1;
  r.SetParams(1, 2);
  Span(0, 1, 0, 1.5f, 1.5f, 1.0f, 1.0f, SR_MAPPING | SR_AVERAGE);
  EXPECT_EQ(r.GetValue(0, 0), 0x80C86432u);  // the texel itself over colour 0
  r.SetValue(0, 0, 0xFF000000u);
  Span(0, 1, 0, 1.5f, 1.5f, 1.0f, 1.0f, SR_MAPPING | SR_AVERAGE);
  EXPECT_EQ(r.GetValue(0, 0), 0x80643219u);  // the mean with black: 100, 50, 25
  // Blend by alpha 128/255 over white.
  r.SetValue(0, 0, 0x00FFFFFFu);
  Span(0, 1, 0, 1.5f, 1.5f, 1.0f, 1.0f, SR_MAPPING);
  uint32_t c = r.GetValue(0, 0);
  EXPECT_EQ(c >> 24, 255u);
  EXPECT_NEAR((c >> 16) & 0xFF, 227, 1);
  EXPECT_NEAR(c & 0xFF, 152, 1);
}

TEST_F(Spans, NegativeFractionStaysInsideItsChannel) {
  // Bilinear weights go negative with negative coordinates; the bytes stay in 0..255.
  const unsigned char tex[8] = {0, 0, 0, 255, 255, 255, 255, 255};
  r.Texture = tex;
  r.TextureWidth = 2;
  r.TextureHeight = 1;
  r.SetParams(1, 2);
  uv0.Init(-0.45f, 0.0f);
  uv1 = uv0;
  Span(0, 1, 0, 1.5f, 1.5f, 1.0f, 1.0f, SR_MAPPING | SR_AVERAGE);
  EXPECT_EQ(r.GetValue(0, 0), 0xFF000000u);
}

TEST_F(Spans, CoordinatesBeyondTheIntRangeSampleSafely) {
  const unsigned char tex[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  r.Texture = tex;
  r.TextureWidth = 2;
  r.TextureHeight = 1;
  r.SetParams(1, 2);
  struct Case { float u; uint32_t expect; };
  const Case cases[] = {
      {NAN, 0x280A141Eu},         // texel 0
      {1e30f, 0x280A141Eu},       // a whole even number of texels
      {-3e9f, 0x280A141Eu},
      {INFINITY, 0x280A141Eu},
  };
  for (const auto& c : cases) {
    r.SetValue(0, 0, 0);
    uv0.Init(c.u, 0.0f);
    uv1 = uv0;
    Span(0, 1, 0, 1.5f, 1.5f, 1.0f, 1.0f, SR_MAPPING | SR_AVERAGE);
    EXPECT_EQ(r.GetValue(0, 0), c.expect) << c.u;
  }
}

TEST_F(Spans, CoordinateBufferTakesCoordinatesOnly) {
  const unsigned char texel[4] = {1, 2, 3, 4};
  r.Texture = texel;
  r.TextureWidth = r.TextureHeight = 1;
  r.Coo = new CVector2[16];
  r.Clear(0x55, r.ZFar);
  uv0.Init(0.0f, 0.5f);
  uv1.Init(1.0f, 0.5f);
  Span(2, 6, 0, 1.5f, 1.5f, 1.0f, 1.0f, SR_MAPPING | SR_DEPTH);
  for (int x = 0; x < 8; x++) {
    EXPECT_EQ(r.GetValue(x, 0), 0x55u) << x;
    bool drawn = x >= 2 && x < 6;
    EXPECT_FLOAT_EQ(r.GetCoo(x, 0).x, drawn ? (x - 2) / 4.0f : -666.0f) << x;
    EXPECT_EQ(r.GetZ(x, 0), drawn ? 1.5f : r.ZFar) << x;
  }
  EXPECT_EQ(r.GetCoo(0, 1).y, -666.0f);
}

}  // namespace
