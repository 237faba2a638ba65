// The built-in textures: their bytes against independently computed values
// (tests/fixtures/make_builtin_textures.py, numpy in single precision), their
// upload into the renderer's slots with their filters, and the plain colours.
#include <zlib.h>  // Required for: crc32()

#include "editor/tabs/builtintextures.h"
#include "../tabs_fixture.h"

namespace tabs_test {
namespace {

struct Pixel {
  int x, y;
  unsigned char rgba[4];
};

struct Expected {
  int slot;
  int side;
  unsigned long crc;
  Pixel pixels[3];
};

// Printed by tests/fixtures/make_builtin_textures.py.
const Expected kGenerated[] = {
    {TEXTURE_CHECKERBOARD, 128, 0x9ed484c3, {{0, 0, {170, 170, 170, 255}}, {40, 10, {100, 100, 100, 255}},
                                             {64, 64, {170, 170, 170, 255}}}},
    {TEXTURE_RADIAL, 128, 0xd7ee4216, {{40, 10, {19, 19, 19, 1}}, {64, 64, {255, 255, 255, 255}},
                                       {100, 70, {109, 109, 109, 47}}}},
    {TEXTURE_DISC, 256, 0x65f686e6, {{0, 0, {0, 0, 0, 0}}, {100, 70, {0, 0, 0, 0}}, {40, 10, {0, 0, 0, 0}}}},
    {TEXTURE_DISC_SOFT, 256, 0x330f5510, {{64, 64, {0, 0, 0, 21}}, {100, 70, {0, 0, 0, 62}}, {0, 0, {0, 0, 0, 0}}}},
    {TEXTURE_NORMAL_FLAT, 256, 0x34d1735a, {{0, 0, {201, 201, 201, 255}}, {40, 10, {185, 204, 211, 255}},
                                            {100, 70, {152, 179, 241, 255}}}},
    {TEXTURE_NOISE, 256, 0x633132a0, {{0, 0, {41, 35, 190, 132}}, {40, 10, {252, 139, 237, 203}},
                                      {64, 64, {250, 22, 187, 17}}}},
};

unsigned long Crc(const unsigned char* p, int w, int h) { return crc32(0L, p, (unsigned)(w * h * 4)); }

TEST(BuiltinTextures, GeneratedPixelsMatchTheIndependentComputation) {
  for (const Expected& e : kGenerated) {
    SCOPED_TRACE(e.slot);
    int w = 0, h = 0;
    unsigned char* p = BuiltinTexturePixels(e.slot, &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, e.side);
    EXPECT_EQ(h, e.side);
    EXPECT_EQ(Crc(p, w, h), e.crc);
    for (const Pixel& px : e.pixels) {
      const unsigned char* q = p + ((size_t)px.y * w + px.x) * 4;
      EXPECT_EQ(std::vector<int>(q, q + 4), std::vector<int>(px.rgba, px.rgba + 4)) << px.x << "," << px.y;
    }
    free(p);
  }
}

TEST(BuiltinTextures, CheckerboardSquaresAre32PixelsOfGrey170And100) {
  int w = 0, h = 0;
  unsigned char* p = BuiltinTexturePixels(TEXTURE_CHECKERBOARD, &w, &h);
  ASSERT_NE(p, nullptr);
  // The edges of the first square and the next.
  const struct {
    int x, y, grey;
  } cases[] = {{31, 0, 170}, {32, 0, 100}, {0, 31, 170}, {0, 32, 100}, {32, 32, 170}, {127, 127, 170}, {96, 127, 170},
               {95, 127, 100}};
  for (const auto& c : cases) {
    const unsigned char* q = p + ((size_t)c.y * w + c.x) * 4;
    EXPECT_EQ(q[0], c.grey) << c.x << "," << c.y;
    EXPECT_EQ(q[1], c.grey);
    EXPECT_EQ(q[2], c.grey);
    EXPECT_EQ(q[3], 255);
  }
  free(p);
}

TEST(BuiltinTextures, PlainTexturesHoldTheirBytes) {
  const struct {
    int slot, side;
    unsigned char rgba[4];
  } cases[] = {{TEXTURE_WHITE, 32, {255, 255, 255, 255}}, {TEXTURE_BLACK, 32, {0, 0, 0, 0}},
               {TEXTURE_VIOLET, 8, {155, 40, 155, 255}},  {TEXTURE_GREY_128, 8, {128, 128, 128, 128}},
               {1090, 16, {255, 0, 0, 255}},              {1091, 16, {0, 255, 0, 255}},
               {1092, 16, {0, 0, 255, 255}},              {1093, 16, {255, 0, 255, 255}},
               {1094, 16, {255, 128, 255, 255}},          {1095, 16, {255, 255, 255, 255}}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    unsigned char* p = BuiltinTexturePixels(c.slot, &w, &h);
    ASSERT_NE(p, nullptr) << c.slot;
    EXPECT_EQ(w, c.side);
    bool all = true;
    for (int i = 0; i < w * h; ++i) all = all && memcmp(p + 4 * i, c.rgba, 4) == 0;
    EXPECT_TRUE(all) << c.slot;
    free(p);
  }
  int w = 7, h = 7;
  EXPECT_EQ(BuiltinTexturePixels(1019, &w, &h), nullptr);
  EXPECT_EQ(w, 0);
}

// Pixels worked out by hand from each texture's rule.
TEST(BuiltinTextures, KnownPixelsOfTheRadialSpotTheNormalMapAndTheBankChecker) {
  const struct {
    const char* what;
    int slot, side, x, y;
    unsigned char rgba[4];
  } cases[] = {
      {"spot centre", TEXTURE_RADIAL, 128, 64, 64, {255, 255, 255, 255}},
      {"spot rim, left", TEXTURE_RADIAL, 128, 0, 64, {0, 0, 0, 0}},
      {"spot rim, top", TEXTURE_RADIAL, 128, 64, 0, {0, 0, 0, 0}},
      {"spot corner", TEXTURE_RADIAL, 128, 0, 0, {0, 0, 0, 0}},
      {"spot one pixel inside the rim", TEXTURE_RADIAL, 128, 127, 64, {3, 3, 3, 0}},
      {"normal at the corner", TEXTURE_NORMAL_FLAT, 256, 0, 0, {201, 201, 201, 255}},
      {"normal at the centre points up", TEXTURE_NORMAL_FLAT, 256, 128, 128, {128, 128, 255, 255}},
      {"normal left of the centre", TEXTURE_NORMAL_FLAT, 256, 0, 128, {217, 128, 217, 255}},
      {"bank checker first square", TEXTURE_BANK_CHECKER, 128, 15, 15, {220, 220, 220, 255}},
      {"bank checker second square", TEXTURE_BANK_CHECKER, 128, 16, 0, {175, 175, 175, 255}},
      {"bank checker below", TEXTURE_BANK_CHECKER, 128, 0, 16, {175, 175, 175, 255}},
      {"bank checker diagonal", TEXTURE_BANK_CHECKER, 128, 16, 16, {220, 220, 220, 255}},
      {"bank checker last column", TEXTURE_BANK_CHECKER, 128, 127, 0, {175, 175, 175, 255}},
      {"bank checker last corner", TEXTURE_BANK_CHECKER, 128, 127, 127, {220, 220, 220, 255}},
      {"disc inside", TEXTURE_DISC, 256, 128, 128, {255, 255, 255, 255}},
      {"soft disc centre", TEXTURE_DISC_SOFT, 256, 128, 128, {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int w = 0, h = 0;
    unsigned char* p = BuiltinTexturePixels(c.slot, &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, c.side);
    EXPECT_EQ(h, c.side);
    const unsigned char* q = p + ((size_t)c.y * w + c.x) * 4;
    EXPECT_EQ(std::vector<int>(q, q + 4), std::vector<int>(c.rgba, c.rgba + 4));
    free(p);
  }
}

// The icons are the committed pictures, decoded: CRC-32 of their RGBA bytes as
// python3-pil decodes editor/bundle/marker.png, camera.png and ampoule.png.
TEST(BuiltinTextures, TheIconsAreTheCommittedPictures) {
  const struct {
    int slot;
    unsigned long crc;
  } cases[] = {{TEXTURE_ICON_MARKER, 0x72bcbe2d}, {TEXTURE_ICON_CAMERA, 0xf7f97b48}, {TEXTURE_ICON_LIGHT, 0x1f7640f5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    int w = 0, h = 0;
    unsigned char* p = BuiltinTexturePixels(c.slot, &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(Crc(p, w, h), c.crc);
    free(p);
  }
}

class BuiltinUpload : public TabsTest {};

TEST_F(BuiltinUpload, TheSlotsHoldTheGeneratedTexturesWithTheirFilters) {
  LIGHTCOLOR = {0, 0, 0, 1};
  MAIN_INIT_SCENE_TEXTURES();
  // mipmapped: 1 filter 15, 0 filters 16 and 9, -1 not looked at.
  const struct {
    int slot;
    int side;
    int mipmapped;
  } cases[] = {{TEXTURE_CHECKERBOARD, 128, 0}, {TEXTURE_WHITE, 32, 1},       {TEXTURE_NOISE, 256, 0},
               {TEXTURE_RADIAL, 128, 0},       {TEXTURE_ICON_MARKER, 64, 1}, {TEXTURE_ICON_CAMERA, 64, 1},
               {TEXTURE_ICON_LIGHT, 64, 1},    {TEXTURE_NORMAL_FLAT, 256, 0}, {TEXTURE_BLACK, 32, 0},
               {TEXTURE_DISC, 256, -1},        {TEXTURE_DISC_SOFT, 256, -1},  {TEXTURE_VIOLET, 8, 0},
               {TEXTURE_GREY_128, 8, 0},       {1090, 16, 0},                 {1091, 16, 0},
               {1092, 16, 0},                  {1093, 16, 0},                 {1094, 16, 0},
               {1095, 16, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    const int id = TextureId(c.slot);
    ASSERT_GE(id, 0);
    int w = 0, h = 0;
    bool mip = false;
    const unsigned char* uploaded = DuzodTexturePixels(id, &w, &h, &mip);
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(w, c.side);
    if (c.mipmapped >= 0) EXPECT_EQ(mip, c.mipmapped == 1);
    int gw = 0, gh = 0;
    unsigned char* generated = BuiltinTexturePixels(c.slot, &gw, &gh);
    EXPECT_EQ(memcmp(uploaded, generated, (size_t)gw * gh * 4), 0);
    free(generated);
  }
  int w = 0, h = 0;
  bool mip = true;
  const unsigned char* board = DuzodTexturePixels(TextureId(TEXTURE_CHECKERBOARD), &w, &h, &mip);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(Crc(board, w, h), 0x9ed484c3ul);
  EXPECT_FLOAT_EQ(LIGHTCOLOR.r, 1.0f);
  EXPECT_FLOAT_EQ(LIGHTCOLOR.g, 0.85f);
  EXPECT_FLOAT_EQ(LIGHTCOLOR.b, 0.3f);
  EXPECT_FLOAT_EQ(LIGHTCOLOR.a, 0.0f);
  EXPECT_STREQ(Render.textureContainer->get(TEXTURE_CHECKERBOARD)->groupName, "USEFULL");
  EXPECT_STREQ(Render.textureContainer->get(1090)->groupName, "USEFULL2");
  EXPECT_STREQ(Render.textureContainer->get(TEXTURE_ICON_LIGHT)->groupName, "CLIPART");
  EXPECT_STREQ(Render.textureContainer->get(TEXTURE_ICON_MARKER)->groupName, "CLIPART");
  EXPECT_STREQ(Render.textureContainer->get(TEXTURE_ICON_CAMERA)->groupName, "CLIPART");
  // The browser makes its checker itself, on first use.
  EXPECT_EQ(TextureId(TEXTURE_BANK_CHECKER), -1);
}

}  // namespace
}  // namespace tabs_test
