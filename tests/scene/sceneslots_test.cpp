// Texture slot loaders over the shared scene: files by extension, resampling,
// grey widening and opacity, checkerboards, blank slots, PNG copies (checked by
// PIL) made at once and by background workers, glow copies and failures.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "render/texture.h"
#include "render/textureslot.h"
#include "scene/editorhooks.h"
#include "scene_fixture.h"
#include "temp_dir.h"

namespace {

const char* kPilDecode =
    "/usr/bin/python3 -c \"import sys; from PIL import Image; "
    "[sys.stdout.buffer.write(Image.open(n).convert('RGBA').tobytes()) for n in sys.argv[1:]]\" ";

// The RGBA bytes PIL decodes from PNGs held in memory, one after the other, in
// one run of python; empty when PIL is missing.
std::vector<unsigned char> PilDecode(const std::vector<std::vector<unsigned char>>& pngs) {
  TempDir dir;
  std::string names;
  for (size_t i = 0; i < pngs.size(); ++i) {
    const std::string name = dir.File("copy" + std::to_string(i) + ".png");
    WriteBytes(name, pngs[i]);
    names += " " + name;
  }
  std::vector<unsigned char> out;
  FILE* p = popen((std::string(kPilDecode) + names + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  unsigned char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.insert(out.end(), buffer, buffer + n);
  pclose(p);
  return out;
}

bool HavePil() { return system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0; }

std::vector<unsigned char> Rgba(const unsigned char* p) { return {p[0], p[1], p[2], p[3]}; }

class SceneSlots : public RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    SceneSlotsBind(q);
    SetCompressTexture(0);
    q->GlowTextures = 0;
  }
  void TearDown() override {
    q->WaitThreads();
    SetCompressTexture(0);
    TextureStripShownHook = nullptr;
    InitTRenderTexturesHook = nullptr;
    q->GlowTextures = 0;
    RenderedSceneTest::TearDown();
    SceneSlotsBind(nullptr);
  }
  const unsigned char* Texel(int slot, int x, int y) {
    const TextureSlot& t = q->Textures[slot];
    return t.Pixels + 4 * (static_cast<size_t>(y) * t.Width + x);
  }
  // The renderer texture's texel (x, y) and its size.
  const unsigned char* RendererTexel(int number, int x, int y) {
    bool m = false;
    int width = 0, height = 0;
    const CTextureAPI* t = api->textureContainer->get(number);
    const unsigned char* p = t ? DuzodTexturePixels(t->getApiID(), &width, &height, &m) : nullptr;
    return p ? p + 4 * (static_cast<size_t>(y) * width + x) : nullptr;
  }
  std::vector<unsigned char> Pixels(int slot) {
    const TextureSlot& t = q->Textures[slot];
    return std::vector<unsigned char>(t.Pixels, t.Pixels + static_cast<size_t>(t.Width) * t.Height * 4);
  }
};

// Background copies: the suite name puts them in the ThreadSanitizer run.
class SceneSlotThreads : public SceneSlots {};

TEST_F(SceneSlots, FilesLandResampledWithTheirAlphaFromOpacity) {
  const std::string rgb = FixturePath("scene/slots_rgb_300x200.png");
  const std::string grey = FixturePath("scene/slots_grey_64.png");
  struct Row {
    const char* name;
    std::string path;
    int opacity;
    int width, height;
    std::vector<unsigned char> topLeft, bottomRight;  // slot texels
    int rendererAlpha;
  } rows[] = {
      {"rgb opaque", rgb, 100, 384, 256, {10, 20, 30, 255}, {120, 130, 250, 255}, 255},
      {"rgb half", rgb, 50, 384, 256, {10, 20, 30, 127}, {120, 130, 250, 127}, 127},
      {"grey opaque", grey, 100, 128, 128, {200, 200, 200, 255}, {90, 90, 90, 255}, 255},
      {"grey half", grey, 50, 128, 128, {200, 200, 200, 127}, {90, 90, 90, 127}, 127},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(LoadTexture(5, r.path.c_str(), r.opacity, 0, 0, 0, 0), 1);
    const TextureSlot& t = q->Textures[5];
    EXPECT_EQ(t.Present, 1);
    EXPECT_EQ(t.HasAlpha, 0);
    EXPECT_EQ(t.Opacity, r.opacity);
    ASSERT_EQ(t.Width, r.width);
    ASSERT_EQ(t.Height, r.height);
    EXPECT_EQ(Rgba(Texel(5, 0, 0)), r.topLeft);
    EXPECT_EQ(Rgba(Texel(5, r.width - 1, r.height - 1)), r.bottomRight);
    const unsigned char* on = RendererTexel(5, 0, 0);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on[3], r.rendererAlpha);
    ASSERT_NE(t.Packed, nullptr);
  }
}

