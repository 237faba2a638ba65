// The light bulb texture: the embedded PNG (editor/bundle/make_bulb.py)
// decoded by the editor, against PIL's decoding of the same file (its RGBA
// bytes' CRC-32 and a few pixels, printed by python3).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>  // Required for: crc32()

#include <vector>

#include "editor/tabs/builtintextures.h"

namespace {

TEST(BulbTexture, DecodesAsPilDoes) {
  int w = 0, h = 0;
  unsigned char* p = BuiltinTexturePixels(TEXTURE_ICON_LIGHT, &w, &h);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 64);
  EXPECT_EQ(crc32(0L, p, (unsigned)(w * h * 4)), 0x1f7640f5ul);
  const struct {
    int x, y;
    int rgba[4];
  } pixels[] = {{0, 0, {0, 0, 0, 0}},           // clear ground
                {32, 24, {255, 252, 192, 255}},  // the globe's bright centre
                {32, 5, {255, 203, 53, 255}},
                {30, 50, {110, 110, 110, 255}},  // a thread of the base
                {32, 61, {70, 70, 70, 255}}};
  for (const auto& px : pixels) {
    const unsigned char* q = p + ((size_t)px.y * w + px.x) * 4;
    EXPECT_EQ(std::vector<int>(q, q + 4), std::vector<int>(px.rgba, px.rgba + 4)) << px.x << "," << px.y;
  }
  free(p);
}

}  // namespace
