// Scan-line triangles of the CPU rasteriser: coverage, culling, clipping and the row test.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "render/software/softraster.h"

namespace {

struct Triangles : ::testing::Test {
  CSoftwareRenderer r;
  void SetUp() override { Reset(8, 8); }
  void Reset(int w, int h) {
    r.Free();
    r.SetScreen(w, h);
    r.AddSurface();
    r.SetRenderTarget(0);
    r.Clear(0, r.ZFar);
  }
  // Rows of the surface, '#' where the colour is not 0.
  std::string Grid() {
    std::string s;
    for (int y = 0; y < r.Height; y++) {
      for (int x = 0; x < r.Width; x++) s += r.GetValue(x, y) ? '#' : '.';
      s += '/';
    }
    return s;
  }
  void Flat(float ax, float ay, float bx, float by, float cx, float cy, int colour = 1) {
    CVector2 a{}, b{}, c{};
    a.Init(ax, ay);
    b.Init(bx, by);
    c.Init(cx, cy);
    r.Flat(a, b, c, colour, 1.5f);
  }
};

const char* const kLowerLeft = "......../#......./##....../###...../......../......../......../......../";
const char* const kUpperLeft = "####..../###...../##....../#......./......../......../......../......../";
const char* const kEmpty = "......../......../......../......../......../......../......../......../";

TEST_F(Triangles, Coverage) {
  struct Case { const char* name; float v[6]; const char* expect; };
  const float big = 16777216.0f;
  const Case cases[] = {
      {"flat bottom: the bottom row is not drawn", {0, 0, 4, 4, 0, 4}, kLowerLeft},
      {"flat top", {0, 0, 4, 0, 0, 4}, kUpperLeft},
      {"counter-clockwise is culled", {0, 0, 0, 4, 4, 4}, kEmpty},
      {"top tie a.y > b.y = c.y starts from b", {0, 4, 0, 0, 4, 0}, kUpperLeft},
      {"one row", {0, 2, 5, 2, 3, 2}, kEmpty},
      {"one column", {2, 0, 2, 5, 2, 3}, kEmpty},
      {"x 4.9 snaps to 4", {0, 0, 4.9f, 4, 0, 4}, kLowerLeft},
      {"x -0.5 and y 0.9 snap to 0", {-0.5f, 0.9f, 4, 4, -0.5f, 4}, kLowerLeft},
      {"vertex at 2^24 is drawn", {0, 0, big, 8, 0, 8}, "......../########/########/########/########/"
                                                          "########/########/########/"},
      {"vertex beyond 2^24", {0, 0, 2 * big, 8, 0, 8}, kEmpty},
      {"vertex not a number", {0, 0, 8, 8, NAN, 8}, kEmpty},
      {"vertex infinite", {0, 0, 8, INFINITY, 0, 8}, kEmpty},
      {"vertex far below", {0, 0, 8, -2 * big, 0, 8}, kEmpty},
  };
  for (const auto& c : cases) {
    SetUp();
    Flat(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]);
    EXPECT_EQ(Grid(), c.expect) << c.name;
  }
}

TEST_F(Triangles, WindingDecidesBetweenTheTwoOrders) {
  const float tris[][6] = {{1, 0, 7, 3, 2, 7}, {0, 0, 6, 1, 3, 7}, {5, 0, 7, 7, 0, 4}};
  for (const auto& t : tris) {
    SetUp();
    Flat(t[0], t[1], t[2], t[3], t[4], t[5]);
    std::string abc = Grid();
    SetUp();
    Flat(t[0], t[1], t[4], t[5], t[2], t[3]);
    std::string acb = Grid();
    EXPECT_TRUE((abc == kEmpty) != (acb == kEmpty)) << abc << " " << acb;
  }
}

TEST_F(Triangles, SharedHorizontalEdgeDrawnOnce) {
  Flat(0, 0, 4, 4, 0, 4, 1);
  Flat(0, 4, 4, 4, 0, 8, 2);
  for (int x = 0; x < 4; x++) {
    EXPECT_EQ(r.GetValue(x, 4), 2u) << x;
    if (x < 3) {
      EXPECT_EQ(r.GetValue(x, 3), 1u) << x;
    }
  }
}

