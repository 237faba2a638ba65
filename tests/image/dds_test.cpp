// DDS reader: decoded pixels of every format against independently computed
// answers, the refusals that give the placeholder, and truncated files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "image/dds.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Fixture(const std::string& name) { return ReadFixture("image/dds/" + name); }

void Put32(Bytes& b, size_t at, unsigned v) {
  for (int k = 0; k < 4; k++) b[at + k] = (unsigned char)(v >> (8 * k));
}

// A DDS header (linear size given) followed by `data`.
Bytes MakeFile(unsigned w, unsigned h, const char* fourcc, const Bytes& data) {
  Bytes f(128, 0);
  memcpy(f.data(), "DDS ", 4);
  Put32(f, 4, 124);
  Put32(f, 8, 0x81007);
  Put32(f, 12, h);
  Put32(f, 16, w);
  Put32(f, 20, (unsigned)data.size());
  Put32(f, 76, 32);
  Put32(f, 80, 0x4);
  memcpy(f.data() + 84, fourcc, 4);
  Put32(f, 108, 0x1000);
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

IMAGE_DATAS FromMemory(const Bytes& b) {
  IMAGE_DATAS r{};
  ReadDdsMemory(b.data(), b.size(), &r);
  return r;
}

// The 32 x 32 placeholder: one colour with channels below 255, alpha 255.
void ExpectPlaceholder(const IMAGE_DATAS& r, const std::string& what) {
  ASSERT_EQ(r.width, 32) << what;
  ASSERT_EQ(r.height, 32) << what;
  ASSERT_NE(r.data, nullptr) << what;
  EXPECT_EQ(r.alpha, 1) << what;
  EXPECT_EQ(r.grayscale, 0) << what;
  for (int c = 0; c < 3; c++) EXPECT_LT(r.data[c], 255) << what;
  EXPECT_EQ(r.data[3], 255) << what;
  for (int i = 1; i < 32 * 32; i++) ASSERT_EQ(memcmp(r.data, r.data + 4 * i, 4), 0) << what << " pixel " << i;
}

struct KnownCase {
  const char* name;
  int width, height;
};

TEST(DdsRead, DecodesEveryFormatToTheExpectedPixels) {
  const KnownCase cases[] = {
      {"dxt1_8x8", 8, 8},
      {"dxt3_8x4", 8, 4},
      {"dxt5_6x6", 6, 6},
      {"dxt2_8x4", 8, 4},
      {"dxt4_8x4", 8, 4},
      {"rxgb_8x4", 8, 4},
      {"ati1_8x4", 8, 4},
      {"ati2_8x4", 8, 4},
      {"argb32_3x2", 3, 2},
      {"argb32_extra_3x2", 3, 2},
      {"rgb24_3x2", 3, 2},
      {"r5g6b5_4x2", 4, 2},
      {"a1r5g5b5_4x2", 4, 2},
      {"a4r4g4b4_4x2", 4, 2},
      {"l8_4x2", 4, 2},
      {"a8l8_4x2", 4, 2},
      {"a2b10g10r10_4x2", 4, 2},
      {"l16_4x2", 4, 2},
      {"argb32_volume_2x2x2", 2, 2},
      {"r16f_4x2", 4, 2},
      {"g16r16f_4x2", 4, 2},
      {"a16b16g16r16f_4x2", 4, 2},
      {"r32f_4x2", 4, 2},
      {"g32r32f_4x2", 4, 2},
      {"a32b32g32r32f_4x2", 4, 2},
      {"a16b16g16r16_4x2", 4, 2},
  };
  for (int run = 0; run < 2; run++) {  // the vector decoders, then the portable ones
    DdsVectorDecoding = run == 0;
    for (const KnownCase& c : cases) {
      const Bytes expected = Fixture(std::string(c.name) + ".rgba");
      ASSERT_EQ(expected.size(), (size_t)c.width * c.height * 4) << c.name;
      IMAGE_DATAS fromFile{};
      READ_DDS(FixturePath(std::string("image/dds/") + c.name + ".dds").c_str(), &fromFile, 0);
      IMAGE_DATAS fromMemory = FromMemory(Fixture(std::string(c.name) + ".dds"));
      for (const IMAGE_DATAS* r : {&fromFile, &fromMemory}) {
        ASSERT_EQ(r->width, c.width) << c.name;
        ASSERT_EQ(r->height, c.height) << c.name;
        EXPECT_EQ(r->alpha, 1) << c.name;
        EXPECT_EQ(r->grayscale, 0) << c.name;
        for (size_t i = 0; i < expected.size(); i++) ASSERT_EQ(r->data[i], expected[i]) << c.name << " byte " << i;
      }
      ImageFree(&fromFile);
      ImageFree(&fromMemory);
    }
  }
  DdsVectorDecoding = true;
}

// The vector and portable block decoders agree on random blocks, edges included.
TEST(DdsRead, VectorAndPortableDecodersAgree) {
  unsigned state = 99;
  for (const char* fourcc : {"DXT1", "DXT5"}) {
    const int w = 37, h = 22;
    Bytes blocks((size_t)((w + 3) / 4) * ((h + 3) / 4) * (fourcc[3] == '1' ? 8 : 16));
    for (unsigned char& v : blocks) v = (unsigned char)((state = state * 1664525u + 1013904223u) >> 24);
    const Bytes file = MakeFile(w, h, fourcc, blocks);
    IMAGE_DATAS decoded[2];
    for (int vector = 0; vector < 2; vector++) {
      DdsVectorDecoding = vector != 0;
      decoded[vector] = FromMemory(file);
      ASSERT_EQ(decoded[vector].width, w) << fourcc;
    }
    DdsVectorDecoding = true;
    EXPECT_EQ(memcmp(decoded[0].data, decoded[1].data, (size_t)w * h * 4), 0) << fourcc;
    ImageFree(&decoded[0]);
    ImageFree(&decoded[1]);
  }
}

// Single 4 x 4 blocks with answers worked out by hand: the first pixel's bytes.
TEST(DdsRead, BlockRulesByHand) {
  struct Case {
    const char* name;
    const char* fourcc;
    Bytes block;
    unsigned char pixel[4];
  };
  const Case cases[] = {
      // c0 > c1: index 2 is (2 c0 + c1 + 1) / 3, opaque.
      {"DXT1 four colours", "DXT1", {0xFF, 0xFF, 0x00, 0x00, 0x02, 0, 0, 0}, {170, 170, 170, 255}},
      // c0 <= c1: index 3 is (c0 + 2 c1 + 1) / 3 with alpha 0; index 2 the mean.
      {"DXT1 transparent index 3", "DXT1", {0x00, 0x00, 0xFF, 0xFF, 0x03, 0, 0, 0}, {170, 170, 170, 0}},
      {"DXT1 three colours", "DXT1", {0x00, 0x00, 0xFF, 0xFF, 0x02, 0, 0, 0}, {127, 127, 127, 255}},
      // Green widens as (g << 2) | (g >> 3): g = 32 gives 132.
      {"DXT1 green widening", "DXT1", {0x00, 0x04, 0x00, 0x00, 0x00, 0, 0, 0}, {0, 132, 0, 255}},
      {"DXT3 nibble F", "DXT3", {0x0F, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {255, 255, 255, 255}},
      {"DXT3 nibble 8", "DXT3", {0x08, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {255, 255, 255, 136}},
      // DXT3 and DXT5 colour blocks always take four colours, even when c0 <= c1.
      {"DXT3 four colours", "DXT3", {0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 3, 0, 0, 0}, {170, 170, 170, 255}},
      {"DXT5 seven steps", "DXT5", {255, 0, 2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {255, 255, 255, 219}},
      {"DXT5 five steps", "DXT5", {0, 255, 2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {255, 255, 255, 51}},
      {"DXT5 index 6 is 0", "DXT5", {0, 255, 6, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {255, 255, 255, 0}},
      {"DXT5 index 7 is 255", "DXT5", {10, 20, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 255}},
      // Premultiplied: 0x10 red (132) at alpha 136 -> 132 * 256 / 136 = 248; white at 255 stays 255.
      {"DXT2 straightened", "DXT2", {0x08, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80, 0, 0, 0, 0, 0, 0}, {248, 0, 0, 136}},
      {"DXT2 clamped", "DXT2", {0x0F, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {255, 255, 255, 255}},
      {"DXT4 transparent kept", "DXT4", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {255, 255, 255, 0}},
      // RXGB: endpoints not widened (0xFFFF -> 248, 252, 248); red from the alpha block.
      {"RXGB", "RXGB", {77, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {77, 252, 248, 255}},
      // ATI1N seven steps truncate toward c0: 200 + (100 - 200) * 1 / 7 = 186.
      {"ATI1N", "ATI1", {200, 100, 2, 0, 0, 0, 0, 0}, {186, 186, 186, 255}},
      // 3Dc: green 127 and red 127 give the tallest normal, blue 255; 0 and 0 give 127.
      {"3Dc upright", "ATI2", {127, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0, 0}, {127, 127, 255, 255}},
      {"3Dc flat", "ATI2", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 127, 255}},
  };
  for (int run = 0; run < 2; run++) {
    DdsVectorDecoding = run == 0;
    for (const Case& c : cases) {
      IMAGE_DATAS r = FromMemory(MakeFile(4, 4, c.fourcc, c.block));
      ASSERT_EQ(r.width, 4) << c.name;
      ASSERT_EQ(r.height, 4) << c.name;
      EXPECT_EQ(Bytes(r.data, r.data + 4), Bytes(c.pixel, c.pixel + 4)) << c.name << (run ? " (portable)" : "");
      ImageFree(&r);
    }
  }
  DdsVectorDecoding = true;
}

// A 32-bit file stored blue, green, red, alpha with the usual masks comes out red,
// green, blue, alpha whether or not bytes follow its pixels.
TEST(DdsRead, ArgbFilesGoThroughTheirMasks) {
  for (const char* name : {"argb32_3x2.dds", "argb32_extra_3x2.dds"}) {
    const Bytes file = Fixture(name);
    IMAGE_DATAS r = FromMemory(file);
    ASSERT_EQ(r.width, 3) << name;
    for (int i = 0; i < 6; i++) {
      const unsigned char* in = file.data() + 128 + 4 * i;
      const unsigned char* out = r.data + 4 * i;
      EXPECT_EQ(Bytes(out, out + 4), (Bytes{in[2], in[1], in[0], in[3]})) << name << " pixel " << i;
    }
    ImageFree(&r);
  }
}

// Large pictures are decoded in bands of block rows: each row of blocks matches
// a one-block-high picture of the same blocks, on both decoder paths.
TEST(DdsRead, LargePicturesMatchTheirBlockRows) {
  const int w = 1024, h = 1024;
  unsigned state = 5;
  for (const char* fourcc : {"DXT1", "DXT5"}) {
    const size_t blockBytes = fourcc[3] == '1' ? 8 : 16, rowBytes = w / 4 * blockBytes;
    Bytes blocks(rowBytes * (h / 4));
    for (unsigned char& v : blocks) v = (unsigned char)((state = state * 1664525u + 1013904223u) >> 24);
    for (int run = 0; run < 2; run++) {
      DdsVectorDecoding = run == 0;
      IMAGE_DATAS whole = FromMemory(MakeFile(w, h, fourcc, blocks));
      ASSERT_EQ(whole.width, w) << fourcc;
      for (int row = 0; row < h / 4; row++) {
        const Bytes strip(blocks.begin() + row * rowBytes, blocks.begin() + (row + 1) * rowBytes);
        IMAGE_DATAS part = FromMemory(MakeFile(w, 4, fourcc, strip));
        ASSERT_EQ(memcmp(part.data, whole.data + (size_t)row * 4 * w * 4, (size_t)w * 4 * 4), 0)
            << fourcc << " block row " << row << (run ? " (portable)" : "");
        ImageFree(&part);
      }
      ImageFree(&whole);
    }
  }
  DdsVectorDecoding = true;
}

// Files whose size field is 0 or absent are read with the format's byte count, and
// one that declares more than the picture needs reads only what it needs.
TEST(DdsRead, DataSizeFromTheFormat) {
  const Bytes file = Fixture("dxt1_8x8.dds"), expected = Fixture("dxt1_8x8.rgba");
  struct Variant {
    const char* name;
    unsigned flags, size;
  };
  const Variant variants[] = {
      {"linear size 0", 0x81007, 0},
      {"no size flag", 0x1007, 12345},
      {"pitch flag, field 0", 0x1007 | 0x8, 0},
      {"linear size larger", 0x81007, 4096},
  };
  for (const Variant& v : variants) {
    Bytes b = file;
    Put32(b, 8, v.flags);
    Put32(b, 20, v.size);
    IMAGE_DATAS r = FromMemory(b);
    ASSERT_EQ(r.width, 8) << v.name;
    EXPECT_EQ(Bytes(r.data, r.data + expected.size()), expected) << v.name;
    ImageFree(&r);
  }
  // A cube-map bit without the complex-surface bit is an ordinary picture.
  Bytes cubeBitOnly = file;
  Put32(cubeBitOnly, 112, 0x200);
  IMAGE_DATAS r = FromMemory(cubeBitOnly);
  EXPECT_EQ(r.width, 8);
  ImageFree(&r);
}

TEST(DdsRead, RefusedFilesGiveThePlaceholder) {
  const Bytes dxt1 = Fixture("dxt1_8x8.dds"), rgb = Fixture("r5g6b5_4x2.dds");
  // Up to two words changed in a valid file.
  struct Patch {
    const char* name;
    const Bytes* base;
    size_t at;
    unsigned value;
    size_t at2 = 0;  // 0: no second change
    unsigned value2 = 0;
  };
  const Patch patches[] = {
      {"FourCC DXT9", &dxt1, 84, 0x39545844},
      {"cube map", &dxt1, 112, 0x200, 108, 0x1008},
      {"bad magic", &dxt1, 0, 0x20534443},
      {"header size 100", &dxt1, 4, 100},
      {"pixel format size 0", &dxt1, 76, 0},
      {"width 0", &dxt1, 16, 0},
      {"height 0", &dxt1, 12, 0},
      {"past the size cap", &dxt1, 16, 70000, 12, 70000},
      {"width 2^32 - 1", &dxt1, 16, 0xFFFFFFFF},
      {"depth past the cap", &dxt1, 24, 0x40000000},
      {"linear size too small", &dxt1, 20, 31},
      {"pitch only, no bit count", &dxt1, 8, 0x100F},
      {"pitch rows too short", &dxt1, 8, 0x100F, 88, 1},
      {"12 bits a pixel", &rgb, 88, 12},
      {"0 bits a pixel", &rgb, 88, 0},
      {"40 bits a pixel", &rgb, 88, 40},
  };
  for (const Patch& p : patches) {
    Bytes b = *p.base;
    Put32(b, p.at, p.value);
    if (p.at2) Put32(b, p.at2, p.value2);
    IMAGE_DATAS r = FromMemory(b);
    ExpectPlaceholder(r, p.name);
    ImageFree(&r);
  }
  IMAGE_DATAS none{};
  READ_DDS("/nonexistent/dir/x.dds", &none, 0);
  ExpectPlaceholder(none, "missing file");
  ImageFree(&none);
}

// Cut at every length: until the whole top-level image is there the file gives
// the placeholder, never a picture of the header's size.
TEST(DdsRead, TruncatedFilesGiveThePlaceholder) {
  char dir[] = "/tmp/dds_test_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/cut.dds";
  for (const char* name : {"dxt5_6x6.dds", "ati2_8x4.dds", "a32b32g32r32f_4x2.dds", "rgb24_3x2.dds"}) {
    const Bytes file = Fixture(name);
    const int w = (int)file[16], h = (int)file[12];
    for (size_t n = 0; n < file.size(); n++) {
      // A copy of exactly n bytes, so that the sanitizer sees any read past them.
      unsigned char* cut = (unsigned char*)malloc(n ? n : 1);
      memcpy(cut, file.data(), n);
      IMAGE_DATAS r{};
      ReadDdsMemory(cut, n, &r);
      free(cut);
      ExpectPlaceholder(r, std::string(name) + " cut at " + std::to_string(n));
      ImageFree(&r);
      if (n % 37 == 0 || n == 128) {  // the file path too, for some lengths
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(file.data(), 1, n, f);
        fclose(f);
        READ_DDS(path.c_str(), &r, 0);
        ExpectPlaceholder(r, std::string(name) + " file cut at " + std::to_string(n));
        ImageFree(&r);
      }
    }
    IMAGE_DATAS whole = FromMemory(file);
    EXPECT_EQ(whole.width, w) << name;
    EXPECT_EQ(whole.height, h) << name;
    ImageFree(&whole);
  }
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
