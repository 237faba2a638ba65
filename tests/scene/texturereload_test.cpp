// Texture reduction and glow copies against numpy's evaluation, and the renderer
// images that the slot reloads, variant switches and glow switch create, and the
// frame step that uploads changed slots.
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "image/imagedata.h"
#include "render/texture.h"
#include "scene/textureops.h"
#include "scene_tables.h"
#include "scene_fixture.h"
#include "scriptapi/script_textures.h"
#include "sha256.h"
#include "world/vegetal.h"

namespace {

// A malloc'd test image: byte (x, y, c) = (7x + 13y + 29c + (xy mod 5)) mod 256.
IMAGE_DATAS Pattern(int w, int h, int bpp) {
  IMAGE_DATAS image = {};
  EXPECT_TRUE(ImageAllocate(&image, w, h, bpp));
  image.grayscale = bpp == 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < bpp; ++c)
        image.data[(static_cast<size_t>(y) * w + x) * bpp + c] =
            static_cast<unsigned char>((x * 7 + y * 13 + c * 29 + (x * y) % 5) % 256);
  return image;
}

IMAGE_DATAS OnePixel(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  IMAGE_DATAS image = {};
  EXPECT_TRUE(ImageAllocate(&image, 1, 1, 4));
  image.data[0] = r, image.data[1] = g, image.data[2] = b, image.data[3] = a;
  return image;
}

}  // namespace

TEST(TextureOps, LookupTablesMatchNumpyFloat32) {
  std::vector<unsigned char> text = ReadFixture("scene/texture_ops.txt");
  ASSERT_FALSE(text.empty());
  std::istringstream in(std::string(text.begin(), text.end()));
  FillPrecalcColors();
  for (int t = 0; t < 3; ++t)
    for (int v = 0; v < 256; ++v) {
      int want = -1;
      in >> want;
      ASSERT_TRUE(in);
      EXPECT_EQ(precalc_colors[t][v], want) << "table " << t << " entry " << v;
    }
}

TEST(TextureOps, GlowCurvesAndGains) {
  FillPrecalcColors();
  struct Row {
    int mode;
    unsigned short colour;
    unsigned char in, r, g, b;
  } rows[] = {
      {1, 0, 255, 253, 253, 253}, {1, 0, 200, 122, 122, 122}, {1, 0, 128, 32, 32, 32}, {1, 0, 16, 0, 0, 0},
      {2, 0, 255, 254, 254, 254}, {2, 0, 200, 156, 156, 156}, {2, 0, 128, 64, 64, 64}, {2, 0, 16, 1, 1, 1},
      {3, 0x0F0, 10, 0, 37, 0},   {3, 0x0F0, 68, 0, 255, 0},  {3, 0x0F0, 69, 0, 255, 0}, {3, 0x0F0, 255, 0, 255, 0},
      {3, 0x421, 100, 25, 50, 100},
  };
  for (const Row& row : rows) {
    IMAGE_DATAS image = OnePixel(row.in, row.in, row.in, 77);
    unsigned char* glow = OverglowTexture(&image, row.colour, row.mode);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow[0], row.r) << "mode " << row.mode << " value " << int(row.in);
    EXPECT_EQ(glow[1], row.g) << "mode " << row.mode << " value " << int(row.in);
    EXPECT_EQ(glow[2], row.b) << "mode " << row.mode << " value " << int(row.in);
    EXPECT_EQ(glow[3], 77);
    free(glow);
    ImageFree(&image);
  }
  IMAGE_DATAS image = OnePixel(1, 2, 3, 4);
  for (int mode : {0, 4, -1}) EXPECT_EQ(OverglowTexture(&image, 0xFFF, mode), nullptr) << mode;
  ImageFree(&image);
}

