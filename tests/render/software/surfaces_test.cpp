// Renderer state, surface slots and pixel reads and writes of the CPU rasteriser.
#include <gtest/gtest.h>

#include <math.h>

#include "render/software/softraster.h"

namespace {

TEST(SoftSurfaces, NewRendererState) {
  CSoftwareRenderer r;
  for (auto* s : r.Surfaces) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(r.Target, nullptr);
  EXPECT_EQ(r.Coo, nullptr);
  EXPECT_EQ(r.Texture, nullptr);
  EXPECT_EQ(r.Width, 0);
  EXPECT_EQ(r.Height, 0);
  EXPECT_EQ(r.ZTest, 0);
  EXPECT_FLOAT_EQ(r.ZNear, 0.001f);
  EXPECT_FLOAT_EQ(r.ZFar, 10000.0f);
  EXPECT_EQ(r.TextureWidth, 0);
  EXPECT_EQ(r.TextureHeight, 0);
}

TEST(SoftSurfaces, SetScreenRejectsImpossibleSizes) {
  struct Case { const char* name; int w, h, ew, eh; };
  const Case cases[] = {
      {"ordinary", 64, 48, 64, 48},
      {"empty", 0, 5, 0, 5},
      {"negative width", -1, 5, 0, 0},
      {"negative height", 5, -3, 0, 0},
      {"exactly 64M pixels", 8192, 8192, 8192, 8192},
      {"over 64M pixels", 8193, 8192, 0, 0},
      {"product overflows int", 65536, 65536, 0, 0},
  };
  for (const auto& c : cases) {
    CSoftwareRenderer r;
    r.SetScreen(c.w, c.h);
    EXPECT_EQ(r.Width, c.ew) << c.name;
    EXPECT_EQ(r.Height, c.eh) << c.name;
  }
}

TEST(SoftSurfaces, SlotsAreTakenLowestFirstAndFreedTogether) {
  CSoftwareRenderer r;
  r.SetScreen(4, 3);
  EXPECT_EQ(r.AddSurface(), 0);
  EXPECT_EQ(r.AddSurface(), 1);
  r.Free();
  EXPECT_EQ(r.AddSurface(), 0);
  for (int i = 1; i < 16; i++) EXPECT_EQ(r.AddSurface(), i);
  SoftPixel* before[16];
  for (int i = 0; i < 16; i++) before[i] = r.Surfaces[i];
  EXPECT_EQ(r.AddSurface(), -1);  // every slot taken
  for (int i = 0; i < 16; i++) EXPECT_EQ(r.Surfaces[i], before[i]);
  r.Free();
  EXPECT_EQ(r.Width, 4);  // Free keeps the size
  EXPECT_EQ(r.Target, nullptr);
}

TEST(SoftSurfaces, RenderTargetSlots) {
  CSoftwareRenderer r;
  r.SetScreen(2, 2);
  r.AddSurface();
  const int slots[] = {-1, 16, 1000, 1};  // outside, or a free slot
  for (int s : slots) {
    r.SetRenderTarget(0);
    ASSERT_NE(r.Target, nullptr);
    r.SetRenderTarget(s);
    EXPECT_EQ(r.Target, nullptr) << s;
  }
}

TEST(SoftSurfaces, EmptyScreen) {
  CSoftwareRenderer r;
  r.SetScreen(0, 7);
  EXPECT_EQ(r.AddSurface(), 0);
  r.SetRenderTarget(0);
  EXPECT_NE(r.Target, nullptr);
  r.Clear(5, 1.0f);
  r.SetValue(0, 0, 9);
  EXPECT_EQ(r.GetValue(0, 0), 0u);
  EXPECT_EQ(r.GetZ(0, 0), 0.0f);
  EXPECT_EQ(r.GetZaround(0, 0), 0.0f);
  r.Fill(0, 0, 5, 1, 2.0f);
  EXPECT_EQ(r.GetValue(0, 0), 0u);
}

TEST(SoftSurfaces, PixelAccess) {
  CSoftwareRenderer r;
  r.SetScreen(5, 4);
  r.AddSurface();
  // Without a target nothing is read or written.
  r.SetValue(1, 1, 7);
  EXPECT_EQ(r.GetValue(1, 1), 0u);
  r.SetRenderTarget(0);
  r.Clear(0x11223344, 3.5f);
  EXPECT_EQ(r.GetValue(4, 3), 0x11223344u);
  r.SetValue(2, 1, 0xDEADBEEFu);  // any 32-bit value comes back unchanged
  EXPECT_EQ(r.GetValue(2, 1), 0xDEADBEEFu);
  EXPECT_EQ(r.GetZ(2, 1), 3.5f);  // SetValue keeps the depth
  const int outside[][2] = {{-1, 0}, {0, -1}, {5, 0}, {0, 4}};
  for (const auto& p : outside) {
    r.SetValue(p[0], p[1], 1);
    EXPECT_EQ(r.GetValue(p[0], p[1]), 0u);
    EXPECT_EQ(r.GetZ(p[0], p[1]), 0.0f);
  }
  EXPECT_EQ(r.Target[1 * 5 + 2].Color, 0xDEADBEEFu);  // row-major
}

TEST(SoftSurfaces, ParamsAndCooBuffer) {
  CSoftwareRenderer r;
  r.SetParams(1, 2);
  EXPECT_EQ(r.ZTest, 2);
  r.SetParams(2, 1);
  EXPECT_EQ(r.ZTest, 2);
  r.SetScreen(3, 2);
  r.Coo = new CVector2[6];
  EXPECT_EQ(r.GetCoo(0, 0).x, r.Coo[0].x);
  r.Clear(0, 1.0f);  // no target: the coordinates are reset all the same
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) {
      EXPECT_EQ(r.GetCoo(x, y).x, -666.0f);
      EXPECT_EQ(r.GetCoo(x, y).y, -666.0f);
    }
  EXPECT_EQ(r.GetCoo(3, 0).x, 0.0f);
  r.Free();
  EXPECT_EQ(r.Coo, nullptr);
}

TEST(SoftSurfaces, ZAround) {
  CSoftwareRenderer r;
  r.SetScreen(10, 10);
  r.AddSurface();
  r.SetRenderTarget(0);
  r.Clear(0, r.ZFar);
  auto setZ = [&](int x, int y, float z) { r.Target[y * 10 + x].Z = z; };
  setZ(2, 2, 1.5f);
  setZ(4, 2, 1.25f);
  setZ(4, 8, 1.75f);
  struct Case { const char* name; int x, y; float expect; };
  const Case cases[] = {
      {"drawn pixel", 2, 2, 1.5f},
      {"right neighbour", 3, 2, 1.25f},  // (+1,0) comes before (-1,0)
      {"two below, twelfth probe", 4, 6, 1.75f},
      {"last column, second probe outside", 9, 5, 0.0f},
      {"first column, third probe outside", 0, 6, 0.0f},
      {"nothing near: last probe's depth", 7, 6, 10000.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(r.GetZaround(c.x, c.y), c.expect) << c.name;
  setZ(1, 0, NAN);
  EXPECT_TRUE(isnan(r.GetZaround(0, 0)));
}

}  // namespace
