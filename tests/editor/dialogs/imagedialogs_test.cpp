// The texture, raw height map and picture browsers, and the picture preview
// they show.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "dialogs_fixture.h"
#include "editor/dialogs/preview.h"
#include "platform/duzod/startup.h"  // Required for: DARK_MODE

namespace {

// A picture record over a vector's bytes (four a pixel unless grey).
IMAGE_DATAS Record(std::vector<unsigned char>& bytes, int w, int h, int alpha, int grey) {
  IMAGE_DATAS im = {};
  im.data = bytes.data();
  im.width = w;
  im.height = h;
  im.alpha = alpha;
  im.grayscale = grey;
  return im;
}

const unsigned char* At(const unsigned char* p, int W, int x, int y) { return p + ((size_t)y * (size_t)W + (size_t)x) * 4; }

}  // namespace

// The longer side spans the preview and the other is centred: a 1024 x 512
// picture leaves background rows above and below (light grey, or the dark
// grey in dark mode); a 256 x 256 one is enlarged over the whole square; a
// 512 x 1024 one leaves background columns.
TEST(DrawImageVisionnage, FitsTheLongerSide) {
  struct Case {
    const char* name;
    int w, h, dark;
    int x, y;       // a probe
    bool picture;   // the probe shows the picture (else the background)
    int background; // its grey when it shows the background
  } cases[] = {
      {"wide, top row", 1024, 512, 0, 300, 0, false, 200},       {"wide, row above", 1024, 512, 0, 10, 127, false, 200},
      {"wide, first row", 1024, 512, 0, 10, 128, true, 0},       {"wide, last row", 1024, 512, 0, 500, 383, true, 0},
      {"wide, row below", 1024, 512, 0, 500, 384, false, 200},   {"wide, bottom row", 1024, 512, 0, 0, 511, false, 200},
      {"wide, dark", 1024, 512, 1, 300, 0, false, 31},           {"wide, dark, inside", 1024, 512, 1, 300, 256, true, 0},
      {"square, corner", 256, 256, 0, 0, 0, true, 0},            {"square, far corner", 256, 256, 0, 511, 511, true, 0},
      {"tall, left column", 512, 1024, 0, 0, 300, false, 200},   {"tall, middle", 512, 1024, 0, 256, 300, true, 0},
      {"tall, right column", 512, 1024, 0, 511, 300, false, 200}};
  for (const Case& c : cases) {
    std::vector<unsigned char> src((size_t)c.w * (size_t)c.h * 4, 9);
    IMAGE_DATAS im = Record(src, c.w, c.h, 0, 0);
    DARK_MODE = c.dark;
    unsigned char* out = DrawImageVisionnage(&im, 512, 512, 0xC8C8C8);
    DARK_MODE = 0;
    ASSERT_NE(out, nullptr) << c.name;
    const unsigned char* p = At(out, 512, c.x, c.y);
    const int want = c.picture ? 9 : c.background;
    EXPECT_EQ(p[0], want) << c.name;
    EXPECT_EQ(p[1], want) << c.name;
    EXPECT_EQ(p[2], want) << c.name;
    EXPECT_EQ(p[3], c.picture ? 9 : 255) << c.name;
    free(out);
  }
}

// The background colour's lowest byte is red.
TEST(DrawImageVisionnage, BackgroundBytesInOrder) {
  std::vector<unsigned char> src(4 * 2 * 4, 0);
  IMAGE_DATAS im = Record(src, 4, 2, 0, 0);
  unsigned char* out = DrawImageVisionnage(&im, 8, 8, 0x332211);
  ASSERT_NE(out, nullptr);
  const unsigned char* p = At(out, 8, 0, 7);  // rows 0 to 5 read rows 0 and 1
  EXPECT_EQ(p[0], 0x11);
  EXPECT_EQ(p[1], 0x22);
  EXPECT_EQ(p[2], 0x33);
  EXPECT_EQ(p[3], 255);
  free(out);
}

