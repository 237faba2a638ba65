// Environment pictures: the glow rule, pictures decoded by name from memory and
// from files, block copies, the stored start-up picture decoded on its thread and
// uploaded by the frame step, the waits of script loads and of the release.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "image/imagedata.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/texture.h"
#include "scene/envimages.h"
#include "scene_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadFile(const std::string& path) {
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path.c_str(), &size);
  Bytes out;
  if (data) out.assign(data, data + size);
  free(data);
  return out;
}
Bytes Fixture(const char* name) { return ReadFile(std::string(VELMORA_FIXTURES) + "/image/" + name); }
const std::string kStartupFile = std::string(VELMORA_FIXTURES) + "/../../scene/data/startup_sky.jp2";

// What a load hands back; freed with the test.
struct Loaded {
  unsigned char* image = reinterpret_cast<unsigned char*>(1);  // shows that the load wrote it
  unsigned char* glow = reinterpret_cast<unsigned char*>(1);
  Loaded() = default;
  Loaded(const Loaded&) = delete;
  ~Loaded() {
    if (image != reinterpret_cast<unsigned char*>(1)) free(image);
    if (glow != reinterpret_cast<unsigned char*>(1)) free(glow);
  }
};

void LoadMem(Loaded& out, const char* name, const Bytes& file) {
  ENVLoadTextureMem(1024, name, 128, &out.image, &out.glow, file.data(), (int)file.size());
}

// A borrowed picture that `probe` holds before a load, to show that the load replaces it.
unsigned char earlier[4 * 4];
void ProbeHoldsEarlier() { probe = IMAGE_DATAS{earlier, 2, 2, 0, 1, 0}; }

class EnvImagesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ENVRelease();
    probe = IMAGE_DATAS{};
    env_jp2_active.store(0);
    STDATJP2 = {nullptr, nullptr};
  }
};

// ---- The glow rule ---------------------------------------------------------------

TEST(EnvImagesGlow, KnownAnswers) {
  struct Case {
    unsigned char in[4], out[4];
  };
  // c * c * c // 65536 in python: 255 -> 253, 128 -> 32, 64 -> 4, 40 -> 0 (the
  // largest value that darkens to 0), 41 -> 1, 200 -> 122, 100 -> 15, 50 -> 1.
  const Case cases[] = {
      {{255, 128, 64, 17}, {253, 32, 4, 255}},
      {{40, 41, 0, 0}, {0, 1, 0, 255}},
      {{200, 100, 50, 255}, {122, 15, 1, 255}},
  };
  for (const Case& c : cases) {
    unsigned char p[4];
    memcpy(p, c.in, 4);
    ENVGlow(p, 1);
    EXPECT_EQ(0, memcmp(p, c.out, 4)) << (int)c.in[0] << " " << (int)c.in[1] << " " << (int)c.in[2];
  }
}

// ---- Pictures from memory and files ------------------------------------------------

// The record a load must give: the source pixels as RGBA (three components and
// grey get alpha 255), and the glow copy of each.
void ExpectPicture(const Loaded& got, const Bytes& raw, int bytesPerPixel, int w, int h) {
  ASSERT_NE(got.image, nullptr);
  ASSERT_NE(got.glow, nullptr);
  ASSERT_EQ(raw.size(), (size_t)w * h * bytesPerPixel);
  EXPECT_EQ(probe.data, got.image) << "probe holds the loaded picture, not its glow copy";
  EXPECT_EQ(probe.width, w);
  EXPECT_EQ(probe.height, h);
  EXPECT_EQ(probe.grayscale, 0);
  for (int i = 0; i < w * h; i++) {
    unsigned char want[4];
    for (int k = 0; k < 4; k++)
      want[k] = bytesPerPixel == 1 ? (k < 3 ? raw[i] : 255) : k < bytesPerPixel ? raw[(size_t)i * bytesPerPixel + k] : 255;
    ASSERT_EQ(0, memcmp(got.image + (size_t)i * 4, want, 4)) << "pixel " << i;
    for (int k = 0; k < 3; k++) ASSERT_EQ(got.glow[i * 4 + k], want[k] * want[k] * want[k] / 65536) << i;
    ASSERT_EQ(got.glow[i * 4 + 3], 255);
  }
}