TEST_F(SceneSlots, UnreadableFilesLeaveTheSlotAsItWas) {
  TempDir dir;
  const std::vector<unsigned char> png = ReadFixture("scene/slots_rgb_300x200.png");
  WriteBytes(dir.File("png.gif"), png);
  WriteBytes(dir.File("empty.png"), {});
  // The PNG cut to its first 60 bytes, and a DDS file of other bytes: the
  // readers refuse both.
  WriteBytes(dir.File("cut.png"), std::vector<unsigned char>(png.begin(), png.begin() + 60));
  WriteBytes(dir.File("png.dds"), png);
  ASSERT_EQ(InitTextureZero(3, 16), 1);
  const unsigned char* pixels = q->Textures[3].Pixels;
  struct Row {
    const char* name;
    int slot;
    std::string path;
    int (*load)(int, const char*, int, int, int, int, int);
  } rows[] = {
      {"missing file", 3, dir.File("none.png"), LoadTexture},
      {"PNG bytes to the GIF reader", 3, dir.File("png.gif"), LoadTextureGIF},
      {"PNG bytes to the JPEG 2000 reader", 3, dir.File("png.gif"), LoadTextureJP2},
      {"PNG bytes to the JPEG reader", 3, dir.File("png.gif"), LoadTextureJPG},
      {"missing BMP", 3, dir.File("none.bmp"), LoadTextureBMP},
      {"empty PNG", 3, dir.File("empty.png"), LoadTexture},
      {"PNG cut short", 3, dir.File("cut.png"), LoadTexture},
      {"PNG bytes to the DDS reader", 3, dir.File("png.dds"), LoadTextureDDS},
      {"slot 448", 448, FixturePath("scene/slots_rgb_300x200.png"), LoadTexture},
      {"slot -1", -1, FixturePath("scene/slots_rgb_300x200.png"), LoadTexture},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.load(r.slot, r.path.c_str(), 100, 0, 0, 0, 0), 0);
    if (r.slot == 3) {
      EXPECT_NE(std::string(TextureLoadFailure()).find(r.path), std::string::npos);
    }
    EXPECT_EQ(q->Textures[3].Pixels, pixels);
    EXPECT_EQ(q->Textures[3].Width, 16);
  }
  EXPECT_EQ(q->Textures[4].Present, 0);
  EXPECT_EQ(LoadTexture(4, dir.File("none.png").c_str(), 100, 0, 0, 0, 0), 0);
  EXPECT_EQ(q->Textures[4].Present, 0);
  EXPECT_EQ(q->Textures[4].Pixels, nullptr);
}

TEST_F(SceneSlots, AddTextureChoosesTheLoaderByExtension) {
  TempDir dir;
  const std::vector<unsigned char> png = ReadFixture("scene/slots_rgb_300x200.png");
  const std::vector<unsigned char> gif = ReadFixture("scene/slots_red_8x8.gif");
  struct Row {
    const char* name;
    const std::vector<unsigned char>* bytes;
    bool loads;
    int width;
  } rows[] = {
      {"a.png", &png, true, 384},  {"a.webp", &png, true, 384},  {"noextension", &png, true, 384},
      {"b.PNG", &png, true, 384},  {"c.Gif", &gif, true, 128},   {"png.Gif", &png, false, 0},
      {"png.jp2", &png, false, 0}, {"png.J2K", &png, false, 0},  {"png.jpeg", &png, false, 0},
      {"png.JPG", &png, false, 0}, {"png.tiff", &png, false, 0}, {"png.tif", &png, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteBytes(dir.File(r.name), *r.bytes);
    const int expected = q->GetIndexTextureNotUsed();
    const int slot = AddTexture(dir.File(r.name).c_str(), 100, 0, 0, 0, 0);
    if (!r.loads) {
      EXPECT_EQ(slot, -1);
      EXPECT_EQ(q->Textures[expected].Present, 0);
      continue;
    }
    ASSERT_EQ(slot, expected);
    EXPECT_EQ(q->Textures[slot].Width, r.width);
  }
  // The GIF's one colour.
  const int red = AddTexture(dir.File("c.Gif").c_str(), 100, 0, 0, 0, 0);
  ASSERT_GE(red, 0);
  EXPECT_EQ(Rgba(Texel(red, 3, 3)), (std::vector<unsigned char>{250, 0, 0, 255}));
  const int board = AddTexture("BLENDER", 100, 0, 0, 0, 0);
  ASSERT_GE(board, 0);
  EXPECT_EQ(q->Textures[board].Width, 256);
}

TEST_F(SceneSlots, AddTextureWithEverySlotInUseLoadsNothing) {
  for (int s = 0; s < SCENE_SLOTS; ++s) q->Textures[s].Present = 1;
  EXPECT_EQ(AddTexture(FixturePath("scene/slots_rgb_300x200.png").c_str(), 100, 0, 0, 0, 0), -1);
  EXPECT_EQ(AddTexture("BLENDER", 100, 0, 0, 0, 0), -1);
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    EXPECT_EQ(q->Textures[s].Pixels, nullptr);
    q->Textures[s].Present = 0;
  }
  EXPECT_EQ(GetNumTexture(), 0);
  for (int s = 0; s < 256; ++s) q->Textures[s].Present = 1;
  EXPECT_EQ(GetNumTexture(), -1);
  for (int s = 0; s < 256; ++s) q->Textures[s].Present = 0;
}