TEST(TextureOps, ReductionSizes) {
  struct Row {
    int w, h, bpp;
    unsigned flags;
    int w2, h2;  // 0: unchanged
  } rows[] = {
      {300, 200, 4, 0x100, 0, 0},       {4096, 4096, 1, 0x800, 1024, 1024}, {4096, 2048, 1, 0x800, 512, 512},
      {600, 600, 4, 0x900, 512, 512},   {400, 400, 4, 0x900, 256, 256},     {300, 257, 4, 0x40000, 150, 128},
      {256, 1024, 4, 0x40000, 0, 0},    {129, 129, 1, 0x1000, 128, 128},    {128, 400, 1, 0x1000, 0, 0},
      {300, 300, 4, 0x1900, 256, 256},  {1000, 900, 1, 0x40800, 500, 450},  {300, 300, 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    IMAGE_DATAS image = Pattern(r.w, r.h, r.bpp);
    unsigned char* before = image.data;
    unsigned char* got = ReDim(&image, r.flags);
    if (r.w2 == 0) {
      EXPECT_EQ(got, nullptr) << r.w << "x" << r.h << " flags " << r.flags;
      EXPECT_EQ(image.data, before);
      EXPECT_EQ(image.width, r.w);
      EXPECT_EQ(image.height, r.h);
    } else {
      EXPECT_EQ(got, image.data);
      EXPECT_EQ(image.width, r.w2) << r.w << "x" << r.h << " flags " << r.flags;
      EXPECT_EQ(image.height, r.h2) << r.w << "x" << r.h << " flags " << r.flags;
      EXPECT_EQ(image.grayscale, r.bpp == 1);
    }
    ImageFree(&image);
  }
  EXPECT_EQ(ReDim(nullptr, 0x800), nullptr);
}

TEST(TextureOps, ReducedPixelsMatchNumpy) {
  std::vector<unsigned char> text = ReadFixture("scene/texture_ops.txt");
  std::istringstream in(std::string(text.begin(), text.end()));
  std::string line;
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  int cases = 0;
  int w, h, bpp, w2, h2;
  unsigned flags;
  std::string digest;
  while (in >> w >> h >> bpp >> flags >> w2 >> h2 >> digest) {
    IMAGE_DATAS image = Pattern(w, h, bpp);
    ASSERT_NE(ReDim(&image, flags), nullptr);
    ASSERT_EQ(image.width, w2);
    ASSERT_EQ(image.height, h2);
    EXPECT_EQ(Sha256Hex(image.data, static_cast<size_t>(w2) * h2 * bpp), digest) << w << "x" << h << " flags " << flags;
    ImageFree(&image);
    ++cases;
  }
  EXPECT_EQ(cases, 4);
}

class TextureReload : public RenderedSceneTest {
 protected:
  void TearDown() override {
    q->GlowTextures = 0;
    q->nbVegetals = 0;
    q->VegetalShadowBase = 1700;
    RenderedSceneTest::TearDown();
  }
  // A present w x h slot of one colour, pixels owned by the slot.
  void Slot(int s, int w, int h, unsigned char value) { SolidTexture(q, s, w, h, value); }
  const unsigned char* Pixels(int number, int* w, int* h) {
    bool m = false;
    const CTextureAPI* t = api->textureContainer->get(number);
    return t ? DuzodTexturePixels(t->getApiID(), w, h, &m) : nullptr;
  }
};

TEST_F(TextureReload, FromRawMakesTheGlowCopyOrSharesTheColourTexture) {
  FillPrecalcColors();
  Slot(4, 2, 2, 200);
  q->Textures[4].GlowMode = 2;
  q->UpdateTextureFromRaw(4);
  int w = 0, h = 0;
  const unsigned char* glow = Pixels(4 + 2048, &w, &h);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(glow[0], 156);
  q->Textures[4].GlowMode = 0;
  q->UpdateTextureFromRaw(4);
  const CTextureAPI* colour = api->textureContainer->get(4);
  const CTextureAPI* shared = api->textureContainer->get(4 + 2048);
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->shared);
  EXPECT_EQ(shared->getApiID(), colour->getApiID());
}

