// TGA loading and reading (header checks, row order, pixel kinds, run-length
// packets and their reach, files made by PIL or laid out by struct, hostile
// sizes) and writing (header, round trip, byte order, refusals).
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "image/tga.h"
#include "tests/support/fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

class Tga : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora_tga_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    TGA_SetNativeReadWrite();
    for (const std::string& f : made) unlink(f.c_str());
    rmdir(dir.c_str());
  }
  std::string Path(const std::string& name) {
    made.push_back(dir + "/" + name);
    return made.back();
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    std::string p = Path(name);
    FILE* f = fopen(p.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return p;
  }
  IMAGE_DATAS Read(const Bytes& bytes) {
    std::string p = Write("in.tga", bytes);
    IMAGE_DATAS im;
    memset(&im, 0x5a, sizeof im);  // whatever the caller's record held before
    READ_TGA(&p[0], &im, 0);
    return im;
  }
  int Load(const Bytes& bytes) {
    std::string p = Write("load.tga", bytes);
    TGAImg tga;
    return tga.Load(&p[0]);
  }
  std::string dir;
  std::vector<std::string> made;
};

struct Header {
  int type = 2, w = 2, h = 2, bpp = 24, descriptor = 0;
  int mapType = 0, mapFirst = 0, mapLength = 0, mapBits = 0, xOrigin = 0, idLength = 0;
};