// Kinds of picture: grey bytes spread to three channels; a picture with
// alpha over the 8 x 8 checkerboard (100 on even squares, 170 on odd ones,
// the pixel's own alpha kept); any other copies its four bytes.
TEST(DrawImageVisionnage, PixelsByKind) {
  struct Case {
    const char* name;
    int alpha, grey;
    unsigned char pixel[4];  // every source pixel (grey: the first byte)
    int x, y;
    unsigned char want[4];
  } cases[] = {
      {"grey", 0, 1, {77, 0, 0, 0}, 20, 20, {77, 77, 77, 255}},
      {"transparent, even square", 1, 0, {255, 0, 0, 0}, 3, 3, {100, 100, 100, 0}},
      {"transparent, odd square", 1, 0, {255, 0, 0, 0}, 8, 0, {170, 170, 170, 0}},
      {"transparent, square (1, 1)", 1, 0, {255, 0, 0, 0}, 9, 15, {100, 100, 100, 0}},
      {"opaque", 1, 0, {10, 20, 30, 255}, 8, 0, {10, 20, 30, 255}},
      // (255 - 100) * (128 / 255) + 100 = 177.8; (0 - 100) * 0.502 + 100 = 49.8
      {"half", 1, 0, {255, 0, 100, 128}, 0, 0, {177, 49, 100, 128}},
      {"plain keeps its fourth byte", 0, 0, {1, 2, 3, 4}, 5, 5, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const int bpp = c.grey ? 1 : 4;
    std::vector<unsigned char> src((size_t)64 * 64 * (size_t)bpp);
    for (size_t i = 0; i < src.size(); i += (size_t)bpp) memcpy(&src[i], c.pixel, (size_t)bpp);
    IMAGE_DATAS im = Record(src, 64, 64, c.alpha, c.grey);
    unsigned char* out = DrawImageVisionnage(&im, 512, 512, 0xC8C8C8);
    ASSERT_NE(out, nullptr) << c.name;
    const unsigned char* p = At(out, 512, c.x, c.y);
    for (int k = 0; k < 4; k++) EXPECT_EQ(p[k], c.want[k]) << c.name << " byte " << k;
    free(out);
  }
}

// Tiny pictures are read within their bytes, enlarged to the whole side;
// sizes outside 1..2048 and missing pixels give no preview.
TEST(DrawImageVisionnage, TinyPicturesAndRefusals) {
  struct Size {
    int w, h, W, H;
  } good[] = {{1, 1, 512, 512}, {2, 1, 512, 512}, {1, 2, 512, 512}, {2, 2, 1, 1}, {3, 1, 2048, 7}};
  for (const Size& s : good) {
    std::vector<unsigned char> src((size_t)s.w * (size_t)s.h * 4, 50);
    IMAGE_DATAS im = Record(src, s.w, s.h, 1, 0);
    unsigned char* out = DrawImageVisionnage(&im, s.W, s.H, 0xC8C8C8);
    ASSERT_NE(out, nullptr) << s.w << "x" << s.h;
    free(out);
  }
  std::vector<unsigned char> src(16 * 4, 1);
  IMAGE_DATAS ok = Record(src, 4, 4, 0, 0);
  IMAGE_DATAS none = ok;
  none.data = nullptr;
  IMAGE_DATAS zero = ok;
  zero.width = 0;
  struct Refusal {
    const char* name;
    const IMAGE_DATAS* image;
    int W, H;
  } refused[] = {{"no record", nullptr, 8, 8}, {"no pixels", &none, 8, 8}, {"width 0", &zero, 8, 8},
                 {"target 0", &ok, 0, 8},      {"target 2049", &ok, 8, 2049}, {"negative target", &ok, -1, 8}};
  for (const Refusal& r : refused) EXPECT_EQ(DrawImageVisionnage(r.image, r.W, r.H, 0), nullptr) << r.name;
}

// The record keeps its own size and takes the 512 x 512 preview on light
// grey, no longer grey itself.
TEST(ALPHARESAMPLEIMG, ReplacesThePixels) {
  IMAGE_DATAS im = {};
  im.width = 100;
  im.height = 50;
  im.grayscale = 1;
  im.data = (unsigned char*)malloc(100 * 50);
  memset(im.data, 30, 100 * 50);
  ASSERT_TRUE(ALPHARESAMPLEIMG(&im));
  EXPECT_EQ(im.width, 100);
  EXPECT_EQ(im.height, 50);
  EXPECT_EQ(im.grayscale, 0);
  EXPECT_EQ(At(im.data, 512, 0, 0)[0], 200);
  EXPECT_EQ(At(im.data, 512, 256, 256)[0], 30);
  EXPECT_EQ(At(im.data, 512, 511, 511)[3], 255);
  free(im.data);
  IMAGE_DATAS empty = {};
  EXPECT_FALSE(ALPHARESAMPLEIMG(&empty));
}