TEST_F(SceneSlots, CheckerboardsFollowTheColourSequence) {
  RCH = 80, GCH = 33, BCH = 57;
  ASSERT_EQ(LoadCheckBoardTexture(7, "ignored", 100, 0, 0, 0, 0), 1);
  EXPECT_EQ(q->Textures[7].Width, 256);
  EXPECT_EQ(Rgba(Texel(7, 0, 0)), (std::vector<unsigned char>{160, 66, 114, 255}));
  EXPECT_EQ(Rgba(Texel(7, 32, 0)), (std::vector<unsigned char>{240, 99, 171, 255}));
  EXPECT_EQ(Rgba(Texel(7, 32, 32)), (std::vector<unsigned char>{160, 66, 114, 255}));
  EXPECT_EQ(Rgba(Texel(7, 255, 192)), (std::vector<unsigned char>{240, 99, 171, 255}));
  // Red does not dominate (11, 75, b): the colour is not rotated; b is random.
  EXPECT_EQ(RCH, 11);
  EXPECT_EQ(GCH, 75);
  EXPECT_GE(BCH, 0);
  EXPECT_LT(BCH, 85);
  const int blue = BCH;
  ASSERT_EQ(LoadCheckBoardTexture(8, nullptr, 100, 0, 0, 0, 0), 1);
  EXPECT_EQ(Rgba(Texel(8, 0, 0)), (std::vector<unsigned char>{22, 150, static_cast<unsigned char>(2 * blue), 255}));
  ASSERT_NE(q->Textures[8].Packed, nullptr);
}

TEST_F(SceneSlots, SurfaceCodes) {
  const int rows[][2] = {{50038, -1}, {50048, -11}, {50058, -21}, {50059, 50059}, {50037, 50037}, {5, 5}};
  for (const auto& r : rows) EXPECT_EQ(GetTextureNT(r[0]), r[1]) << r[0];
}

TEST_F(SceneSlots, BlankSlotAndImagesKeptAtTheirSize) {
  texture_zero_init = 0;
  ASSERT_EQ(InitTextureZero(0, 16), 1);
  EXPECT_EQ(texture_zero_init, 1);
  EXPECT_EQ(q->Textures[0].IsTextureZero, 1);
  EXPECT_EQ(q->Textures[0].Width, 16);
  EXPECT_EQ(Rgba(Texel(0, 15, 15)), (std::vector<unsigned char>{255, 255, 255, 255}));
  EXPECT_EQ(InitTextureZero(1, 0), 0);
  EXPECT_EQ(q->Textures[1].Present, 0);

  IMAGE_DATAS image = {};
  ASSERT_TRUE(ImageAllocate(&image, 100, 60, 4));
  for (int i = 0; i < 100 * 60 * 4; ++i) image.data[i] = static_cast<unsigned char>(i * 7);
  image.alpha = 1;
  ASSERT_EQ(LoadTextureIM(2, &image, 100, 0, 0, 0, 0), 1);
  EXPECT_EQ(q->Textures[2].Width, 100);
  EXPECT_EQ(q->Textures[2].Height, 60);
  EXPECT_NE(q->Textures[2].Pixels, image.data);
  EXPECT_EQ(memcmp(q->Textures[2].Pixels, image.data, 100 * 60 * 4), 0);
  EXPECT_EQ(q->Textures[2].HasAlpha, 1);
  ASSERT_EQ(LoadTexturePTR(9, reinterpret_cast<char*>(image.data), 100, 60, 100, 0, 0, 0, 0), 1);
  EXPECT_EQ(q->Textures[9].Width, 128);
  EXPECT_EQ(q->Textures[9].Height, 128);
  EXPECT_EQ(q->Textures[9].HasAlpha, 1);
  ImageFree(&image);
}