TEST_F(TextureReload, GlowSwitchDecidesWhetherReloadsMakeGlowCopies) {
  FillPrecalcColors();
  Slot(2, 4, 4, 128);
  q->Textures[2].GlowMode = 1;
  q->ShiftTexture(true);
  EXPECT_EQ(q->GlowTextures, 1);
  EXPECT_EQ(api->IsActiveTexture(2 + 2048), 1);
  q->ShiftTexture(false);
  EXPECT_EQ(q->GlowTextures, 0);
  EXPECT_EQ(api->IsActiveTexture(2 + 2048), 0);
  q->ReloadTextureAndBumpMap(2);
  EXPECT_EQ(api->IsActiveTexture(2), 1);
  EXPECT_EQ(api->IsActiveTexture(2 + 2048), 0);
  q->GlowTextures = 1;
  q->ReloadTextures();
  int w, h;
  const unsigned char* glow = Pixels(2 + 2048, &w, &h);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow[0], 32);
}

TEST_F(TextureReload, ReducedAndFullVariantsOnlyForReducedSlots) {
  Slot(6, 128, 128, 90);  // small enough for the renderer to keep its size
  TextureSlot& t = q->Textures[6];
  t.Reduced = static_cast<unsigned char*>(calloc(512 * 512 * 4, 1));
  t.FullOnRenderer = 0;
  struct Step {
    short status;
    int mode;
    int width;  // on the renderer afterwards, 0 none
    int full;
  } steps[] = {
      {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 666, 0, 0},  // bit 0 clear: nothing, whatever the mode
      {1, 1, 128, 1}, {1, 1, 128, 1},            // already full: nothing new
      {1, 0, 512, 0},  {1, 666, 512, 0}, {1, 7, 512, 0},
  };
  // The renderer may scale what it is given: compare with plain creations of both sizes.
  auto widthFor = [&](int side) {
    api->CreateTexture(100, side, side, reinterpret_cast<char*>(t.Reduced), side, side, 1);
    const int w = api->GetWidthTexture(100);
    api->FreeTexture(100);
    return w;
  };
  const int full = widthFor(128), reduced = widthFor(512);
  ASSERT_NE(full, reduced);
  for (const Step& s : steps) {
    t.Status = s.status;
    q->SetTextureTo(6, s.mode);
    const int want = s.width == 128 ? full : s.width == 512 ? reduced : 0;
    EXPECT_EQ(api->IsActiveTexture(6) ? api->GetWidthTexture(6) : 0, want) << "mode " << s.mode;
    EXPECT_EQ(t.FullOnRenderer, s.full) << "mode " << s.mode;
  }
  free(t.Reduced);
  t.Reduced = nullptr;
  t.FullOnRenderer = 1;
  q->SetTextureTo(6, 0);  // no reduced copy: nothing is re-created
  EXPECT_EQ(t.FullOnRenderer, 1);
}

