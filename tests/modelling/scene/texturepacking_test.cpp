// Re-packing of the scene's texture and bump slots: the five drivers' formats,
// titles and progress, the treatment of existing copies, failed encodings and
// allocations, the single-slot and dialog forms, the pool's size and threads,
// the bump copies through a saved scene, and the copies checked by PIL and
// opj_decompress.
#include "modelling/scene/texturepacking.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include "foundation/inflate.h"
#include "image/imagedata.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "modelling/hooks.h"
#include "render/textureslot.h"
#include "scene_tables.h"
#include "temp_dir.h"
#include "thread_count.h"

namespace texture_packing_cases {

using Bytes = std::vector<unsigned char>;

// What the encoder hook saw: the quality of every call, and which widths fail.
std::mutex encoderLock;
std::vector<int> encodedQualities;
int failingWidth = -1;

int RecordingEncoder(IMAGE_DATAS* image, int quality, unsigned char** out) {
  {
    std::lock_guard<std::mutex> hold(encoderLock);
    encodedQualities.push_back(quality);
  }
  if (image->width == failingWidth) {
    *out = nullptr;
    return -1;
  }
  return SAVETOMEM_JPEG2000(image, quality, out);
}

int scratchCalls = 0;
void* CountingScratch(size_t bytes) {
  ++scratchCalls;  // a plain count: for one worker only
  return malloc(bytes);
}
void* NoScratch(size_t) { return nullptr; }

int processors = 2;
int Processors() { return processors; }

// The progress window's calls, "open:<title>", "set:<value>" and "close".
std::vector<std::string> progress;
void RecordProgress(const char* title, float value, int state) {
  char line[64];
  if (state == 0)
    snprintf(line, sizeof line, "open:%s", title);
  else if (state == 1)
    snprintf(line, sizeof line, "set:%g", value);
  else
    snprintf(line, sizeof line, "close");
  progress.push_back(line);
}

Bytes Of(const unsigned char* p, int n) { return p && n > 0 ? Bytes(p, p + n) : Bytes(); }

// A picture that no filter makes trivial: channels from the position and a seed.
Bytes Picture(int w, int h, int bytesPerPixel, int seed) {
  Bytes b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < bytesPerPixel; ++c)
        b.push_back((unsigned char)((x * (7 + c) + y * (13 + 2 * c) + seed * 31 + ((x * y) >> 2)) & 255));
  return b;
}

class TexturePacking : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    savedCount_ = PackProcessorCount;
    PackProcessorCount = Processors;
    PackJpeg2000Encoder = RecordingEncoder;
    PackScratchAllocate = malloc;
    ModellingProgressHook = RecordProgress;
    processors = 2;
    failingWidth = -1;
    encodedQualities.clear();
    progress.clear();
  }
  void TearDown() override {
    Scene.WaitThreads();
    SetCompressTexture(0);
    SceneSlotsBind(nullptr);
    ModellingProgressHook = nullptr;
    PackProcessorCount = savedCount_;
    PackJpeg2000Encoder = SAVETOMEM_JPEG2000;
    PackScratchAllocate = malloc;
    EmptyScene();
  }

  // A texture slot of its own pixels, no copies.
  void Texture(int s, int w, int h, bool alpha) {
    Bytes pixels = Picture(w, h, 4, s);
    Scene.InitTexture(s, reinterpret_cast<char*>(pixels.data()), w, h);
    TextureSlot& t = Scene.Textures[s];
    free(t.Packed);
    t.Packed = nullptr;
    t.PackedSize = 0;
    t.HasAlpha = alpha ? 1 : 0;
  }
  void Bump(int s, int w, int h) {
    Bytes heights = Picture(w, h, 1, 100 + s);
    Scene.InitBump(s, reinterpret_cast<char*>(heights.data()), w, h);
  }
  // Textures 0, 3 (alpha), 7, 9 (alpha), 20 and bumps 0, 3, 11.
  void SmallScene() {
    Texture(0, 40, 24, false);
    Texture(3, 33, 17, true);
    Texture(7, 64, 64, false);
    Texture(9, 16, 48, true);
    Texture(20, 50, 30, false);
    Bump(0, 40, 24);
    Bump(3, 40, 40);
    Bump(11, 35, 20);
  }
  int PresentCount() {
    int n = 0;
    for (int s = 0; s < SCENE_SLOTS; ++s) n += Scene.Textures[s].Present + Scene.BumpMaps[s].Present;
    return n;
  }
  // Every copy of both tables, in slot order.
  std::vector<Bytes> Copies() {
    std::vector<Bytes> all;
    for (const TextureSlot* table : {Scene.Textures, Scene.BumpMaps})
      for (int s = 0; s < SCENE_SLOTS; ++s) {
        all.push_back(Of(table[s].Packed, table[s].PackedSize));
        all.push_back(Of(table[s].PackedJ2K, table[s].PackedJ2KSize));
      }
    return all;
  }
  void DropCopies() {
    for (TextureSlot* table : {Scene.Textures, Scene.BumpMaps})
      for (int s = 0; s < SCENE_SLOTS; ++s) {
        free(table[s].Packed);
        free(table[s].PackedJ2K);
        table[s].Packed = table[s].PackedJ2K = nullptr;
        table[s].PackedSize = table[s].PackedJ2KSize = 0;
      }
  }
  // The bump slot's copy unpacked as the scene file's packed bump entries are.
  Bytes UnpackedBump(int s) {
    const TextureSlot& b = Scene.BumpMaps[s];
    Inflate record = {2, (unsigned)b.PackedSize, (unsigned)(b.Width * b.Height), b.Packed};
    unsigned char* heights = DeflateDatas(&record);
    Bytes out = heights ? Bytes(heights, heights + b.Width * b.Height) : Bytes();
    delete[] heights;
    return out;
  }

 private:
  int (*savedCount_)() = nullptr;
};