TEST_F(SceneSlots, PngCopiesDecodeWithPilToTheSlotPixels) {
  ASSERT_TRUE(HavePil()) << "/usr/bin/python3 cannot import PIL: install python3-pil (tools/dev.sh does)";
  IMAGE_DATAS image = {};
  ASSERT_TRUE(ImageAllocate(&image, 128, 128, 4));
  for (int i = 0; i < 128 * 128 * 4; ++i) image.data[i] = static_cast<unsigned char>((i * 13) ^ (i >> 7));
  image.alpha = 1;
  std::vector<std::vector<unsigned char>> copies;
  std::vector<unsigned char> expected;
  auto take = [&](int slot) {
    const TextureSlot& t = q->Textures[slot];
    ASSERT_NE(t.Packed, nullptr) << slot;
    copies.emplace_back(t.Packed, t.Packed + t.PackedSize);
    const std::vector<unsigned char> pixels = Pixels(slot);
    expected.insert(expected.end(), pixels.begin(), pixels.end());
  };
  for (int background : {0, 1}) {  // at once, then by workers
    SetCompressTexture(background);
    const int slot = 20 + background;
    ASSERT_EQ(LoadTexture(slot + 10, FixturePath("scene/slots_rgb_300x200.png").c_str(), 100, 0, 0, 0, 0), 1);
    ASSERT_EQ(LoadTexturePTR(slot, reinterpret_cast<char*>(image.data), 128, 128, 100, 0, 0, 0, 0), 1);
    q->WaitThreads();
    take(slot);
    take(slot + 10);
  }
  // After painting, the copy holds the new pixels with their alpha.
  SetCompressTexture(0);
  q->Textures[20].Pixels[3] = 7;
  UpdateTextureAfterPaintingOrPaste(20);
  take(20);
  EXPECT_TRUE(PilDecode(copies) == expected);
  ImageFree(&image);
}

TEST_F(SceneSlotThreads, BackgroundCopiesStayWithinSeventeenAndReloadsWait) {
  SetCompressTexture(1);
  std::vector<unsigned char> rgba(128 * 128 * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 31 + (i >> 10));
  for (int round = 0; round < 2; ++round)  // the second round reloads slots still being compressed
    for (int s = 0; s < 24; ++s) {
      rgba[0] = static_cast<unsigned char>(s + round);
      ASSERT_EQ(LoadTexturePTR(s, reinterpret_cast<char*>(rgba.data()), 128, 128, 100, 0, 0, 0, 0), 1);
      int busy = 0;
      for (int k = 0; k < SCENE_SLOTS; ++k) busy += q->TextureCompressing[k].load();
      EXPECT_LE(busy, SLOT_COMPRESS_WORKERS);
    }
  q->WaitThreads();
  for (int s = 0; s < 24; ++s) {
    EXPECT_EQ(q->TextureCompressing[s].load(), 0);
    const TextureSlot& t = q->Textures[s];
    ASSERT_NE(t.Packed, nullptr) << s;
    IMAGE_DATAS back = {};
    _READ_PNG_FROM_MEM(reinterpret_cast<const char*>(t.Packed), t.PackedSize, &back, 0, 255);
    ASSERT_EQ(back.width, 128);
    EXPECT_EQ(memcmp(back.data, t.Pixels, 128 * 128 * 4), 0) << s;
    EXPECT_EQ(back.data[0], s + 1);
    ImageFree(&back);
  }
}

TEST_F(SceneSlots, GlowCopiesAndTheTextureStrip) {
  FillPrecalcColors();
  q->GlowTextures = 1;
  TextureStripShownHook = [] { return 1; };
  InitTRenderTexturesHook = [] { return 7; };
  NBRE_TEXTURES_TRENDER = 0;
  ASSERT_EQ(InitTextureZero(6, 8), 1);
  const CTextureAPI* shared = api->textureContainer->get(6 + 2048);
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->shared);
  EXPECT_EQ(NBRE_TEXTURES_TRENDER, 7);
  // Glow mode 2 turns 255 into 254 in the copy.
  GetTextureRaw(6, 100, 2, 0, 0, 0, 0);
  const unsigned char* glow = RendererTexel(6 + 2048, 0, 0);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow[0], 254);
  EXPECT_EQ(q->Textures[6].GlowMode, 2);
}

TEST_F(SceneSlots, WithoutASceneNothingIsLoaded) {
  SceneSlotsBind(nullptr);
  const std::string rgb = FixturePath("scene/slots_rgb_300x200.png");
  EXPECT_EQ(LoadTexture(1, rgb.c_str(), 100, 0, 0, 0, 0), 0);
  EXPECT_EQ(AddTexture(rgb.c_str(), 100, 0, 0, 0, 0), -1);
  EXPECT_EQ(InitTextureZero(1, 8), 0);
  EXPECT_EQ(GetNumTexture(), -1);
  EXPECT_EQ(q->Textures[1].Present, 0);
  SceneSlotsBind(q);
}

}  // namespace
