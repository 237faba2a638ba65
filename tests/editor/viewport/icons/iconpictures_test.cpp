// The marker and camera icons: their pictures in the editor's bundle at the
// size editor/bundle/make_markers.py draws them (read from the PNG header),
// and the built-in textures 1016 and 1017 decoded from the embedded copies as
// PIL decodes the files (RGBA bytes' CRC-32 and a few pixels, printed by
// python3).
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>  // Required for: crc32()

#include <string>
#include <vector>

#include "editor/tabs/builtintextures.h"

namespace {

struct Picture {
  const char* file;
  int slot;
  unsigned long crc;
  struct {
    int x, y;
    int rgba[4];
  } pixels[4];
};

const Picture kPictures[] = {
    {"marker.png",
     TEXTURE_ICON_MARKER,
     0x72bcbe2dul,
     {{0, 0, {0, 0, 0, 0}},              // clear ground
      {31, 30, {255, 255, 255, 255}},    // the pole
      {45, 14, {200, 200, 200, 255}},    // the pennant's fold
      {24, 60, {255, 255, 255, 110}}}},  // the ground ring's veil
    {"camera.png",
     TEXTURE_ICON_CAMERA,
     0xf7f97b48ul,
     {{0, 0, {0, 0, 0, 0}},
      {20, 30, {255, 255, 255, 255}},  // the body
      {16, 11, {200, 200, 200, 255}},  // a reel's hub
      {52, 62, {90, 90, 90, 255}}}},   // a tripod foot
};

// Width and height from the PNG's header chunk; false when the file is
// missing or is no PNG.
bool PngSize(const std::string& path, int* w, int* h) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char b[24];
  const bool read = fread(b, 1, sizeof b, f) == sizeof b;
  fclose(f);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!read || memcmp(b, kSignature, 8) != 0 || memcmp(b + 12, "IHDR", 4) != 0) return false;
  *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  return true;
}

TEST(IconPictures, InTheBundleAtTheScriptsSize) {
  for (const Picture& p : kPictures) {
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(std::string(ICONS_BUNDLE) + "/" + p.file, &w, &h)) << p.file;
    EXPECT_EQ(w, 64) << p.file;
    EXPECT_EQ(h, 64) << p.file;
  }
}

TEST(IconPictures, TexturesDecodeAsPilDoes) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.file);
    int w = 0, h = 0;
    unsigned char* px = BuiltinTexturePixels(p.slot, &w, &h);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    EXPECT_EQ(crc32(0L, px, (unsigned)(w * h * 4)), p.crc);
    for (const auto& q : p.pixels) {
      const unsigned char* c = px + ((size_t)q.y * w + q.x) * 4;
      EXPECT_EQ(std::vector<int>(c, c + 4), std::vector<int>(q.rgba, q.rgba + 4)) << q.x << "," << q.y;
    }
    free(px);
  }
}

}  // namespace
