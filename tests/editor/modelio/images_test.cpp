// Image files for the texture dialogs: names completed with the textures
// folder, height fields from pictures (0.3 R + 0.6 G + 0.1 B truncated, alpha
// for the raw grey map, grey pictures as they are) and from raw files (sides up
// to 1,024, a short file refused), and the bump map fitted to a new texture.
// Pictures are written by PIL, raw files by python's struct.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "editor/dialogs/bridges.h"       // InfosRaw_raw
#include "editor/dialogs/imagedialogs.h"  // bumpload
#include "editor/modelio/images.h"
#include "editor/state/folders.h"  // current_path_textures
#include "foundation/hostwindows.h"  // POK_INFO_Text
#include "render/textureslot.h"
#include "scene/qel.h"
#include "temp_dir.h"

namespace {

// Writes the pictures and raw files of these tests into the folder.
const char kImagesScript[] = R"PY(
import struct, sys
from PIL import Image
d = sys.argv[1] + '/'
rgb = Image.new('RGB', (128, 1), (0, 0, 0))
for i, c in enumerate([(255, 0, 0), (0, 255, 0), (0, 0, 255)]): rgb.putpixel((i, 0), c)
rgb.save(d + 'rgb.png')
rgba = Image.new('RGBA', (128, 1), (10, 20, 30, 0))
for i, c in enumerate([(255, 0, 0, 7), (0, 255, 0, 200), (0, 0, 255, 255)]): rgba.putpixel((i, 0), c)
rgba.save(d + 'rgba.png')
grey = Image.new('L', (128, 128))
grey.putdata([(i + 3 * j) % 251 for j in range(128) for i in range(128)])
grey.save(d + 'grey.png')
Image.new('RGB', (256, 256), (40, 50, 60)).save(d + 'tex256.png')
def raw(name, w, h, n):
    open(d + name, 'wb').write(struct.pack('<ii', w, h) + bytes((i * 7 + 3) % 256 for i in range(n)))
raw('ok.raw', 1024, 1, 1024)
raw('wide.raw', 1025, 1, 1025)
raw('short.raw', 4, 4, 15)
Image.new('RGB', (128, 128), (90, 20, 160)).save(d + 'whole.png')
open(d + 'cut.png', 'wb').write(open(d + 'whole.png', 'rb').read()[:60])
)PY";

unsigned char ImgGrey(int i, int j) { return (unsigned char)((i + 3 * j) % 251); }

std::vector<unsigned char> ImgRow(const unsigned char* p, int n) { return std::vector<unsigned char>(p, p + n); }

class TextureDialogImages : public ::testing::Test {
 protected:
  enum { SLOT = 5 };
  TempDir dir;

  void SetUp() override {
    const std::string script = dir.File("make.py");
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(kImagesScript, f);
    fclose(f);
    ASSERT_EQ(system(("/usr/bin/python3 " + script + " " + dir.path).c_str()), 0)
        << "python3 with PIL is needed: apt-get install python3-pil";
    snprintf(current_path_textures, sizeof current_path_textures, "%s", dir.path.c_str());
    SceneSlotsBind(&Scene);
    SetCompressTexture(0);
    bumpload = rawload = 0;
  }
  void TearDown() override {
    Scene.WaitThreads();
    Scene.EraseTexture(SLOT);
    Scene.EraseBump(SLOT);
    SceneSlotsBind(nullptr);
    free(InfosRaw_raw);
    InfosRaw_raw = nullptr;
    InfosRaw_x = InfosRaw_y = 0;
    bumpload = rawload = 0;
  }
  void LoadBump(const char* name, bool raw) {
    bumpload = 1;
    rawload = raw ? 1 : 0;
    LoadTextureFromDialog(SLOT, name);
    bumpload = rawload = 0;
  }
};

