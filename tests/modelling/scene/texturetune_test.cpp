// Luminance bump maps, day-light tuning of outdoor textures with the lighting
// colours' backup, and the impostor quarters, on the editor scene's slots.
#include "modelling/scene/texturetune.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/globals.h"  // current_path
#include "image/imagedata.h"
#include "image/png.h"
#include "info_messages.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"
#include "temp_dir.h"

namespace texturetune_test {

class TuneScene : public ::testing::Test {
 protected:
  static std::vector<int>& Reloads() {
    static std::vector<int> r;
    return r;
  }
  void SetUp() override {
    EmptyScene();
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    Scene.Focus = 0;
    Reloads().clear();
    FinetuneReloadHook = [](int slot) { Reloads().push_back(slot); };
  }
  void TearDown() override {
    FinetuneReloadHook = nullptr;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    AMBIENT_save = AMBIENT_SND_save = DAYLIGHT_save = CRGBA{};
    EmptyScene();
  }
  // A w x h texture of one colour in slot s.
  static void Texture(int s, int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) {
    TextureSlot& t = Scene.Textures[s];
    t.Pixels = (unsigned char*)malloc((size_t)w * h * 4);
    for (int i = 0; i < w * h; ++i)
      t.Pixels[4 * i] = r, t.Pixels[4 * i + 1] = g, t.Pixels[4 * i + 2] = b, t.Pixels[4 * i + 3] = a;
    t.Width = w, t.Height = h, t.Present = 1;
  }
  // A box whose faces all name slot nt (none for nt < -1000: no faces).
  static CObject3D* Box(short nt, int status = 0) {
    CObject3D* o = PlacedBox("box", CVector{0, 0, 0}, CVector{1, 1, 1}, status, nt < -1000 ? 0 : nt);
    if (nt < -1000) o->nFaces = 0;
    return o;
  }
  static const unsigned char* Pixel(int s, int x, int y) {
    const TextureSlot& t = Scene.Textures[s];
    return t.Pixels + 4 * (y * t.Width + x);
  }
};

// ---- Bump maps ----

TEST_F(TuneScene, OnlyTheCurrentObjectsSlotGetsABumpMapInItsRelief) {
  Texture(2, 4, 4, 255, 255, 255);
  Texture(3, 8, 2, 255, 255, 255);
  // An older map of another size in slot 3 is replaced.
  char old[4] = {1, 2, 3, 4};
  Scene.InitBump(3, old, 2, 2);
  AddWorld(Box(2));
  AddWorld(Box(3));
  Scene.Focus = 1;
  struct {
    void (*run)();
    int height;
  } reliefs[] = {
      {AutomaticGenerateBumpMaps, 255}, {AutomaticGenerateBumpMapsLow, 127}, {AutomaticGenerateBumpMapsVeryLow, 89}};
  for (const auto& r : reliefs) {
    r.run();
    const TextureSlot& b = Scene.BumpMaps[3];
    ASSERT_TRUE(b.Present);
    ASSERT_EQ(b.Width, 8);
    ASSERT_EQ(b.Height, 2);
    int wrong = 0;
    for (int i = 0; i < 16; ++i) wrong += b.Pixels[i] != r.height;
    EXPECT_EQ(wrong, 0) << r.height;
    EXPECT_FALSE(Scene.BumpMaps[2].Present);
  }
}

// Whatever marks no slot (no faces, indices 448 and above or negative)
// covers every present texture.
TEST_F(TuneScene, NothingChosenCoversEveryPresentTexture) {
  const short kinds[] = {-2000, 448, 1000, -1};
  for (short nt : kinds) {
    EmptyScene();
    Texture(2, 2, 2, 0, 0, 0);
    Texture(7, 2, 2, 255, 0, 0);
    Scene.Textures[9].Present = 1;  // present without pixels
    AddWorld(Box(nt));
    AutomaticGenerateBumpMapsLow();
    ASSERT_TRUE(Scene.BumpMaps[2].Present) << nt;
    ASSERT_TRUE(Scene.BumpMaps[7].Present) << nt;
    EXPECT_EQ(Scene.BumpMaps[2].Pixels[0], 64) << nt;
    EXPECT_EQ(Scene.BumpMaps[7].Pixels[3], 83) << nt;
    EXPECT_FALSE(Scene.BumpMaps[9].Present) << nt;
    EXPECT_FALSE(Scene.BumpMaps[0].Present) << nt;
  }
}

TEST_F(TuneScene, MultipleSelectionTakesTheSelectedObjectsOfTheTableInUse) {
  for (int s : {1, 2, 3, 4}) Texture(s, 2, 2, 255, 255, 255);
  AddWorld(Box(1));
  AddWorld(Box(2));
  AddAdded(Box(3));
  AddAdded(Box(4));
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  AutomaticGenerateBumpMaps();
  EXPECT_FALSE(Scene.BumpMaps[1].Present);
  EXPECT_TRUE(Scene.BumpMaps[2].Present);
  EXPECT_FALSE(Scene.BumpMaps[4].Present);
  TOGGLE_ADDED = 1;
  AutomaticGenerateBumpMaps();
  EXPECT_TRUE(Scene.BumpMaps[4].Present);
  EXPECT_FALSE(Scene.BumpMaps[3].Present);
}

// A chosen slot without pixels is skipped, and does not widen the choice.
TEST_F(TuneScene, AChosenSlotWithoutPixelsChangesNothing) {
  Texture(2, 2, 2, 255, 255, 255);
  Scene.Textures[5].Present = 1;
  AddWorld(Box(5));
  AutomaticGenerateBumpMaps();
  for (int s = 0; s < SCENE_SLOTS; ++s) EXPECT_FALSE(Scene.BumpMaps[s].Present) << s;
}

// ---- Colour tuning ----

void SetLights(float ambient, float second, float day) {
  Scene.Ambient.Init(ambient, ambient, ambient, 1);
  Scene.AmbientSecond.Init(second, second, second, 1);
  Scene.DayLightColor.Init(day, day, day, 1);
}

void ExpectColour(const CRGBA& c, float r, float g, float b, float a, const char* what) {
  EXPECT_FLOAT_EQ(c.r, r) << what;
  EXPECT_FLOAT_EQ(c.g, g) << what;
  EXPECT_FLOAT_EQ(c.b, b) << what;
  EXPECT_FLOAT_EQ(c.a, a) << what;
}

TEST_F(TuneScene, OutdoorTexturesTakeTheDayLightOnceThenTheLightsReset) {
  Texture(1, 2, 2, 200, 100, 51, 33);
  Texture(4, 2, 2, 200, 100, 51);
  Texture(6, 2, 2, 200, 100, 51);
  AddWorld(Box(1, 2));  // outdoor
  AddWorld(Box(1, 0));  // indoor, same texture
  AddWorld(Box(6, 0));  // indoor only
  CObject3D* outdoorAdded = Box(1);
  outdoorAdded->Status2 = 2;
  AddAdded(outdoorAdded);
  CObject3D* flagged = Box(4);
  flagged->Status2 = 10;  // status bit 8 set: not outdoors
  AddAdded(flagged);
  SetLights(0.1f, 0.3f, 0.5f);
  ASSERT_TRUE(FineTuneTexturesLight());
  const unsigned char once[4] = {100, 50, 25, 33};
  EXPECT_EQ(memcmp(Pixel(1, 1, 1), once, 4), 0);
  EXPECT_EQ(Pixel(4, 0, 0)[0], 200);
  EXPECT_EQ(Pixel(6, 0, 0)[0], 200);
  EXPECT_EQ(Reloads(), std::vector<int>{1});
  ExpectColour(Scene.Ambient, 0.1f, 0.1f, 0.1f, 1, "ambient");
  ExpectColour(Scene.DayLightColor, 1, 1, 0.9f, 1, "day light");
  ExpectColour(Scene.AmbientSecond, 0.3f, 0.3f, 0.3f, 1, "second ambient kept");
  // Again: the reset day light only darkens blue.
  ASSERT_TRUE(FineTuneTexturesLight());
  const unsigned char twice[4] = {100, 50, 22, 33};
  EXPECT_EQ(memcmp(Pixel(1, 0, 1), twice, 4), 0);
}

TEST_F(TuneScene, NoOutdoorObjectChangesNothingAndTheCommandSaysSo) {
  Texture(1, 2, 2, 200, 100, 51);
  AddWorld(Box(1, 1));
  SetLights(0.2f, 0.3f, 0.5f);
  InfoMessages shown;
  EXPECT_FALSE(FineTuneTexturesLight());
  EXPECT_FALSE(FineTuneTexturesCommand(true));
  EXPECT_EQ(shown.texts(), std::vector<std::string>{kNothingToDo});
  EXPECT_EQ(Pixel(1, 0, 0)[0], 200);
  EXPECT_TRUE(Reloads().empty());
  ExpectColour(Scene.Ambient, 0.2f, 0.2f, 0.2f, 1, "ambient");
  ExpectColour(Scene.DayLightColor, 0.5f, 0.5f, 0.5f, 1, "day light");
}

TEST_F(TuneScene, BackupAndRestoreOfTheLightsAndTuningFromTheBackup) {
  SetLights(0.2f, 0.3f, 0.4f);
  RestoreColors();  // nothing backed up yet: zeros
  ExpectColour(Scene.Ambient, 0, 0, 0, 0, "ambient");
  ExpectColour(Scene.AmbientSecond, 0, 0, 0, 0, "second ambient");
  ExpectColour(Scene.DayLightColor, 0, 0, 0, 0, "day light");
  SetLights(0.1f, 0.3f, 0.5f);
  BackupColors();
  SetLights(0.9f, 0.9f, 0.9f);
  Texture(3, 1, 1, 200, 100, 51);
  AddWorld(Box(3, 2));
  ASSERT_TRUE(FineTuneTexturesCommand(true));
  EXPECT_EQ(Pixel(3, 0, 0)[0], 100);
  EXPECT_EQ(Pixel(3, 0, 0)[2], 25);
  ExpectColour(Scene.AmbientSecond, 0.9f, 0.9f, 0.9f, 1, "second ambient kept");
  RestoreColors();
  ExpectColour(Scene.Ambient, 0.1f, 0.1f, 0.1f, 1, "ambient restored");
  ExpectColour(Scene.AmbientSecond, 0.3f, 0.3f, 0.3f, 1, "second ambient restored");
  ExpectColour(Scene.DayLightColor, 0.5f, 0.5f, 0.5f, 1, "day light restored");
}

TEST_F(TuneScene, FinetuneTexSkipsSlotsOutsideTheTableOrWithoutPixels) {
  Scene.Textures[5].Present = 1;
  CRGBA f, k;
  f.Init(0, 0, 0, 1);
  k.Init(0.5f, 0.5f, 0.5f, 1);
  for (int s : {-1, 448, 100000, 5}) FinetuneTex(s, f, k);
  EXPECT_TRUE(Reloads().empty());
}

// ---- Impostor quarters ----

// A w x h texture whose pixel (x, y) is (x, y, slot, 255 - x).
void Gradient(int s, int w, int h) {
  TextureSlot& t = Scene.Textures[s];
  t.Pixels = (unsigned char*)malloc((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = t.Pixels + 4 * (y * w + x);
      p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = (unsigned char)s, p[3] = (unsigned char)(255 - x);
    }
  t.Width = w, t.Height = h, t.Present = 1;
}

class ImpostorFiles : public TuneScene {
 protected:
  TempDir dir;
  char saved[VELMORA_PATH_SIZE];
  void SetUp() override {
    TuneScene::SetUp();
    memcpy(saved, current_path, sizeof saved);
    snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
  }
  void TearDown() override {
    memcpy(current_path, saved, sizeof saved);
    TuneScene::TearDown();
  }
  // The PNG file img<n>.png read back; width 0 when it is missing.
  IMAGE_DATAS Read(int n) {
    IMAGE_DATAS im = {};
    READ_PNG(dir.File("img" + std::to_string(n) + ".png").c_str(), &im, 0);
    return im;
  }
};

TEST_F(ImpostorFiles, SlotsAfterZeroExportTheirFourQuartersInOrder) {
  Gradient(0, 8, 8);
  Gradient(2, 8, 4);
  Gradient(5, 16, 16);
  Scene.Textures[6].Present = 1;  // no pixels
  EXPECT_EQ(ExtractImageImpostors(), 8);
  std::vector<std::string> files = dir.Files();
  std::sort(files.begin(), files.end());
  std::vector<std::string> want;
  for (int n = 0; n < 8; ++n) want.push_back("img" + std::to_string(n) + ".png");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(files, want);
  struct {
    int n, slot, w, h, x, y;
  } quarters[] = {{0, 2, 4, 2, 0, 0}, {1, 2, 4, 2, 4, 0}, {2, 2, 4, 2, 0, 2},
                  {3, 2, 4, 2, 4, 2}, {4, 5, 8, 8, 0, 0}, {7, 5, 8, 8, 8, 8}};
  for (const auto& q : quarters) {
    IMAGE_DATAS im = Read(q.n);
    ASSERT_EQ(im.width, q.w) << q.n;
    ASSERT_EQ(im.height, q.h) << q.n;
    EXPECT_EQ(im.alpha, 1) << q.n;
    int wrong = 0;
    for (int y = 0; y < q.h; ++y)
      for (int x = 0; x < q.w; ++x) {
        const unsigned char* p = im.data + 4 * (y * q.w + x);
        wrong += p[0] != q.x + x || p[1] != q.y + y || p[2] != q.slot || p[3] != 255 - (q.x + x);
      }
    EXPECT_EQ(wrong, 0) << q.n;
    ImageFree(&im);
  }
}

TEST_F(ImpostorFiles, TheBottomRightQuarterOfA256Texture) {
  Gradient(1, 256, 256);
  ASSERT_TRUE(blocpngslv(Scene.Textures[1].Pixels, 128, 128, 256, 256, 9));
  IMAGE_DATAS im = Read(9);
  ASSERT_EQ(im.width, 128);
  ASSERT_EQ(im.height, 128);
  EXPECT_EQ(im.data[0], 128);
  EXPECT_EQ(im.data[1], 128);
  EXPECT_EQ(im.data[4 * (127 * 128 + 127)], 255);
  EXPECT_EQ(im.data[4 * (127 * 128 + 127) + 1], 255);
  ImageFree(&im);
  // A block that leaves the image writes nothing.
  EXPECT_FALSE(blocpngslv(Scene.Textures[1].Pixels, 129, 0, 256, 256, 10));
  EXPECT_FALSE(blocpngslv(Scene.Textures[1].Pixels, 0, -1, 256, 256, 10));
  EXPECT_FALSE(blocpngslv(Scene.Textures[1].Pixels, 0, 0, 1, 256, 10));
  EXPECT_FALSE(blocpngslv(nullptr, 0, 0, 256, 256, 10));
  EXPECT_EQ(dir.Files().size(), 1u);
}

TEST_F(TuneScene, AlphaKeyOfASlotQuarter) {
  Texture(3, 64, 64, 200, 100, 50, 7);
  BlocTexturesRemapAlpha(3, 32, 0);
  EXPECT_EQ(Pixel(3, 48, 16)[3], 255);
  EXPECT_EQ(Pixel(3, 63, 31)[3], 0);
  EXPECT_EQ(Pixel(3, 16, 16)[3], 7);
  EXPECT_EQ(Pixel(3, 48, 16)[0], 200);
  BlocTexturesRemapAlpha(448, 0, 0);
  BlocTexturesRemapAlpha(-1, 0, 0);
  BlocTexturesRemapAlpha(9, 0, 0);
}

}  // namespace texturetune_test