// Runs that start workers: the suite name puts them in the ThreadSanitizer run.
class TexturePackingThreads : public TexturePacking {
 protected:
  // PIL's decoding of every texture's PNG copy against the slot's pixels,
  // colour only without the alpha flag.
  void ExpectPngCopiesDecodeToPixels() {
    if (system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-pil missing";
    TempDir dir;
    std::string arguments;
    Bytes expected;
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      const TextureSlot& t = Scene.Textures[s];
      if (!t.Present) continue;
      ASSERT_NE(t.Packed, nullptr) << "slot " << s;
      const std::string name = dir.File("t" + std::to_string(s) + ".png");
      WriteBytes(name, Of(t.Packed, t.PackedSize));
      arguments += " " + name + (t.HasAlpha ? " RGBA" : " RGB");
      for (int k = 0; k < t.Width * t.Height; ++k)
        expected.insert(expected.end(), t.Pixels + 4 * k, t.Pixels + 4 * k + (t.HasAlpha ? 4 : 3));
    }
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; a = sys.argv[1:]; "
        "[sys.stdout.buffer.write(Image.open(a[i]).convert(a[i + 1]).tobytes()) for i in range(0, len(a), 2)]\"" +
        arguments;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    Bytes decoded;
    unsigned char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) decoded.insert(decoded.end(), buffer, buffer + n);
    pclose(p);
    EXPECT_EQ(decoded, expected);
  }
  // opj_decompress's picture of every JPEG 2000 copy has the slot's size.
  void ExpectJpeg2000CopiesDecodeToSize() {
    if (system("command -v opj_decompress >/dev/null 2>&1") != 0) GTEST_SKIP() << "opj_decompress missing";
    TempDir dir;
    for (const TextureSlot* table : {Scene.Textures, Scene.BumpMaps})
      for (int s = 0; s < SCENE_SLOTS; ++s) {
        const TextureSlot& t = table[s];
        if (!t.Present) continue;
        ASSERT_NE(t.PackedJ2K, nullptr) << "slot " << s;
        WriteBytes(dir.File("in.jp2"), Of(t.PackedJ2K, t.PackedJ2KSize));
        const std::string command =
            "opj_decompress -i " + dir.File("in.jp2") + " -o " + dir.File("out.png") + " >/dev/null 2>&1";
        ASSERT_EQ(system(command.c_str()), 0) << "slot " << s;
        const Bytes png = ReadBytes(dir.File("out.png"));
        ASSERT_GE(png.size(), 24u);
        const int w = png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19];
        const int h = png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23];
        EXPECT_EQ(w, t.Width) << "slot " << s;
        EXPECT_EQ(h, t.Height) << "slot " << s;
        unlink(dir.File("out.png").c_str());
      }
  }
};