TEST_F(TextureDialogImages, PicturesBecomeHeightFields) {
  struct Row {
    const char* what;
    const char* file;
    int into;  // 0 LoadRaw, 1 the slot's bump map, 2 the raw grey map through the texture dialog
    std::vector<unsigned char> first;
  } rows[] = {
      {"grey of red, green, blue", "rgb.png", 0, {76, 153, 25, 0}},
      {"alpha only", "rgba.png", 0, {7, 200, 255, 0}},
      {"bump map: grey, not alpha", "rgba.png", 1, {76, 153, 25, 18}},
      {"bump map to the raw grey map", "rgb.png", 2, {76, 153, 25, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.into == 0) {
      LoadRaw(r.file);
    } else {
      LoadBump(r.file, r.into == 2);
    }
    const TextureSlot& b = Scene.BumpMaps[SLOT];
    const unsigned char* p = r.into == 1 ? b.Pixels : InfosRaw_raw;
    ASSERT_NE(p, nullptr);
    // 128 x 1 pictures come resampled to 128 x 128.
    EXPECT_EQ(r.into == 1 ? b.Width : InfosRaw_x, 128);
    EXPECT_EQ(r.into == 1 ? b.Height : InfosRaw_y, 128);
    EXPECT_EQ(ImgRow(p, 4), r.first);
    EXPECT_EQ(ImgRow(p + 127 * 128, 4), r.first);
  }
  EXPECT_EQ(Scene.Textures[SLOT].Present, 0);
}

TEST_F(TextureDialogImages, GreyPicturesKeepTheirBytes) {
  LoadRaw((dir.path + "/grey.png").c_str());
  LoadBump("grey.png", false);
  const TextureSlot& b = Scene.BumpMaps[SLOT];
  ASSERT_TRUE(InfosRaw_raw && b.Present && b.Pixels);
  ASSERT_EQ(InfosRaw_x, 128);
  ASSERT_EQ(InfosRaw_y, 128);
  ASSERT_EQ(b.Width, 128);
  ASSERT_EQ(b.Height, 128);
  for (int j = 0; j < 128; j++)
    for (int i = 0; i < 128; i++) {
      ASSERT_EQ(InfosRaw_raw[j * 128 + i], ImgGrey(i, j)) << i << " " << j;
      ASSERT_EQ(b.Pixels[j * 128 + i], ImgGrey(i, j)) << i << " " << j;
    }
}

TEST_F(TextureDialogImages, RawFilesUpTo1024Wide) {
  LoadRaw("ok.raw");
  ASSERT_NE(InfosRaw_raw, nullptr);
  EXPECT_EQ(InfosRaw_x, 1024);
  EXPECT_EQ(InfosRaw_y, 128);
  for (int i = 0; i < 1024; i++) ASSERT_EQ(InfosRaw_raw[i], (i * 7 + 3) % 256) << i;
  const unsigned char* kept = InfosRaw_raw;
  for (const char* refused : {"wide.raw", "short.raw", "missing.raw"}) {
    SCOPED_TRACE(refused);
    LoadRaw(refused);
    LoadBump(refused, true);
    LoadBump(refused, false);
    EXPECT_EQ(InfosRaw_raw, kept);
    EXPECT_EQ(InfosRaw_x, 1024);
    EXPECT_EQ(Scene.BumpMaps[SLOT].Present, 0);
  }
  LoadBump("ok.raw", false);
  const TextureSlot& b = Scene.BumpMaps[SLOT];
  ASSERT_TRUE(b.Present && b.Pixels);
  EXPECT_EQ(b.Width, 1024);
  EXPECT_EQ(ImgRow(b.Pixels, 1024), ImgRow(InfosRaw_raw, 1024));
}

TEST_F(TextureDialogImages, PicturesThatDoNotDecodeLeaveTheSlotAndSayWhy) {
  LoadTextureFromDialog(SLOT, "tex256.png");
  LoadBump("grey.png", false);
  const TextureSlot& t = Scene.Textures[SLOT];
  const TextureSlot& b = Scene.BumpMaps[SLOT];
  ASSERT_TRUE(t.Present && t.Pixels && b.Present && b.Pixels);
  const unsigned char *texture = t.Pixels, *bump = b.Pixels;
  // A PNG cut to its first 60 bytes: its header and the start of its data.
  for (const bool asBump : {false, true}) {
    SCOPED_TRACE(asBump ? "bump map" : "texture");
    POK_INFO_Text[0] = 0;
    if (asBump)
      LoadBump("cut.png", false);
    else
      LoadTextureFromDialog(SLOT, "cut.png");
    EXPECT_EQ(t.Pixels, texture);
    EXPECT_EQ(t.Width, 256);
    EXPECT_EQ(b.Pixels, bump);
    EXPECT_EQ(b.Width, 128);
    const std::string said = POK_INFO_Text;
    EXPECT_EQ(said.rfind(asBump ? "Bump map not loaded: " : "Texture not loaded: ", 0), 0u) << said;
    EXPECT_NE(said.find(dir.path + "/cut.png"), std::string::npos) << said;
  }
  LoadRaw("cut.png");
  EXPECT_EQ(InfosRaw_raw, nullptr);
}

TEST_F(TextureDialogImages, NewTextureStretchesTheBumpMap) {
  LoadBump("grey.png", false);
  ASSERT_EQ(Scene.BumpMaps[SLOT].Width, 128);
  LoadTextureFromDialog(SLOT, "tex256.png");
  const TextureSlot& t = Scene.Textures[SLOT];
  const TextureSlot& b = Scene.BumpMaps[SLOT];
  ASSERT_TRUE(t.Present);
  ASSERT_EQ(t.Width, 256);
  ASSERT_EQ(t.Height, 256);
  ASSERT_TRUE(b.Present && b.Pixels);
  ASSERT_EQ(b.Width, 256);
  ASSERT_EQ(b.Height, 256);
  for (int j = 0; j < 256; j++)
    for (int i = 0; i < 256; i++) ASSERT_EQ(b.Pixels[j * 256 + i], ImgGrey(i / 2, j / 2)) << i << " " << j;
  // A slot outside the table changes nothing.
  LoadTextureFromDialog(SCENE_SLOTS, "tex256.png");
  LoadTextureFromDialog(-1, "tex256.png");
}

}  // namespace