TEST_F(EnvImagesTest, MemoryDecodesJpeg2000AndPngByExtension) {
  struct Case {
    const char *file, *raw, *name;
    int bytesPerPixel, w, h;
  };
  // The .raw files are the pixels the fixtures were made from (JPEG 2000: numpy,
  // coded losslessly by opj_compress) or PIL decodes from them (PNG).
  const Case cases[] = {
      {"jpeg2000/rgb.jp2", "jpeg2000/rgb.raw", "sky.jp2", 3, 37, 33},
      {"jpeg2000/rgb.j2k", "jpeg2000/rgb.raw", "scene/SKY.J2K", 3, 37, 33},
      {"png/pil_rgb.png", "png/pil_rgb.raw", "a.png", 4, 13, 9},
      {"png/pil_rgb.png", "png/pil_rgb.raw", "A.PnG", 4, 13, 9},
      {"jpeg2000/grey.jp2", "jpeg2000/grey.raw", "grey.jp2", 1, 21, 17},
      {"png/pil_grey.png", "png/pil_grey.raw", "grey.png", 1, 13, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeHoldsEarlier();
    Loaded got;
    LoadMem(got, c.name, Fixture(c.file));
    ExpectPicture(got, Fixture(c.raw), c.bytesPerPixel, c.w, c.h);
    EXPECT_EQ(probe.alpha, 0);
  }
}

TEST_F(EnvImagesTest, MemoryEmptyForOtherNamesAndDamagedBytes) {
  const Bytes jp2 = Fixture("jpeg2000/rgb.jp2"), png = Fixture("png/pil_rgb.png");
  const Bytes halfJp2(jp2.begin(), jp2.begin() + jp2.size() / 2);
  const Bytes cutPng(png.begin(), png.end() - 20);  // IEND and the end of the data gone
  Bytes flippedPng = png;
  flippedPng[flippedPng.size() / 2] ^= 0x5A;  // inside the compressed data
  const Bytes noise = {0x12, 0x00, 0xFF, 0x4F, 0xFF, 0x51, 0x33, 0x41, 0x00, 0x9C};
  struct Case {
    const char* why;
    const char* name;
    const Bytes* bytes;
  };
  const Case cases[] = {
      {"JPEG 2000 under .jpg", "sky.jpg", &jp2},
      {"PNG under .jpeg", "sky.jpeg", &png},
      {"no extension", "sky", &jp2},
      {"an extension after the picture's", "sky.jp2.bak", &jp2},
      {"no name", nullptr, &jp2},
      {"JPEG 2000 cut in half", "sky.jp2", &halfJp2},
      {"PNG cut short", "sky.png", &cutPng},
      {"PNG with damaged data", "sky.png", &flippedPng},
      {"PNG bytes under .j2k", "sky.j2k", &png},
      {"noise under .png", "sky.png", &noise},
      {"noise under .j2k", "sky.j2k", &noise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ProbeHoldsEarlier();
    Loaded got;
    LoadMem(got, c.name, *c.bytes);
    EXPECT_EQ(got.image, nullptr);
    EXPECT_EQ(got.glow, nullptr);
    EXPECT_EQ(probe.data, nullptr);
    EXPECT_EQ(probe.width, 0);
    EXPECT_EQ(probe.height, 0);
  }
  // Without a place for the picture nothing is decoded or written.
  ProbeHoldsEarlier();
  unsigned char* glow = nullptr;
  ENVLoadTextureMem(1024, "sky.png", 128, nullptr, &glow, png.data(), (int)png.size());
  EXPECT_EQ(glow, nullptr);
  EXPECT_EQ(probe.data, earlier);
  // Null bytes, no bytes and a negative count read nothing.
  for (int bytes : {100, 0, -5}) {
    Loaded got;
    ENVLoadTextureMem(1024, "sky.png", 128, &got.image, &got.glow, bytes == 100 ? nullptr : png.data(), bytes);
    EXPECT_EQ(got.image, nullptr) << bytes;
    EXPECT_EQ(got.glow, nullptr) << bytes;
  }
}

TEST_F(EnvImagesTest, FileLoadsByPath) {
  {
    ProbeHoldsEarlier();
    Loaded got;
    ENVLoadTexture(1024, (std::string(VELMORA_FIXTURES) + "/image/png/pil_rgb.png").c_str(), 128, &got.image,
                   &got.glow);
    ExpectPicture(got, Fixture("png/pil_rgb.raw"), 4, 13, 9);
  }
  for (const char* path : {"/nonexistent/sky.png", (const char*)nullptr}) {
    ProbeHoldsEarlier();
    Loaded got;
    ENVLoadTexture(1024, path, 128, &got.image, &got.glow);
    EXPECT_EQ(got.image, nullptr);
    EXPECT_EQ(got.glow, nullptr);
    EXPECT_EQ(probe.data, nullptr);
  }
}

// ---- Block copies ----------------------------------------------------------------

TEST(EnvImagesPatch, CopiesBlocksWithMirrors) {
  // A 6 x 5 source whose pixel (x, y) is (x, y, 7, 9); a 3 x 2 block from (2, 1)
  // into (1, 2) of a 5 x 4 destination.
  const int sw = 6, sh = 5, dw = 5, dh = 4, sx = 2, sy = 1, dx = 1, dy = 2, w = 3, h = 2;
  unsigned char src[sw * sh * 4];
  for (int y = 0; y < sh; y++)
    for (int x = 0; x < sw; x++) {
      unsigned char* p = src + (y * sw + x) * 4;
      p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = 7, p[3] = 9;
    }
  struct Case {
    int mirrorX, mirrorY;
    int topLeft[2], bottomRight[2];  // the source pixels that land at (dx, dy) and (dx + w - 1, dy + h - 1)
  };
  const Case cases[] = {
      {0, 0, {2, 1}, {4, 2}},
      {1, 1, {4, 2}, {2, 1}},  // (sx + w - 1, sy + h - 1) to (dx, dy)
      {1, 0, {4, 1}, {2, 2}},
      {0, 1, {2, 2}, {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mirror " << c.mirrorX << c.mirrorY);
    unsigned char dst[dw * dh * 4];
    memset(dst, 0xEE, sizeof dst);
    ENVPatch(dst, dx, dy, src, sx, sy, w, h, dw, dh, sw, sh, c.mirrorX, c.mirrorY);
    const unsigned char* tl = dst + (dy * dw + dx) * 4;
    const unsigned char* br = dst + ((dy + h - 1) * dw + dx + w - 1) * 4;
    EXPECT_EQ(tl[0], c.topLeft[0]);
    EXPECT_EQ(tl[1], c.topLeft[1]);
    EXPECT_EQ(br[0], c.bottomRight[0]);
    EXPECT_EQ(br[1], c.bottomRight[1]);
    int written = 0;
    for (int i = 0; i < dw * dh; i++) {
      const unsigned char* p = dst + i * 4;
      if (p[2] == 7 && p[3] == 9) {
        written++;
        const int x = i % dw, y = i / dw;
        EXPECT_TRUE(x >= dx && x < dx + w && y >= dy && y < dy + h) << x << "," << y;
      } else {
        EXPECT_TRUE(p[0] == 0xEE && p[1] == 0xEE && p[2] == 0xEE && p[3] == 0xEE) << i;
      }
    }
    EXPECT_EQ(written, w * h);
  }
}

TEST(EnvImagesPatch, RefusesBlocksOutsideEitherPicture) {
  unsigned char src[4 * 4 * 4], dst[4 * 4 * 4];
  memset(src, 1, sizeof src);
  struct Case {
    const char* why;
    int dx, dy, sx, sy, w, h;
  };
  const Case cases[] = {
      {"past the destination's right edge", 2, 0, 0, 0, 3, 1}, {"past the destination's last row", 0, 3, 0, 0, 1, 2},
      {"past the source's right edge", 0, 0, 3, 0, 2, 1},      {"past the source's last row", 0, 0, 0, 4, 1, 1},
      {"negative position", -1, 0, 0, 0, 1, 1},                {"negative size", 0, 0, 0, 0, -2, 1},
  };
  for (const Case& c : cases) {
    memset(dst, 0, sizeof dst);
    ENVPatch(dst, c.dx, c.dy, src, c.sx, c.sy, c.w, c.h, 4, 4, 4, 4, 1, 0);
    for (unsigned char b : dst) ASSERT_EQ(b, 0) << c.why;
  }
  ENVPatch(nullptr, 0, 0, src, 0, 0, 1, 1, 4, 4, 4, 4, 0, 0);
  ENVPatch(dst, 0, 0, nullptr, 0, 0, 1, 1, 4, 4, 4, 4, 0, 0);
}

// ---- The stored start-up picture ---------------------------------------------------

TEST_F(EnvImagesTest, StartupDecodeGivesKnownPixelsAndProbeHoldsGlow) {
  const Bytes file = ReadFile(kStartupFile);
  ASSERT_EQ((size_t)SIZE_env_jp2, file.size());
  EXPECT_EQ(0, memcmp(FILE_env_jp2, file.data(), file.size()));

  unsigned char *image = nullptr, *glow = nullptr;
  JP2ENVBLOCK block = {&image, &glow};
  env_jp2_active.store(0);
  JP2ENV_thread(&block);
  EXPECT_EQ(env_jp2_active.load(), 1);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(probe.data, glow) << "after the start-up decode probe holds the glow pixels";
  EXPECT_EQ(probe.width, 2048);
  EXPECT_EQ(probe.height, 2048);
  EXPECT_EQ(probe.alpha, 0);
  EXPECT_EQ(probe.grayscale, 0);
  struct Pixel {
    int x, y;
    unsigned char rgb[3], glow[3];
  };
  // opj_decompress -i scene/data/startup_sky.jp2 -o sky.ppm, read with numpy/PIL;
  // glow c ** 3 // 65536 in python.
  // The zenith (512, 1024), the sun (376, 1606) and the nadir (1536, 1024) among them.
  const Pixel pixels[] = {
      {0, 0, {207, 224, 237}, {135, 171, 203}},     {376, 1606, {255, 242, 213}, {253, 216, 147}},
      {512, 1024, {79, 114, 185}, {7, 22, 96}},     {1536, 1024, {64, 58, 51}, {4, 2, 2}},
      {2047, 2047, {130, 118, 104}, {33, 25, 17}},  {1500, 200, {89, 80, 71}, {10, 7, 5}},
  };
  for (const Pixel& p : pixels) {
    const size_t at = ((size_t)p.y * 2048 + p.x) * 4;
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(image[at + k], p.rgb[k]) << p.x << "," << p.y << " component " << k;
      EXPECT_EQ(glow[at + k], p.glow[k]) << p.x << "," << p.y << " component " << k;
    }
    EXPECT_EQ(image[at + 3], 255);
    EXPECT_EQ(glow[at + 3], 255);
  }
  probe = IMAGE_DATAS{};
  free(image);
  free(glow);
}

// The frame step's upload on an interface over the recording back end.
class EnvImagesUploadTest : public RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    DuzodClearLog();
  }
  void TearDown() override {
    ENVRelease();
    probe = IMAGE_DATAS{};
    env_jp2_active.store(0);
    STDATJP2 = {nullptr, nullptr};
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    RenderedSceneTest::TearDown();
  }
  static int TexturesMade() {
    return DuzodCountCalls("MTLAddTexture") + DuzodCountCalls("MTLAddTextureMipMap") +
           DuzodCountCalls("MTLAddTextureFormat");
  }
  void ExpectStartupTextures() {
    for (int slot : {ENV_TEXTURE, ENV_TEXTURE_GLOW}) {
      SCOPED_TRACE(slot);
      CTextureAPI* t = api->textureContainer->get(slot);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->width, 2048);
      EXPECT_EQ(t->height, 2048);
      ASSERT_NE(t->groupName, nullptr);
      EXPECT_STREQ(t->groupName, "ENVIRO");
      int w = 0, h = 0;
      bool mipmapped = false;
      const unsigned char* pixels = DuzodTexturePixels((int)t->apiID, &w, &h, &mipmapped);
      ASSERT_NE(pixels, nullptr);
      ASSERT_EQ(w, 2048);
      ASSERT_EQ(h, 2048);
      EXPECT_EQ(0, memcmp(pixels, slot == ENV_TEXTURE ? ptr_enviro : ptr_enviro_glow, (size_t)2048 * 2048 * 4));
    }
    EXPECT_EQ(api->GetTextureGroup(), nullptr) << "no group selected after the upload";
  }
};