Bytes TgaFile(const Header& h, const Bytes& rest) {
  Bytes b = {(unsigned char)h.idLength, (unsigned char)h.mapType, (unsigned char)h.type};
  auto word = [&b](int v) {
    b.push_back((unsigned char)(v & 255));
    b.push_back((unsigned char)((v >> 8) & 255));
  };
  word(h.mapFirst);
  word(h.mapLength);
  b.push_back((unsigned char)h.mapBits);
  word(h.xOrigin);
  word(0);
  word(h.w);
  word(h.h);
  b.push_back((unsigned char)h.bpp);
  b.push_back((unsigned char)h.descriptor);
  b.insert(b.end(), (size_t)h.idLength, 'i');
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// A 256-entry colour map (blue, green, red) where entry i is (red i, green 2i, blue 255 - i).
Bytes ColourMap() {
  Bytes m;
  for (int i = 0; i < 256; i++) {
    m.push_back((unsigned char)(255 - i));
    m.push_back((unsigned char)(2 * i));
    m.push_back((unsigned char)i);
  }
  return m;
}

void ExpectEmpty(const IMAGE_DATAS& im, const char* name) {
  EXPECT_EQ(im.data, nullptr) << name;
  EXPECT_EQ(im.width, 0) << name;
  EXPECT_EQ(im.height, 0) << name;
  EXPECT_EQ(im.alpha, 0) << name;
  EXPECT_EQ(im.grayscale, 0) << name;
}

Bytes Pixels(const IMAGE_DATAS& im) {
  const size_t n = (size_t)im.width * im.height * (im.grayscale ? 1 : 4);
  return Bytes(im.data, im.data + n);
}

TEST_F(Tga, LoadCodesAndEmptyRecords) {
  Header map;
  map.type = 1, map.bpp = 8, map.mapType = 1, map.mapLength = 256, map.mapBits = 24;
  const Bytes four(4, 9), twelve(12, 9), sixteen(16, 9);
  auto with = [](Header h, void (*edit)(Header&)) {
    edit(h);
    return h;
  };
  const Header rgb;
  auto mapAnd = [](const Bytes& tail) {
    Bytes b = ColourMap();
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  Bytes longId = TgaFile(rgb, twelve);
  longId[0] = 200;
  const struct {
    const char* name;
    Bytes file;
    int code;
  } cases[] = {
      {"plain 2x2", TgaFile(rgb, twelve), 1},
      {"32-bit, descriptor 8", TgaFile(with(rgb, [](Header& h) { h.bpp = 32, h.descriptor = 8; }), sixteen), 1},
      {"colour-mapped", TgaFile(map, mapAnd(four)), 1},
      {"shorter than a header", Bytes(17, 0), 8},
      {"colour map type 2", TgaFile(with(rgb, [](Header& h) { h.mapType = 2; }), twelve), 64},
      {"image type 12", TgaFile(with(rgb, [](Header& h) { h.type = 12; }), twelve), 64},
      {"image type 4", TgaFile(with(rgb, [](Header& h) { h.type = 4; }), twelve), 64},
      {"image type 11 (grey runs)", TgaFile(with(rgb, [](Header& h) { h.type = 11, h.bpp = 8; }), four), 64},
      {"255 map entries", TgaFile(with(map, [](Header& h) { h.mapLength = 255; }), ColourMap()), 64},
      {"map from entry 1", TgaFile(with(map, [](Header& h) { h.mapFirst = 1; }), ColourMap()), 64},
      {"32-bit map entries", TgaFile(with(map, [](Header& h) { h.mapBits = 32; }), ColourMap()), 64},
      {"width 0", TgaFile(with(rgb, [](Header& h) { h.w = 0; }), twelve), 8},
      {"negative height", TgaFile(with(rgb, [](Header& h) { h.h = 0xfffe; }), twelve), 8},
      {"descriptor 40", TgaFile(with(rgb, [](Header& h) { h.bpp = 32, h.descriptor = 40; }), sixteen), 64},
      {"16-bit pixels", TgaFile(with(rgb, [](Header& h) { h.bpp = 16; }), twelve), 64},
      {"15-bit pixels", TgaFile(with(rgb, [](Header& h) { h.bpp = 15; }), twelve), 64},
      {"24-bit colour-map indices", TgaFile(with(map, [](Header& h) { h.bpp = 24; }), ColourMap()), 64},
      {"8-bit true colour", TgaFile(with(rgb, [](Header& h) { h.bpp = 8; }), four), 64},
      {"8-bit run-length true colour", TgaFile(with(rgb, [](Header& h) { h.type = 10, h.bpp = 8; }), four), 64},
      {"true colour with a colour map", TgaFile(with(map, [](Header& h) { h.type = 2, h.bpp = 24; }), ColourMap()),
       8},
      {"colour-mapped without a map", TgaFile(with(rgb, [](Header& h) { h.type = 1, h.bpp = 8; }), four), 8},
      {"run-length colour-mapped without a map", TgaFile(with(rgb, [](Header& h) { h.type = 9, h.bpp = 8; }), four),
       8},
      {"run-length true colour with a map", TgaFile(with(map, [](Header& h) { h.type = 10, h.bpp = 24; }), ColourMap()),
       8},
      {"run-length map cut short", TgaFile(with(map, [](Header& h) { h.type = 9; }), Bytes(700, 0)), 8},
      {"raw pixels one byte short", TgaFile(rgb, Bytes(11, 9)), 8},
      {"identification eats the pixels", longId, 8},
      {"grey pixels short", TgaFile(with(rgb, [](Header& h) { h.type = 3, h.bpp = 8; }), Bytes(3, 0)), 8},
      {"colour map indices short", TgaFile(map, ColourMap()), 8},
      {"32767 x 32767 passes the size cap", TgaFile(with(rgb, [](Header& h) { h.w = h.h = 32767; }), twelve), 64},
      // Run-length data: a packet gives at most 128 pixels and takes 1 + 3 bytes.
      {"256 pixels, one packet",
       TgaFile(with(rgb, [](Header& h) { h.type = 10, h.w = 256, h.h = 1; }), {0xff, 1, 2, 3, 0x7f, 0, 0}), 8},
      {"256 pixels, two packets",
       TgaFile(with(rgb, [](Header& h) { h.type = 10, h.w = 256, h.h = 1; }), {0xff, 1, 2, 3, 0xff, 4, 5, 6}), 1},
      {"run-length data cut at the header", TgaFile(with(rgb, [](Header& h) { h.type = 10; }), {}), 8},
      // Widened to four bytes like true colour, in a buffer of that size.
      {"grey type with 24-bit pixels", TgaFile(with(rgb, [](Header& h) { h.type = 3; }), twelve), 1},
      {"grey type with 32-bit pixels", TgaFile(with(rgb, [](Header& h) { h.type = 3, h.bpp = 32; }), sixteen), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Load(c.file), c.code) << c.name;
    IMAGE_DATAS im = Read(c.file);
    if (c.code == 1) {
      EXPECT_NE(im.data, nullptr) << c.name;
      ImageFree(&im);
    } else {
      ExpectEmpty(im, c.name);
    }
  }
  std::string missing = dir + "/none.tga";
  TGAImg tga;
  EXPECT_EQ(tga.Load(&missing[0]), 2);
  IMAGE_DATAS im;
  memset(&im, 0x5a, sizeof im);
  READ_TGA(&missing[0], &im, 0);
  ExpectEmpty(im, "missing file");
}

TEST_F(Tga, RowOrderFollowsTheOrigin) {
  // Stored bottom-origin: (bottom) B1 B2, (top) T1 T2, as blue, green, red.
  const Bytes bottomFirst = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
  const Bytes topFirst = {3, 0, 0, 4, 0, 0, 1, 0, 0, 2, 0, 0};
  const Bytes expected = {0, 0, 3, 255, 0, 0, 4, 255, 0, 0, 1, 255, 0, 0, 2, 255};
  Header h;
  IMAGE_DATAS bottom = Read(TgaFile(h, bottomFirst));
  h.descriptor = 32;
  IMAGE_DATAS top = Read(TgaFile(h, topFirst));
  for (IMAGE_DATAS* im : {&bottom, &top}) {
    ASSERT_NE(im->data, nullptr);
    EXPECT_EQ(im->width, 2);
    EXPECT_EQ(im->height, 2);
    EXPECT_EQ(im->alpha, 0);
    EXPECT_EQ(im->grayscale, 0);
    EXPECT_EQ(Pixels(*im), expected);
    ImageFree(im);
  }
  // The x origin is not a size.
  Header wide;
  wide.w = 64, wide.h = 1, wide.xOrigin = 10;
  IMAGE_DATAS im = Read(TgaFile(wide, Bytes(64 * 3, 7)));
  EXPECT_EQ(im.width, 64);
  EXPECT_EQ(im.height, 1);
  ImageFree(&im);
}

TEST_F(Tga, PixelKinds) {
  Header grey;
  grey.type = 3, grey.bpp = 8, grey.w = 3, grey.h = 2;
  IMAGE_DATAS im = Read(TgaFile(grey, {1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(im.grayscale, 1);
  EXPECT_EQ(im.alpha, 0);
  EXPECT_EQ(Pixels(im), (Bytes{4, 5, 6, 1, 2, 3}));
  ImageFree(&im);

  Header rgba;
  rgba.bpp = 32, rgba.descriptor = 8, rgba.w = 1, rgba.h = 1;
  im = Read(TgaFile(rgba, {10, 20, 30, 40}));
  EXPECT_EQ(im.alpha, 1);
  EXPECT_EQ(Pixels(im), (Bytes{30, 20, 10, 40}));
  ImageFree(&im);

  Header map;
  map.type = 1, map.bpp = 8, map.mapType = 1, map.mapLength = 256, map.mapBits = 24, map.idLength = 3;
  Bytes rest = ColourMap();
  rest.insert(rest.end(), {0, 255, 7, 128});
  im = Read(TgaFile(map, rest));
  EXPECT_EQ(im.alpha, 0);
  EXPECT_EQ(im.grayscale, 0);
  EXPECT_EQ(Pixels(im), (Bytes{7, 14, 248, 255, 128, 0, 127, 255, 0, 0, 255, 255, 255, 254, 0, 255}));
  ImageFree(&im);
}

TEST_F(Tga, RunLengthPackets) {
  Header h;
  h.type = 10, h.w = 4, h.h = 2, h.descriptor = 32;
  const struct {
    const char* name;
    Bytes data;
    Bytes reds;  // red of each pixel, top row first
  } cases[] = {
      {"0x83 repeats, 0x03 copies", {0x83, 0, 0, 9, 0x03, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4}, {9, 9, 9, 9, 1, 2, 3, 4}},
      {"a run clipped at the last pixel", {0xff, 0, 0, 5}, {5, 5, 5, 5, 5, 5, 5, 5}},
      {"a copy clipped at the last pixel", {0x7f, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0, 7, 0, 0, 8},
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"data ends inside a copy", {0x03, 0, 0, 1, 0, 0, 2, 0, 0}, {1, 2, 0, 0, 0, 0, 0, 0}},
      {"data ends inside a repeated unit", {0x81, 0, 0, 1, 0x82, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    IMAGE_DATAS im = Read(TgaFile(h, c.data));
    ASSERT_NE(im.data, nullptr) << c.name;
    Bytes reds;
    for (int i = 0; i < 8; i++) reds.push_back(im.data[i * 4]);
    EXPECT_EQ(reds, c.reds) << c.name;
    ImageFree(&im);
  }
  // Colour-mapped runs look their indices up.
  Header map;
  map.type = 9, map.bpp = 8, map.w = 3, map.h = 1, map.mapType = 1, map.mapLength = 256, map.mapBits = 24;
  Bytes rest = ColourMap();
  rest.insert(rest.end(), {0x81, 100, 0x00, 3});
  IMAGE_DATAS im = Read(TgaFile(map, rest));
  EXPECT_EQ(Pixels(im), (Bytes{100, 200, 155, 255, 100, 200, 155, 255, 3, 6, 252, 255}));
  ImageFree(&im);
}

TEST_F(Tga, FilesWrittenByPil) {
  const struct {
    const char* name;
    bool grey, alpha, refused;
  } cases[] = {
      {"rgb", false, false, false},         {"rgb_top", false, false, false}, {"rgb_rle", false, false, false},
      {"rgba_rle", false, true, false},     {"grey", true, false, false},     {"palette", false, false, false},
      {"palette_rle", false, false, false}, {"grey_rle", true, false, true},  {"rgba_top", false, true, true},
      // Descriptor bit 4 (right-to-left to other readers) is not consulted: the
      // files of a writer that sets it read left to right.
      {"desc16", false, false, false},      {"desc16_rgba", false, true, false},
  };
  for (const auto& c : cases) {
    const std::string base = std::string("image/tga/") + c.name;
    std::string path = FixturePath(base + ".tga");
    IMAGE_DATAS im{};
    READ_TGA(&path[0], &im, 0);
    if (c.refused) {
      ExpectEmpty(im, c.name);
      continue;
    }
    ASSERT_NE(im.data, nullptr) << c.name;
    EXPECT_EQ(im.width, 7) << c.name;
    EXPECT_EQ(im.height, 5) << c.name;
    EXPECT_EQ(im.grayscale, c.grey) << c.name;
    EXPECT_EQ(im.alpha, c.alpha) << c.name;
    const Bytes expected = ReadFixture(base + (c.grey ? ".grey" : ".rgba"));
    ASSERT_FALSE(expected.empty()) << c.name;
    EXPECT_EQ(Pixels(im), expected) << c.name;
    ImageFree(&im);
  }
}

TEST_F(Tga, HostileFilesAreRefusedBeforeAllocating) {
  // Each claims 16384 x 16384 (1 GiB as a record) with a few bytes of data.
  for (const char* name : {"tga_rle_huge.tga", "tga_rle_map_huge.tga", "tga_raw_huge.tga"}) {
    std::string path = FixturePath(std::string("image/hostile/") + name);
    TGAImg tga;
    EXPECT_EQ(tga.Load(&path[0]), 8) << name;
    EXPECT_EQ(tga.GetImg(), nullptr) << name;
    IMAGE_DATAS im;
    memset(&im, 0x5a, sizeof im);
    READ_TGA(&path[0], &im, 0);
    ExpectEmpty(im, name);
  }
}

Bytes FileBytes(const std::string& path) {
  Bytes b;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    for (int c; (c = fgetc(f)) != EOF;) b.push_back((unsigned char)c);
    fclose(f);
  }
  return b;
}

TEST_F(Tga, SaveWritesBottomUpTrueColour) {
  // 3 x 2, pixel (x, y) = (x, y, 10 + x, 50 + x + y).
  IMAGE_DATAS im{};
  ASSERT_TRUE(ImageAllocate(&im, 3, 2, 4));
  for (int i = 0; i < 6; i++) {
    const int x = i % 3, y = i / 3;
    const unsigned char p[4] = {(unsigned char)x, (unsigned char)y, (unsigned char)(10 + x), (unsigned char)(50 + i)};
    memcpy(im.data + i * 4, p, 4);
  }
  std::string path = Path("out.tga");
  SAVE_TGA(&path[0], &im);
  const Bytes file = FileBytes(path);
  ASSERT_EQ(file.size(), 18u + 3 * 2 * 3);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), (Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0}));
  // Bottom row first, blue, green, red.
  EXPECT_EQ(Bytes(file.begin() + 18, file.begin() + 24), (Bytes{10, 1, 0, 11, 1, 1}));
  IMAGE_DATAS back{};
  READ_TGA(&path[0], &back, 0);
  ASSERT_NE(back.data, nullptr);
  EXPECT_EQ(back.alpha, 0);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(memcmp(back.data + i * 4, im.data + i * 4, 3), 0) << i;
    EXPECT_EQ(back.data[i * 4 + 3], 255) << i;
  }
  ImageFree(&back);

  // With alpha: 32-bit pixels, the fourth byte kept.
  im.alpha = 1;
  SAVE_TGA(&path[0], &im);
  const Bytes file32 = FileBytes(path);
  ASSERT_EQ(file32.size(), 18u + 3 * 2 * 4);
  EXPECT_EQ(file32[16], 32);
  EXPECT_EQ(file32[17], 8);
  READ_TGA(&path[0], &back, 0);
  EXPECT_EQ(back.alpha, 1);
  EXPECT_EQ(Pixels(back), Pixels(im));
  ImageFree(&back);

  // A grey record is written as three equal channels.
  IMAGE_DATAS grey{};
  ASSERT_TRUE(ImageAllocate(&grey, 2, 1, 1));
  grey.grayscale = 1, grey.data[0] = 40, grey.data[1] = 90;
  SAVE_TGA(&path[0], &grey);
  READ_TGA(&path[0], &back, 0);
  EXPECT_EQ(Pixels(back), (Bytes{40, 40, 40, 255, 90, 90, 90, 255}));
  ImageFree(&back);
  ImageFree(&grey);
  ImageFree(&im);
}

TEST_F(Tga, ByteOrderSwitch) {
  IMAGE_DATAS im{};
  ASSERT_TRUE(ImageAllocate(&im, 640, 1, 4));
  std::string path = Path("wide.tga");
  TGA_SetNonNativeReadWrite();
  EXPECT_EQ(TGA_TYPE_READWRITE, 1);
  SAVE_TGA(&path[0], &im);
  const Bytes file = FileBytes(path);
  ASSERT_GE(file.size(), 18u);
  EXPECT_EQ(file[12], 0x02);
  EXPECT_EQ(file[13], 0x80);
  EXPECT_EQ(file[14], 0x00);
  EXPECT_EQ(file[15], 0x01);
  // Read back under the same switch; under the other one the width is negative.
  IMAGE_DATAS back{};
  READ_TGA(&path[0], &back, 0);
  EXPECT_EQ(back.width, 640);
  ImageFree(&back);
  TGA_SetNativeReadWrite();
  READ_TGA(&path[0], &back, 0);
  ExpectEmpty(back, "other byte order");
  ImageFree(&im);

  // The word and integer helpers.
  for (int order = 0; order < 2; order++) {
    order ? TGA_SetNonNativeReadWrite() : TGA_SetNativeReadWrite();
    std::string p = Path("words" + std::to_string(order));
    FILE* f = fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    TGA_StoreWord(0xfedc, f);
    TGA_StoreInt(0x01020304, f);
    fclose(f);
    const Bytes little = {0xdc, 0xfe, 4, 3, 2, 1}, big = {0xfe, 0xdc, 1, 2, 3, 4};
    EXPECT_EQ(FileBytes(p), order ? big : little) << order;
    f = fopen(p.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(TGA_GetWord(f), 0xfedc) << order;
    EXPECT_EQ(TGA_GetInt(f), 0x01020304) << order;
    EXPECT_EQ(TGA_GetWord(f), 0) << order;  // past the end
    fclose(f);
  }
}

TEST_F(Tga, SaveRefusesWhatItCannotWrite) {
  IMAGE_DATAS big{};
  ASSERT_TRUE(ImageAllocate(&big, 32768, 1, 4));
  IMAGE_DATAS small{};
  ASSERT_TRUE(ImageAllocate(&small, 2, 2, 4));
  IMAGE_DATAS noData = small;
  noData.data = nullptr;
  IMAGE_DATAS zero = small;
  zero.width = 0;
  IMAGE_DATAS negative = small;
  negative.height = -2;
  const struct {
    const char* name;
    IMAGE_DATAS* image;
  } cases[] = {{"width 32768", &big}, {"no pixels", &noData}, {"width 0", &zero}, {"negative height", &negative}};
  const Bytes before = {1, 2, 3};
  for (const auto& c : cases) {
    std::string path = Write("kept.tga", before);
    SAVE_TGA(&path[0], c.image);
    EXPECT_EQ(FileBytes(path), before) << c.name;
    std::string fresh = Path("fresh.tga");
    SAVE_TGA(&fresh[0], c.image);
    EXPECT_NE(access(fresh.c_str(), F_OK), 0) << c.name;
  }
  // A folder that does not exist: nothing is written, nothing crashes.
  std::string nowhere = dir + "/missing/out.tga";
  SAVE_TGA(&nowhere[0], &small);
  EXPECT_NE(access(nowhere.c_str(), F_OK), 0);
  ImageFree(&big);
  ImageFree(&small);
}

}  // namespace