TEST_F(TextureReload, UploadTakesTheBufferAndGlowsOnlyFullWhite) {
  q->GlowTextures = 1;
  unsigned char* rgba = static_cast<unsigned char*>(malloc(8));
  const unsigned char px[8] = {255, 254, 255, 9, 0, 255, 10, 200};
  memcpy(rgba, px, 8);
  q->UploadTexture(11, reinterpret_cast<char*>(rgba), 2, 1);
  EXPECT_EQ(q->Textures[11].Pixels, rgba);
  EXPECT_EQ(q->Textures[11].Present, 1);
  int w, h;
  const unsigned char* glow = Pixels(11 + 2048, &w, &h);
  ASSERT_NE(glow, nullptr);
  // Created without alpha: the renderer stores 255 there.
  const unsigned char want[8] = {255, 0, 255, 255, 0, 255, 0, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(glow[i], want[i]) << i;
  q->UploadTexture(448, reinterpret_cast<char*>(rgba), 2, 1);  // outside the slots: nothing
  EXPECT_EQ(q->Textures[11].Pixels, rgba);
}

TEST_F(TextureReload, FrameStepTakesOnlyChangedSlotsAndClearsTheFlags) {
  std::vector<unsigned char> rgba(4 * 4 * 4, 60), heights(40 * 40, 9);
  q->InitTexture(3, reinterpret_cast<char*>(rgba.data()), 4, 4);
  q->InitBump(3, reinterpret_cast<char*>(heights.data()), 40, 40);
  Slot(5, 2, 2, 70);  // present, never flagged
  TextureSlot& b = q->BumpMaps[3];
  b.Packed = static_cast<unsigned char*>(malloc(8));  // a copy of heights before the change
  b.PackedSize = 8;
  ASSERT_EQ(q->TextureUpdates[3].TextureChanged, 1);
  ASSERT_EQ(q->TextureUpdates[3].BumpChanged, 1);
  UpdateChangedTextures(q);
  int w = 0, h = 0;
  const unsigned char* colour = Pixels(3, &w, &h);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(colour[0], 60);
  EXPECT_NE(Pixels(3 + 448, &w, &h), nullptr);  // the normal map
  EXPECT_EQ(w, 40);
  EXPECT_EQ(b.Packed, nullptr);
  EXPECT_EQ(b.PackedSize, 0);
  EXPECT_NE(b.Pixels, nullptr);
  EXPECT_EQ(Pixels(5, &w, &h), nullptr);
  EXPECT_EQ(q->TextureUpdates[3].TextureChanged, 0);
  EXPECT_EQ(q->TextureUpdates[3].BumpChanged, 0);
  // Nothing flagged: nothing made again.
  q->Renderer->FreeTexture(3);
  UpdateChangedTextures(q);
  EXPECT_EQ(Pixels(3, &w, &h), nullptr);
}

TEST_F(TextureReload, VegetalShadowTexturesStayBelowTheGlowNumbers) {
  q->HighPrecision = 1;
  q->ShadowMapsVegetalsReload();
  EXPECT_FLOAT_EQ(SMALLF, 0.000001f);
  EXPECT_FLOAT_EQ(SMALLF3, 0.001f);
  q->HighPrecision = 0;
  q->ShadowMapsVegetalsReload();
  EXPECT_FLOAT_EQ(SMALLF2, 0.001f);

  CVegetalParams params{};
  params.shadow = 1.0f;
  CVegetal vegetals[3];
  unsigned char maps[3][4] = {{10, 20, 30, 40}, {1, 2, 3, 4}, {5, 6, 7, 8}};
  for (int v = 0; v < 3; ++v) {
    vegetals[v].params = &params;
    q->Vegetals[v].Near = &vegetals[v];
    q->VegetalShadowSizes[v] = 2;
    q->VegetalShadowMaps[v] = maps[v];
  }
  q->nbVegetals = 3;
  q->VegetalShadowBase = 2046;  // vegetal 2 would land on the first glow number
  q->BumpMapsOn = 0;
  q->Ambient.Init(0.5f, 1.5f, 0.0f);
  q->ShadowMapsVegetalsReload();
  int w, h;
  const unsigned char* first = Pixels(2046, &w, &h);
  EXPECT_NE(first, nullptr);
  if (first) {
    EXPECT_EQ(w, 2);
    const unsigned char want[4] = {127, 255, 0, 10};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(first[i], want[i]) << i;
    EXPECT_EQ(first[15], 40);
  }
  EXPECT_EQ(api->IsActiveTexture(2047), 1);
  EXPECT_EQ(api->IsActiveTexture(2048), 0);
  for (int v = 0; v < 3; ++v) {
    q->Vegetals[v].Near = nullptr;
    q->VegetalShadowMaps[v] = nullptr;
    q->VegetalShadowSizes[v] = 0;
  }
}