TEST_F(EnvImagesUploadTest, UploadsOnceInTheFirstFrameAfterTheDecode) {
  STDATJP2 = {&ptr_enviro, &ptr_enviro_glow};
  env_jp2_active.store(0);
  ENVUploadStartup(api);  // a frame during the decode
  EXPECT_EQ(TexturesMade(), 0);
  EXPECT_EQ(api->IsActiveTexture(ENV_TEXTURE), 0);

  JP2ENV_thread(&STDATJP2);  // the decode ends
  ENVUploadStartup(nullptr);  // no interface: nothing, the flag stays
  EXPECT_EQ(env_jp2_active.load(), 1);
  ENVUploadStartup(api);
  EXPECT_EQ(TexturesMade(), 2);
  EXPECT_EQ(env_jp2_active.load(), 2);
  ExpectStartupTextures();
  for (int frame = 0; frame < 3; frame++) ENVUploadStartup(api);
  EXPECT_EQ(TexturesMade(), 2);
}

using EnvImagesUploadThreads = EnvImagesUploadTest;

TEST_F(EnvImagesUploadThreads, FramesNeverWaitAndUploadOnceTheThreadEnds) {
  ENVLoadTexture2(1024, 128, &ptr_enviro, &ptr_enviro_glow);
  int frames = 0;
  while (env_jp2_active.load() != 2) {
    ASSERT_EQ(TexturesMade(), 0) << "frame " << frames << " uploaded and left the flag";
    ENVUploadStartup(api);
    frames++;
    std::this_thread::yield();
  }
  EXPECT_EQ(TexturesMade(), 2);
  ExpectStartupTextures();
  EXPECT_EQ(probe.data, ptr_enviro_glow);
  for (int frame = 0; frame < 3; frame++) ENVUploadStartup(api);
  EXPECT_EQ(TexturesMade(), 2);
}

