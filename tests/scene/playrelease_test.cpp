// Release for play by raw-texture mode, the raw-pixel swap file against a python
// struct fixture (written, read back, refused when damaged or unwritable), and
// the copying of effect references between scenes.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/globals.h"  // Required for: SetQELTemporaryFile(), MyFILEBuffer
#include "mesh/builder/builder.h"  // Required for: NewGenerator
#include "scene/lighting/lightbsp.h"
#include "scene_fixture.h"
#include "temp_dir.h"

namespace {

unsigned char* Bytes(size_t n, unsigned char value) {
  unsigned char* p = static_cast<unsigned char*>(malloc(n));
  memset(p, value, n);
  return p;
}

class PlayRelease : public SceneTest {
 protected:
  void TearDown() override {
    q->RawDataFileName[0] = 0;
    q->RawDataInMemory = 1;
    q->RawTexturesMode = 0;
    SceneTest::TearDown();
  }
  void Image(TextureSlot& t, int w, int h, int bpp, unsigned char value) {
    t.Present = 1;
    t.Width = w;
    t.Height = h;
    t.Pixels = Bytes(static_cast<size_t>(w) * h * bpp, value);
  }
  void Packed(TextureSlot& t, bool j2k) {
    unsigned char*& p = j2k ? t.PackedJ2K : t.Packed;
    p = Bytes(8, 1);
    (j2k ? t.PackedJ2KSize : t.PackedSize) = 8;
  }
  // Slot 2 full with a full bump map, slot 5 reduced with a reduced JPEG 2000
  // bump map, slot 9 only a bump map.
  void Fill() {
    Image(q->Textures[2], 4, 4, 4, 9);
    Packed(q->Textures[2], false);
    Image(q->BumpMaps[2], 4, 4, 1, 9);
    Packed(q->BumpMaps[2], false);
    Image(q->Textures[5], 4, 4, 4, 9);
    Packed(q->Textures[5], false);
    q->Textures[5].Status = 1;
    Image(q->BumpMaps[5], 4, 4, 1, 9);
    Packed(q->BumpMaps[5], true);
    q->BumpMaps[5].Status = 1;
    Image(q->BumpMaps[9], 4, 4, 1, 9);
    Packed(q->BumpMaps[9], false);
  }
};

TEST_F(PlayRelease, ReleaseTableByRawTextureMode) {
  struct Row {
    int mode;
    bool texturePixels, bumpPixels, bumpPresent, reducedBumpPixels;
  } rows[] = {
      {0, false, false, true, false},
      {1, true, true, true, true},
      {555, true, false, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    Fill();
    q->RawTexturesMode = r.mode;
    q->FreeRessourcesForRealtime();
    EXPECT_EQ(q->Textures[2].Packed, nullptr);
    EXPECT_EQ(q->Textures[2].Pixels != nullptr, r.texturePixels);
    EXPECT_EQ(q->Textures[5].Pixels != nullptr, r.texturePixels);
    EXPECT_NE(q->Textures[5].Packed, nullptr);  // reduced: kept to decode again
    EXPECT_EQ(q->BumpMaps[2].Packed, nullptr);
    EXPECT_EQ(q->BumpMaps[2].Pixels != nullptr, r.bumpPixels);
    EXPECT_EQ(q->BumpMaps[2].Present, r.bumpPresent ? 1 : 0);
    EXPECT_EQ(q->BumpMaps[5].Pixels != nullptr, r.reducedBumpPixels);
    EXPECT_NE(q->BumpMaps[5].PackedJ2K, nullptr);
    EXPECT_EQ(q->BumpMaps[5].Present, 1);
    EXPECT_NE(q->BumpMaps[9].Packed, nullptr);  // no texture in slot 9: untouched
    q->BumpMaps[2].Present = 1;
    SceneTest::TearDown();
  }
  Fill();
  q->FreeRessourcesForRealtimeExceptRawTexture();
  EXPECT_EQ(q->BumpMaps[9].Packed, nullptr);
  EXPECT_EQ(q->Textures[2].Packed, nullptr);
  EXPECT_NE(q->Textures[2].Pixels, nullptr);
  EXPECT_NE(q->Textures[5].Packed, nullptr);
}

TEST_F(PlayRelease, NoPeekFreesOnlyPixelsScriptsDoNotRead) {
  Fill();
  q->Textures[2].Status = 2;
  q->FreeRessourcesForRealtimeNoPeek();
  EXPECT_EQ(q->Textures[2].Pixels, nullptr);
  EXPECT_NE(q->Textures[5].Pixels, nullptr);
  EXPECT_EQ(q->Textures[2].Packed, nullptr);
}

TEST_F(PlayRelease, SwapFileMatchesTheFixtureAndReadsBack) {
  TempDir dir;
  const std::string swap = dir.File("raw.bin");
  snprintf(q->RawDataFileName, sizeof q->RawDataFileName, "%s", swap.c_str());
  q->RawTexturesMode = 1;
  Image(q->Textures[3], 2, 2, 4, 0);
  for (int i = 0; i < 16; ++i) q->Textures[3].Pixels[i] = static_cast<unsigned char>(i * 11 + 1);
  Image(q->Textures[7], 1, 3, 4, 0);
  for (int i = 0; i < 12; ++i) q->Textures[7].Pixels[i] = static_cast<unsigned char>(200 - i);
  Image(q->BumpMaps[7], 4, 1, 1, 0);
  for (int i = 0; i < 4; ++i) q->BumpMaps[7].Pixels[i] = static_cast<unsigned char>(10 * (i + 1));
  const std::vector<unsigned char> t3(q->Textures[3].Pixels, q->Textures[3].Pixels + 16);

  ASSERT_EQ(q->RawData(0), 0);
  EXPECT_EQ(ReadBytes(swap), ReadFixture("scene/swap_3_7.bin"));
  EXPECT_EQ(q->RawDataInMemory, 0);
  EXPECT_EQ(q->Textures[3].Pixels, nullptr);
  EXPECT_EQ(q->BumpMaps[7].Pixels, nullptr);
  EXPECT_EQ(q->RawData(0), 0);  // already out: the file stays
  EXPECT_EQ(ReadBytes(swap), ReadFixture("scene/swap_3_7.bin"));

  WriteBytes(swap, ReadFixture("scene/swap_3_7.bin"));
  ASSERT_EQ(q->RawData(1), 0);
  EXPECT_EQ(q->RawDataInMemory, 1);
  ASSERT_NE(q->Textures[3].Pixels, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(q->Textures[3].Pixels, q->Textures[3].Pixels + 16), t3);
  EXPECT_EQ(q->Textures[7].Height, 3);
  EXPECT_EQ(q->Textures[7].Pixels[11], 189);
  EXPECT_EQ(q->BumpMaps[7].Width, 4);
  EXPECT_EQ(q->BumpMaps[7].Pixels[3], 40);
  EXPECT_EQ(q->BumpMaps[3].Pixels, nullptr);
}

TEST_F(PlayRelease, SwapFileRefusals) {
  TempDir dir;
  q->RawTexturesMode = 1;
  Image(q->Textures[3], 2, 2, 4, 5);
  Image(q->Textures[7], 1, 3, 4, 6);
  unsigned char* kept = q->Textures[3].Pixels;
  // No name; raw pixels not kept; a folder that does not exist.
  EXPECT_EQ(q->RawData(0), -1);
  EXPECT_EQ(q->RawData(1), -1);
  snprintf(q->RawDataFileName, sizeof q->RawDataFileName, "%s", dir.File("missing/raw.bin").c_str());
  q->RawTexturesMode = 0;
  EXPECT_EQ(q->RawData(0), 0);
  EXPECT_TRUE(dir.Files().empty());
  q->RawTexturesMode = 1;
  EXPECT_EQ(q->RawData(0), -1);
  EXPECT_EQ(q->Textures[3].Pixels, kept);
  EXPECT_EQ(q->RawDataInMemory, 1);

  const std::vector<unsigned char> good = ReadFixture("scene/swap_3_7.bin");
  auto with = [&](size_t at, int value) {
    std::vector<unsigned char> b = good;
    memcpy(b.data() + at, &value, 4);
    return b;
  };
  struct Row {
    const char* name;
    std::vector<unsigned char> bytes;
  } rows[] = {
      {"cut in the pixels", std::vector<unsigned char>(good.begin(), good.begin() + 20)},
      {"cut in a side", std::vector<unsigned char>(good.begin(), good.begin() + 6)},
      {"one slot missing", std::vector<unsigned char>(good.begin(), good.begin() + 36)},
      {"slot not present", with(0, 4)},
      {"slot out of range", with(0, 448)},
      {"slot twice", with(36, 3)},
      {"negative width", with(4, -2)},
      {"width beyond the bytes left", with(4, 1 << 20)},
      {"huge sides", with(40, 0x7fffffff)},
      {"bump width without height", with(28, 3)},
      {"trailing bytes", [&] {
         std::vector<unsigned char> b = good;
         b.push_back(0);
         return b;
       }()},
  };
  const std::string swap = dir.File("raw.bin");
  snprintf(q->RawDataFileName, sizeof q->RawDataFileName, "%s", swap.c_str());
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteBytes(swap, r.bytes);
    EXPECT_EQ(q->RawData(1), -1);
    EXPECT_EQ(q->Textures[3].Pixels, kept);
    EXPECT_EQ(q->Textures[3].Width, 2);
    EXPECT_EQ(q->Textures[7].Height, 3);
  }
  unlink(swap.c_str());
  EXPECT_EQ(q->RawData(1), -1);  // no file
}

TEST_F(PlayRelease, SwapFileThatCannotBeWrittenWholeKeepsThePixels) {
  TempDir dir;
  const std::string swap = dir.File("raw.bin");
  snprintf(q->RawDataFileName, sizeof q->RawDataFileName, "%s", swap.c_str());
  q->RawTexturesMode = 1;
  Image(q->Textures[3], 64, 64, 4, 5);
  Image(q->BumpMaps[3], 64, 64, 1, 6);
  unsigned char* kept = q->Textures[3].Pixels;
  // A full disk, as a file-size limit of 1 KB: the writes fail instead of a signal.
  rlimit old = {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = q->RawData(0);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(q->Textures[3].Pixels, kept);
  EXPECT_NE(q->BumpMaps[3].Pixels, nullptr);
  EXPECT_EQ(q->RawDataInMemory, 1);
  EXPECT_TRUE(dir.Files().empty());  // no half-written swap file left

  // The swap file is read from disk even while a scene image is being read.
  ASSERT_EQ(q->RawData(0), 0);
  char image[8] = "QEL";
  SetQELTemporaryFile(image, sizeof image);
  EXPECT_EQ(q->RawData(1), 0);
  EXPECT_EQ(MyFILEBuffer, image);
  MyFILEBuffer = nullptr;
  EXPECT_EQ(q->Textures[3].Pixels[64 * 64 * 4 - 1], 5);
  EXPECT_EQ(q->BumpMaps[3].Pixels[64 * 64 - 1], 6);
}

TEST_F(PlayRelease, EffectReferencesExceptEntries40And160) {
  QEL* source = new QEL;
  CVertexBuffer* a = reinterpret_cast<CVertexBuffer*>(&source->nbWorld);  // stand-ins, never used
  CVertexBuffer* b = reinterpret_cast<CVertexBuffer*>(&q->nbWorld);
  for (int i = 0; i < SCENE_EFFECTS; ++i) {
    source->SceneEffects[i] = a;
    q->SceneEffects[i] = b;
  }
  MOVQELSHADERS(q, source);
  for (int i = 0; i < SCENE_EFFECTS; ++i) EXPECT_EQ(q->SceneEffects[i], (i == 40 || i == 160) ? b : a) << i;
  for (int i = 0; i < SCENE_EFFECTS; ++i) q->SceneEffects[i] = source->SceneEffects[i] = nullptr;
  delete source;
}

class BSPCopies : public RenderedSceneTest {};

TEST_F(BSPCopies, CopiesShareTheNodesAndCleaningLeavesThemWhole) {
  CBSPLight* day = new CBSPLight;
  CBSPLight* light = new CBSPLight;
  CBSPLightNode* a = new CBSPLightNode();
  CBSPLightNode* b = new CBSPLightNode();
  day->Roots.Add(a);
  light->Roots.Add(b);
  q->BSPDayLight = day;
  q->BSPLights[1] = light;
  api->lightCount = 2;
  for (int round = 0; round < 2; ++round) q->DuplicateBaseBSP();  // the second refreshes in place
  for (int k = 0; k < SCENE_THREADS; ++k) {
    ASSERT_NE(q->DayLightBSPCopies[k], nullptr);
    ASSERT_NE(q->DayLightBSPCopies[k]->Roots.First, nullptr);
    EXPECT_EQ(q->DayLightBSPCopies[k]->Roots.First->data, a);
    EXPECT_EQ(q->DayLightBSPCopies[k]->SharedTrees, 1);
    ASSERT_NE(q->LightBSPCopies[k][1], nullptr);
    EXPECT_EQ(q->LightBSPCopies[k][1]->Roots.First->data, b);
  }
  q->Generator = NewGenerator(4, 4);
  q->CleanGenerators();
  EXPECT_EQ(q->Generator, nullptr);
  for (int k = 0; k < SCENE_THREADS; ++k) {
    EXPECT_EQ(q->DayLightBSPCopies[k], nullptr);
    EXPECT_EQ(q->LightBSPCopies[k][1], nullptr);
  }
  EXPECT_EQ(day->Roots.First->data, a);  // the originals keep their nodes
  EXPECT_EQ(light->Roots.First->data, b);
  api->lightCount = 0;
}

}  // namespace