TEST_F(Triangles, ClippedTriangleDrawsWhatTheWholeOneHasThere) {
  // Slopes of whole pixels keep the edge positions exact.
  const float tri[][6] = {{-4, -8, 12, 8, -4, 8}, {2, -5, 9, 9, -6, 3}};
  for (const auto& t : tri) {
    Reset(8, 8);
    Flat(t[0], t[1], t[2], t[3], t[4], t[5]);
    std::string clipped = Grid();
    Reset(24, 24);
    Flat(t[0] + 8, t[1] + 8, t[2] + 8, t[3] + 8, t[4] + 8, t[5] + 8);
    std::string whole;
    for (int y = 8; y < 16; y++) {
      for (int x = 8; x < 16; x++) whole += r.GetValue(x, y) ? '#' : '.';
      whole += '/';
    }
    EXPECT_EQ(clipped, whole);
    EXPECT_NE(clipped, kEmpty);
  }
  // Depth of a clipped triangle: the same as drawn whole, within rounding.
  CVector a{}, b{}, c{};
  Reset(8, 8);
  a.Init(-4, -8, 1.0f), b.Init(12, 8, 2.0f), c.Init(-4, 8, 1.5f);
  r.PrimitiveFlatZ(a, b, c, 1);
  float clippedZ = r.GetZ(2, 5);
  Reset(24, 24);
  a.x += 8, a.y += 8, b.x += 8, b.y += 8, c.x += 8, c.y += 8;
  r.PrimitiveFlatZ(a, b, c, 1);
  EXPECT_NEAR(clippedZ, r.GetZ(10, 13), 1e-5f);
  EXPECT_GT(clippedZ, 1.0f);
}

TEST_F(Triangles, RowTestOfTheDepthTriangle) {
  // The right edge's depth falls below 0 from row 4 on.
  CVector a{}, b{}, c{};
  a.Init(0, 0, 1.5f), b.Init(8, 8, -2.0f), c.Init(0, 8, 3.0f);
  r.PrimitiveFlatZ(a, b, c, 1);
  EXPECT_NE(r.GetValue(0, 2), 0u);  // both ends positive
  for (int x = 0; x < 8; x++) EXPECT_EQ(r.GetValue(x, 7), 0u) << x;
  SetUp();
  CVector2 t{};
  r.PrimitiveFlatMappingRGB(a, b, c, t, t, t, 1);  // no texture: colour 1
  EXPECT_NE(r.GetValue(0, 7), 0u);
  EXPECT_EQ(r.GetValue(6, 7), 0u);
}

TEST_F(Triangles, EveryKindUnderEveryDepthModeWithoutTexels) {
  // A texture that is null or of size 0 makes the mapped kinds write their colour (the
  // mask kind white); every kind covers the flat triangle's pixels, unless the mode never draws.
  struct Case { int kind; bool nullTexture; int mode; };
  const Case cases[] = {{0, true, 0}, {0, true, 1}, {0, true, 2}, {0, true, 3}, {1, true, 1}, {1, false, 2},
                        {2, true, 0}, {2, false, 1}, {3, true, 2}, {3, false, 0}, {1, true, 3}, {3, true, 3}};
  Flat(1, 0, 7, 5, 0, 7);
  const std::string flat = Grid();
  const unsigned char texel[4] = {9, 9, 9, 9};
  for (const auto& c : cases) {
    SetUp();
    r.Clear(0, c.mode == 1 ? 1.0f : r.ZFar);
    r.SetParams(1, c.mode);
    r.Texture = c.nullTexture ? nullptr : texel;
    r.TextureWidth = c.nullTexture ? 1 : 0;
    r.TextureHeight = 1;
    CVector a{}, b{}, d{};
    a.Init(1, 0, 1.5f), b.Init(7, 5, 1.25f), d.Init(0, 7, 1.75f);
    CVector2 t{};
    t.Init(0.5f, 0.5f);
    const int colour = 0x7F123456;
    if (c.kind == 0) r.PrimitiveFlatZ(a, b, d, colour);
    if (c.kind == 1) r.PrimitiveFlatMapping(a, b, d, t, t, t, colour);
    if (c.kind == 2) r.PrimitiveFlatMappingRGB(a, b, d, t, t, t, colour);
    if (c.kind == 3) r.PrimitiveFlatMappingRGBBlend(a, b, d, t, t, t, colour);
    const std::string label = "kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode);
    EXPECT_EQ(Grid(), c.mode == 3 ? kEmpty : flat) << label;
    EXPECT_EQ(r.GetValue(2, 3), c.mode == 3 ? 0u : c.kind == 1 ? 0x00FFFFFFu : (uint32_t)colour) << label;
  }
}

TEST_F(Triangles, NothingWithoutTarget) {
  r.SetRenderTarget(3);
  Flat(0, 0, 8, 8, 0, 8);
  r.SetRenderTarget(0);
  EXPECT_EQ(Grid(), kEmpty);
}

}  // namespace