TEST_F(EnvImagesUploadThreads, NothingIsUploadedAfterTheRelease) {
  ENVLoadTexture2(1024, 128, &ptr_enviro, &ptr_enviro_glow);
  ENVRelease();
  ENVUploadStartup(api);
  EXPECT_EQ(TexturesMade(), 0);
  EXPECT_EQ(api->IsActiveTexture(ENV_TEXTURE), 0);
}

// ---- Shutdown and script loads against the decoding thread ---------------------------

// (The ThreadSanitizer run picks the cases whose names hold "Threads".)
using EnvImagesThreads = EnvImagesTest;

TEST_F(EnvImagesThreads, ReleaseWaitsForTheThreadThenFrees) {
  ENVRelease();  // nothing started: nothing to do
  ENVLoadTexture2(1024, 128, &ptr_enviro, &ptr_enviro_glow);
  ENVRelease();  // at once, while the picture decodes
  EXPECT_EQ(env_jp2_active.load(), 1) << "the decode ended before the buffers went";
  EXPECT_EQ(ptr_enviro, nullptr);
  EXPECT_EQ(ptr_enviro_glow, nullptr);
  EXPECT_EQ(probe.data, nullptr) << "probe borrowed the freed glow copy";
  ENVRelease();  // again: nothing left
}