TEST(TexturePackingPool, WorkersPerProcessorCountAndPercentages) {
  const int counts[][2] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {31, 31}, {32, 32}, {64, 32}};
  for (const auto& c : counts) EXPECT_EQ(PackWorkerCount(c[0]), c[1]) << c[0];
  const int percents[][2] = {{PACK_PNG, 0}, {PACK_J2K_10, 10}, {PACK_J2K_7, 7}, {PACK_J2K_5, 5}, {PACK_J2K_20, 20}};
  for (const auto& p : percents) EXPECT_EQ(PackFormatPercent(p[0]), p[1]) << p[0];
}

TEST_F(TexturePacking, DriversTitlesPercentagesAndProgress) {
  const struct {
    void (*driver)();
    const char* title;
    int quality;  // 0: PNG, no encoder call
  } rows[] = {{PackTexturesToPNG, "Packing PNG...", 0},
              {PackTexturesToMaxJPEG2000_20, "Packing 20%...", 20},
              {PackTexturesToMaxJPEG2000_10, "Packing 10%...", 10},
              {PackTexturesToMaxJPEG2000_7, "Packing 7%...", 7},
              {PackTexturesToMaxJPEG2000_5, "Packing 5%...", 5}};
  for (const auto& r : rows) {
    // No slots: the window opens and closes, nothing is encoded.
    EmptyScene();
    progress.clear();
    encodedQualities.clear();
    r.driver();
    EXPECT_EQ(progress, (std::vector<std::string>{std::string("open:") + r.title, "set:0", "close"})) << r.title;
    EXPECT_TRUE(encodedQualities.empty()) << r.title;
    // Three textures and one bump map: one step of 1/4 after each present slot,
    // the first showing 0.
    Texture(1, 8, 8, false);
    Texture(4, 8, 8, true);
    Texture(447, 8, 8, false);
    Bump(2, 8, 8);
    progress.clear();
    r.driver();
    EXPECT_EQ(progress, (std::vector<std::string>{std::string("open:") + r.title, "set:0", "set:0", "set:0.25",
                                                  "set:0.5", "set:0.75", "close"}))
        << r.title;
    EXPECT_EQ(encodedQualities, r.quality ? std::vector<int>(4, r.quality) : std::vector<int>()) << r.title;
    for (const TextureSlot* t : {&Scene.Textures[1], &Scene.Textures[4], &Scene.Textures[447], &Scene.BumpMaps[2]}) {
      EXPECT_EQ(t->Packed != nullptr, r.quality == 0) << r.title;
      EXPECT_EQ(t->PackedJ2K != nullptr, r.quality != 0) << r.title;
    }
  }
}

TEST_F(TexturePacking, PngTwiceRepacksNothingAndReplacesJpeg2000Copies) {
  SmallScene();
  PackTextureJP2(7, 10);  // texture 7 has only a JPEG 2000 copy
  ASSERT_NE(Scene.Textures[7].PackedJ2K, nullptr);
  processors = 1;
  PackTexturesToPNG();
  for (const TextureSlot* table : {Scene.Textures, Scene.BumpMaps})
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      if (!table[s].Present) continue;
      EXPECT_NE(table[s].Packed, nullptr) << s;
      EXPECT_GT(table[s].PackedSize, 0) << s;
      EXPECT_EQ(table[s].PackedJ2K, nullptr) << s;
    }
  const std::vector<Bytes> first = Copies();
  const unsigned char* packed7 = Scene.Textures[7].Packed;
  const unsigned char* bump3 = Scene.BumpMaps[3].Packed;
  PackScratchAllocate = CountingScratch;
  scratchCalls = 0;
  PackTexturesToPNG();
  EXPECT_EQ(scratchCalls, 0);
  EXPECT_EQ(Scene.Textures[7].Packed, packed7);
  EXPECT_EQ(Scene.BumpMaps[3].Packed, bump3);
  EXPECT_EQ(Copies(), first);
}

TEST_F(TexturePacking, Jpeg2000AfterJpeg2000ReplacesEveryCopy) {
  SmallScene();
  PackTexturesToMaxJPEG2000_5();
  const int present = PresentCount();
  std::vector<int> small;
  for (int s : {0, 3, 7, 9, 20}) small.push_back(Scene.Textures[s].PackedJ2KSize);
  encodedQualities.clear();
  PackTexturesToMaxJPEG2000_20();
  EXPECT_EQ(encodedQualities, std::vector<int>(present, 20));
  int k = 0;
  for (int s : {0, 3, 7, 9, 20}) {
    const TextureSlot& t = Scene.Textures[s];
    EXPECT_EQ(t.Packed, nullptr) << s;
    ASSERT_NE(t.PackedJ2K, nullptr) << s;
    EXPECT_GT(t.PackedJ2KSize, small[k++]) << s;  // four times the target size
  }
}