TEST_F(EnvImagesThreads, ReleaseKeepsAScriptPictureInProbe) {
  ENVLoadTexture2(1024, 128, &ptr_enviro, &ptr_enviro_glow);
  Loaded got;
  LoadMem(got, "sky.png", Fixture("png/pil_rgb.png"));
  ENVRelease();
  EXPECT_EQ(probe.data, got.image);
  EXPECT_EQ(probe.width, 13);
}

TEST_F(EnvImagesThreads, ScriptLoadsWaitForTheStartupDecode) {
  const std::string path = std::string(VELMORA_FIXTURES) + "/image/png/pil_rgb.png";
  const Bytes png = Fixture("png/pil_rgb.png");
  struct Case {
    const char* how;
    bool fromFile;
  };
  for (const Case& c : {Case{"from memory", false}, Case{"from a file", true}}) {
    SCOPED_TRACE(c.how);
    ENVLoadTexture2(1024, 128, &ptr_enviro, &ptr_enviro_glow);
    Loaded got;
    if (c.fromFile)
      ENVLoadTexture(1024, path.c_str(), 128, &got.image, &got.glow);
    else
      LoadMem(got, "sky.png", png);
    // The small picture decodes long before the sky: without the wait the
    // thread would still be running here and write probe after the load.
    EXPECT_EQ(env_jp2_active.load(), 1);
    ASSERT_NE(got.image, nullptr);
    EXPECT_EQ(probe.data, got.image);
    EXPECT_EQ(probe.width, 13);
    EXPECT_EQ(probe.height, 9);
    EXPECT_NE(ptr_enviro, nullptr);
    ENVRelease();
  }
}

}  // namespace