TEST_F(TexturePacking, FailedJpeg2000TextureFallsBackToPngBumpKeepsNegativeSize) {
  SmallScene();
  Texture(5, 13, 8, true);
  Bump(5, 13, 8);
  failingWidth = 13;
  PackTexturesToMaxJPEG2000_10();
  const TextureSlot& t = Scene.Textures[5];
  EXPECT_EQ(t.PackedJ2K, nullptr);
  EXPECT_EQ(t.PackedJ2KSize, 0);
  ASSERT_NE(t.Packed, nullptr);
  IMAGE_DATAS image = {};
  READ_PNG_FROM_MEM(reinterpret_cast<const char*>(t.Packed), t.PackedSize, &image, 0);
  EXPECT_EQ(Of(image.data, 13 * 8 * 4), Of(t.Pixels, 13 * 8 * 4));
  ImageFree(&image);
  const TextureSlot& b = Scene.BumpMaps[5];
  EXPECT_EQ(b.PackedJ2K, nullptr);
  EXPECT_EQ(b.PackedJ2KSize, -1);
  EXPECT_EQ(b.Packed, nullptr);
  EXPECT_NE(Scene.Textures[0].PackedJ2K, nullptr);  // the others encoded
  // The single-slot form has no fallback.
  PackTextureJP2(5, 7);
  EXPECT_EQ(t.Packed, nullptr);
  EXPECT_EQ(t.PackedJ2K, nullptr);
  EXPECT_EQ(t.PackedJ2KSize, -1);
}

TEST_F(TexturePacking, SlotsThatCannotBePackedKeepTheirCopies) {
  Texture(2, 32, 32, false);
  PackTextureJP2(2, 10);
  Bump(2, 32, 32);
  const unsigned char* j2k = Scene.Textures[2].PackedJ2K;
  const int size = Scene.Textures[2].PackedJ2KSize;
  PackScratchAllocate = NoScratch;
  PackTexturesToPNG();
  const TextureSlot& t = Scene.Textures[2];
  EXPECT_EQ(t.Packed, nullptr);
  EXPECT_EQ(t.PackedJ2K, j2k);
  EXPECT_EQ(t.PackedJ2KSize, size);
  EXPECT_NE(Scene.BumpMaps[2].Packed, nullptr);  // the bump block needs no scratch buffer
  PackTexturePNG(2);
  EXPECT_EQ(t.PackedJ2K, j2k);
  // A present slot without pixels keeps its copy through every form.
  PackScratchAllocate = malloc;
  TextureSlot& bare = Scene.Textures[4];
  bare.Present = 1;
  bare.Width = bare.Height = 8;
  bare.Packed = static_cast<unsigned char*>(malloc(16));
  bare.PackedSize = 16;
  encodedQualities.clear();
  PackTexturesToMaxJPEG2000_5();
  PackTextureJP2(4, 10);
  EXPECT_EQ(encodedQualities, std::vector<int>(2, 5));  // texture and bump 2
  EXPECT_NE(bare.Packed, nullptr);
  EXPECT_EQ(bare.PackedSize, 16);
}

TEST_F(TexturePacking, SingleSlotForms) {
  Texture(6, 24, 24, true);
  Bump(6, 24, 24);
  Texture(8, 24, 24, false);
  PackTexturePNG(8);  // never packed to JPEG 2000: nothing changes
  EXPECT_EQ(Scene.Textures[8].Packed, nullptr);
  EXPECT_TRUE(encodedQualities.empty());
  // Each form on slot 6: its texture and its bump map.
  for (int quality : {20, 0, 10, 7, 5, 0}) {  // 0: PNG
    encodedQualities.clear();
    if (quality)
      PackTextureJP2(6, quality);
    else
      PackTexturePNG(6);
    const std::vector<int> expected(quality ? 2 : 0, quality);
    EXPECT_EQ(encodedQualities, expected) << quality;
    for (const TextureSlot* t : {&Scene.Textures[6], &Scene.BumpMaps[6]}) {
      EXPECT_EQ(t->Packed != nullptr, quality == 0) << quality;
      EXPECT_EQ(t->PackedJ2K != nullptr, quality != 0) << quality;
    }
  }
  EXPECT_EQ(UnpackedBump(6), Picture(24, 24, 1, 106));
  const std::vector<Bytes> before = Copies();
  encodedQualities.clear();
  for (int slot : {-1, (int)SCENE_SLOTS, 1 << 30}) {
    PackTextureJP2(slot, 20);
    PackTexturePNG(slot);
  }
  EXPECT_TRUE(encodedQualities.empty());
  EXPECT_EQ(Copies(), before);
}

// The bump slots' copies are the scene file's packed height blocks: saved and
// read back, the heights are the same.
TEST_F(TexturePacking, BumpCopiesSaveAndLoadAsHeights) {
  Texture(0, 40, 36, false);
  Texture(1, 48, 40, true);
  Bump(0, 40, 36);
  Bump(1, 48, 40);
  PackTextureJP2(1, 10);
  PackTexturePNG(1);
  PackTexturesToPNG();
  EXPECT_EQ(UnpackedBump(0), Picture(40, 36, 1, 100));
  EXPECT_EQ(UnpackedBump(1), Picture(48, 40, 1, 101));
  TempDir dir;
  const std::string path = dir.File("packed.qel");
  ASSERT_TRUE(Scene.Save(path.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
  EmptyScene();
  Scene.Load(path.c_str(), 0);
  ASSERT_EQ(Scene.LoadFailed, 0) << Scene.LoadErrorText;
  Scene.WaitThreads();
  EXPECT_EQ(Of(Scene.BumpMaps[0].Pixels, 40 * 36), Picture(40, 36, 1, 100));
  EXPECT_EQ(Of(Scene.BumpMaps[1].Pixels, 48 * 40), Picture(48, 40, 1, 101));
  EXPECT_EQ(Of(Scene.Textures[1].Pixels, 48 * 40 * 4), Picture(48, 40, 4, 1));
}

TEST_F(TexturePackingThreads, PoolSizeFollowsProcessorsAndLeavesNoThread) {
  SmallScene();
  const int before = SettledThreadCount();
  const int rows[][2] = {{1, 1}, {0, 1}, {64, 32}, {3, 3}};
  for (const auto& r : rows) {
    processors = r[0];
    DropCopies();
    PackTexturesToMaxJPEG2000_20();
    EXPECT_EQ(PACK_NBTH, r[1]) << r[0];
    for (int s = 0; s < PACK_NBTH; ++s) EXPECT_EQ(PACK_TH_EXIT[s].load(), 1);
    EXPECT_EQ(SettledThreadCount(), before) << r[0];
  }
}

TEST_F(TexturePackingThreads, CopiesAreTheSameWithOneTwoAndEightWorkers) {
  SmallScene();
  for (int s = 30; s < 42; ++s) Texture(s, 20 + s, 60 - s, s % 3 == 0);
  for (int s = 40; s < 46; ++s) Bump(s, 2 * s, 40);
  for (void (*driver)() : {PackTexturesToPNG, PackTexturesToMaxJPEG2000_7}) {
    std::vector<Bytes> one;
    for (int workers : {1, 2, 8}) {
      processors = workers;
      DropCopies();
      driver();
      if (workers == 1)
        one = Copies();
      else
        EXPECT_EQ(Copies(), one) << workers;
    }
    if (driver == PackTexturesToPNG)
      ExpectPngCopiesDecodeToPixels();
    else
      ExpectJpeg2000CopiesDecodeToSize();
  }
}

// Slots whose PNG copies are still being made by the loaders' background
// workers are packed once those copies have landed.
TEST_F(TexturePackingThreads, RunBesideBackgroundCopiesOfFreshSlots) {
  SceneSlotsBind(&Scene);
  SetCompressTexture(1);
  processors = 4;
  auto load = [&] {
    for (int s = 0; s < 12; ++s) {
      Bytes picture = Picture(64, 32, 4, s);
      IMAGE_DATAS image = {picture.data(), 64, 32, 0, s % 2, 0};
      ASSERT_EQ(LoadTextureIM(s, &image, 100, 0, 0, 0, 0), 1);
    }
  };
  load();
  PackTexturesToMaxJPEG2000_20();
  for (int s = 0; s < 12; ++s) {
    EXPECT_EQ(Scene.Textures[s].Packed, nullptr) << s;  // the landed copy was replaced, not left behind
    EXPECT_NE(Scene.Textures[s].PackedJ2K, nullptr) << s;
  }
  load();
  PackTexturesToPNG();
  ExpectPngCopiesDecodeToPixels();
}

}  // namespace texture_packing_cases
