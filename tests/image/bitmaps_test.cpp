// BMP, LBM and PCX readers: row order, pixel kinds, refusals, short files, byte
// runs and their reach, PCX line padding, the IFF chunk search, and files made
// by PIL or laid out independently.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "image/bitmaps.h"
#include "tests/support/fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Reader = void (*)(char*, IMAGE_DATAS*, int);

unsigned char* const kSentinel = (unsigned char*)(uintptr_t)0x5a5a5a5a;

class Bitmaps : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora_bitmaps_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    unlink(file.c_str());
    rmdir(dir.c_str());
  }
  std::string Write(const Bytes& bytes) {
    file = dir + "/in";
    FILE* f = fopen(file.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return file;
  }
  // Reads into a record that holds leftovers, as a caller's record may.
  IMAGE_DATAS Read(Reader reader, const Bytes& bytes) {
    std::string p = Write(bytes);
    IMAGE_DATAS im = {kSentinel, 77, 77, 0, 1, 1};
    reader(&p[0], &im, 0);
    return im;
  }
  std::string dir, file;
};

void Put16(Bytes& b, size_t at, unsigned v) {
  b[at] = (unsigned char)v;
  b[at + 1] = (unsigned char)(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xffff);
  Put16(b, at + 2, v >> 16);
}

// A BMP with a 40-byte info header; `between` goes after the header (the
// palette), the pixel rows after it, found through the data offset.
Bytes Bmp(int width, int height, int bits, const Bytes& between, const Bytes& rows, int coloursUsed = 0) {
  Bytes b(54, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, (uint32_t)(54 + between.size() + rows.size()));
  Put32(b, 10, (uint32_t)(54 + between.size()));
  Put32(b, 14, 40);
  Put32(b, 18, (uint32_t)width);
  Put32(b, 22, (uint32_t)height);
  Put16(b, 26, 1);
  Put16(b, 28, (unsigned)bits);
  Put32(b, 46, (uint32_t)coloursUsed);
  b.insert(b.end(), between.begin(), between.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

Bytes Pixels(const IMAGE_DATAS& im) { return Bytes(im.data, im.data + (size_t)im.width * im.height * 4); }

void ExpectEmpty(const IMAGE_DATAS& im, const std::string& name) {
  EXPECT_EQ(im.data, nullptr) << name;
  EXPECT_EQ(im.width, 0) << name;
  EXPECT_EQ(im.height, 0) << name;
  EXPECT_EQ(im.alpha, 0) << name;
  EXPECT_EQ(im.grayscale, 0) << name;
}

// 3 x 2 24-bit rows in file order: pixel values 1..6 in the red byte, 3 bytes of padding.
const Bytes kRows24 = {0, 0, 1, 0, 0, 2, 0, 0, 3, 9, 9, 9, 0, 0, 4, 0, 0, 5, 0, 0, 6, 9, 9, 9};

Bytes Reds(const IMAGE_DATAS& im) {
  Bytes r;
  for (int i = 0; i < im.width * im.height; i++) r.push_back(im.data[i * 4]);
  return r;
}

TEST_F(Bitmaps, BmpRowOrderAndPixelKinds) {
  IMAGE_DATAS up = Read(READ_BMP, Bmp(3, 2, 24, {}, kRows24));
  ASSERT_NE(up.data, nullptr);
  EXPECT_EQ(up.width, 3);
  EXPECT_EQ(up.height, 2);
  EXPECT_EQ(up.alpha, 0);
  EXPECT_EQ(up.grayscale, 0);
  EXPECT_EQ(Reds(up), (Bytes{4, 5, 6, 1, 2, 3}));  // the file's first row is the bottom
  EXPECT_EQ(up.data[3], 255);
  ImageFree(&up);
  IMAGE_DATAS down = Read(READ_BMP, Bmp(3, -2, 24, {}, kRows24));
  EXPECT_EQ(down.height, 2);
  EXPECT_EQ(Reds(down), (Bytes{1, 2, 3, 4, 5, 6}));
  ImageFree(&down);

  // 32 bits: the fourth byte kept, alpha still 0.
  IMAGE_DATAS rgbx = Read(READ_BMP, Bmp(2, 1, 32, {}, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Pixels(rgbx), (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));
  EXPECT_EQ(rgbx.alpha, 0);
  ImageFree(&rgbx);

  // 8 bits with colours used 0: 256 entries (1024 bytes) before the pixels.
  Bytes palette(1024, 0);
  for (int i = 0; i < 256; i++) palette[i * 4] = (unsigned char)i, palette[i * 4 + 2] = (unsigned char)(255 - i);
  IMAGE_DATAS indexed = Read(READ_BMP, Bmp(3, 1, 8, palette, {255, 0, 17, 0}));
  EXPECT_EQ(Pixels(indexed), (Bytes{0, 0, 255, 255, 255, 0, 0, 255, 238, 0, 17, 255}));
  ImageFree(&indexed);

  // Two colours used: the rest of the indices read black.
  IMAGE_DATAS few = Read(READ_BMP, Bmp(3, 1, 8, {10, 20, 30, 0, 40, 50, 60, 0}, {1, 2, 255, 0}, 2));
  EXPECT_EQ(Pixels(few), (Bytes{60, 50, 40, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
  ImageFree(&few);
  IMAGE_DATAS none = Read(READ_BMP, Bmp(1, 1, 8, {10, 20, 30, 0}, {0, 0, 0, 0}, -1));
  EXPECT_EQ(Pixels(none), (Bytes{0, 0, 0, 255}));
  ImageFree(&none);
}

TEST_F(Bitmaps, BmpDataOffsetAndShortFiles) {
  // Junk between the header and the pixels is skipped through the data offset.
  Bytes gap = Bmp(3, 2, 24, {0xee, 0xee, 0xee, 0xee, 0xee}, kRows24);
  IMAGE_DATAS im = Read(READ_BMP, gap);
  EXPECT_EQ(Reds(im), (Bytes{4, 5, 6, 1, 2, 3}));
  ImageFree(&im);
  // Cut inside the second stored row: its missing pixels stay 0.
  Bytes cut = Bmp(3, -2, 24, {}, kRows24);
  cut.resize(54 + 12 + 5);
  im = Read(READ_BMP, cut);
  ASSERT_NE(im.data, nullptr);
  EXPECT_EQ(Pixels(im), (Bytes{1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255, 4, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
  ImageFree(&im);
  // A data offset past the end leaves every pixel 0.
  Bytes far = Bmp(3, 2, 24, {}, kRows24);
  Put32(far, 10, 0xfffffff0u);
  im = Read(READ_BMP, far);
  EXPECT_EQ(Pixels(im), Bytes(24, 0));
  ImageFree(&im);
}

TEST_F(Bitmaps, BmpRefusalsLeaveAnEmptyRecord) {
  auto edit = [](Bytes b, size_t at, uint32_t v, int size) {
    size == 2 ? Put16(b, at, v) : Put32(b, at, v);
    return b;
  };
  const Bytes good = Bmp(3, 2, 24, {}, kRows24);
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"run-length 8-bit", edit(Bmp(3, 2, 8, Bytes(1024, 0), kRows24), 30, 1, 4)},
      {"bit fields", edit(Bmp(2, 1, 32, {}, Bytes(8, 0)), 30, 3, 4)},
      {"16 bits", edit(good, 28, 16, 2)},
      {"4 bits", edit(good, 28, 4, 2)},
      {"1 bit", edit(good, 28, 1, 2)},
      {"width 0", edit(good, 18, 0, 4)},
      {"negative width", edit(good, 18, (uint32_t)-3, 4)},
      {"height 0", edit(good, 22, 0, 4)},
      {"height past the size cap", edit(good, 22, 0x7fffffff, 4)},
      {"smallest height", edit(good, 22, 0x80000000u, 4)},
      {"core header of 12 bytes", edit(good, 14, 12, 4)},
      {"shorter than both headers", Bytes(good.begin(), good.begin() + 53)},
  };
  for (const auto& c : cases) {
    IMAGE_DATAS im = Read(READ_BMP, c.file);
    ExpectEmpty(im, c.name);
  }
  // A file that can't be read leaves the record as it was.
  std::string missing = dir + "/none.bmp";
  IMAGE_DATAS im = {kSentinel, 77, 77, 0, 1, 1};
  READ_BMP(&missing[0], &im, 0);
  EXPECT_EQ(im.data, kSentinel);
  EXPECT_EQ(im.width, 77);
}

TEST_F(Bitmaps, FilesMadeByPilAndLaidOutBySeparateScripts) {
  const struct {
    const char* file;
    const char* pixels;
    Reader reader;
    int width, height, alpha;
  } cases[] = {
      {"p8.bmp", "p8.rgba", READ_BMP, 5, 4, 0},
      {"rgb24.bmp", "rgb24.rgba", READ_BMP, 5, 4, 0},
      {"rgba32.bmp", "rgba32.rgba", READ_BMP, 5, 4, 0},
      {"topdown24.bmp", "topdown24.rgba", READ_BMP, 3, 2, 0},
      {"v5_24.bmp", "v5_24.rgba", READ_BMP, 5, 3, 0},
      {"v4_8.bmp", "v4_8.rgba", READ_BMP, 6, 3, 0},
      {"p8.pcx", "p8_pcx.rgba", READ_PCX, 8, 5, 1},
      {"p8_odd.pcx", "p8_odd_pcx.rgba", READ_PCX, 7, 5, 1},
      {"grey_odd.pcx", "grey_odd_pcx.rgba", READ_PCX, 5, 3, 1},
      {"pbm.lbm", "pbm.rgba", READ_LBM, 6, 4, 1},
      {"short_cmap.lbm", "short_cmap.rgba", READ_LBM, 6, 4, 1},
  };
  for (const auto& c : cases) {
    const std::string base = "image/bitmaps/";
    std::string path = FixturePath(base + c.file);
    IMAGE_DATAS im{};
    c.reader(&path[0], &im, 0);
    ASSERT_NE(im.data, nullptr) << c.file;
    EXPECT_EQ(im.width, c.width) << c.file;
    EXPECT_EQ(im.height, c.height) << c.file;
    EXPECT_EQ(im.alpha, c.alpha) << c.file;
    EXPECT_EQ(im.grayscale, 0) << c.file;
    const Bytes expected = ReadFixture(base + c.pixels);
    ASSERT_FALSE(expected.empty()) << c.pixels;
    EXPECT_EQ(Pixels(im), expected) << c.file;
    ImageFree(&im);
  }
}

// An IFF picture: BMHD (width, height and 16 more bytes), CMAP, BODY.
Bytes Chunk(const char* tag, const Bytes& data) {
  Bytes b(tag, tag + 4);
  for (int s = 24; s >= 0; s -= 8) b.push_back((unsigned char)(data.size() >> s));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes Lbm(int width, int height, const Bytes& body, size_t colours = 256) {
  Bytes bmhd(20, 0);
  bmhd[0] = (unsigned char)(width >> 8), bmhd[1] = (unsigned char)width;
  bmhd[2] = (unsigned char)(height >> 8), bmhd[3] = (unsigned char)height;
  Bytes cmap;
  for (size_t i = 0; i < colours; i++) cmap.insert(cmap.end(), {(unsigned char)i, (unsigned char)(i + 1), 9});
  Bytes b = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'P', 'B', 'M', ' '};
  for (const Bytes& c : {Chunk("BMHD", bmhd), Chunk("CMAP", cmap), Chunk("BODY", body)})
    b.insert(b.end(), c.begin(), c.end());
  return b;
}

TEST_F(Bitmaps, LbmByteRuns) {
  const struct {
    const char* name;
    Bytes body;
    Bytes reds;  // the palette's red is the index
  } cases[] = {
      {"0xFD repeats 4, 0x02 copies 3", {0xfd, 7, 0x02, 1, 2, 3, 0x00, 4}, {7, 7, 7, 7, 1, 2, 3, 4}},
      {"-128 repeats 129, clipped", {0x80, 5}, {5, 5, 5, 5, 5, 5, 5, 5}},
      {"a copy clipped at the last index", {0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"body ends inside a copy", {0x05, 1, 2}, {1, 2, 0, 0, 0, 0, 0, 0}},
      {"body ends before the repeated byte", {0xfe, 3, 0xfe}, {3, 3, 3, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    IMAGE_DATAS im = Read(READ_LBM, Lbm(4, 2, c.body));
    ASSERT_NE(im.data, nullptr) << c.name;
    EXPECT_EQ(im.alpha, 1) << c.name;
    EXPECT_EQ(im.grayscale, 0) << c.name;
    EXPECT_EQ(Reds(im), c.reds) << c.name;
    EXPECT_EQ(im.data[1], im.data[0] + 1) << c.name;
    EXPECT_EQ(im.data[3], 255) << c.name;
    ImageFree(&im);
  }
  // A colour map shorter than the indices: the missing entries are black.
  IMAGE_DATAS im = Read(READ_LBM, Lbm(3, 1, {0x02, 1, 2, 3}, 3));
  EXPECT_EQ(Pixels(im), (Bytes{1, 2, 9, 255, 2, 3, 9, 255, 0, 0, 0, 255}));
  ImageFree(&im);
}

TEST_F(Bitmaps, LbmMissingChunksLeaveAnEmptyRecord) {
  const Bytes good = Lbm(4, 2, {0xf9, 1});
  auto rename = [&good](const char* from, const char* to) {
    Bytes b = good;
    for (size_t i = 0; i + 4 <= b.size(); i++)
      if (memcmp(&b[i], from, 4) == 0) memcpy(&b[i], to, 4);
    return b;
  };
  Bytes zeroWidth = good;
  zeroWidth[20] = zeroWidth[21] = 0;
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"no BMHD", rename("BMHD", "XMHD")},
      {"no CMAP", rename("CMAP", "XMAP")},
      {"no BODY", rename("BODY", "XODY")},
      {"BMHD with 3 bytes", {'B', 'M', 'H', 'D', 0, 0, 0, 20, 0, 4, 0}},
      {"width 0", zeroWidth},
      {"empty file", {}},
      // Two body bytes give at most 128 pixels.
      {"empty body", Lbm(4, 2, {})},
      {"one body byte", Lbm(4, 2, {0xf9})},
      {"257 pixels from two bytes", Lbm(257, 1, {0x81, 1})},
  };
  for (const auto& c : cases) ExpectEmpty(Read(READ_LBM, c.file), c.name);
  IMAGE_DATAS im = Read(READ_LBM, Lbm(256, 1, {0x81, 1, 0x81, 2}));  // 256 from four bytes
  ASSERT_NE(im.data, nullptr);
  EXPECT_EQ(im.data[255 * 4], 2);
  ImageFree(&im);
  // Interleaved bit planes and a huge picture with a two-byte body.
  for (const char* name : {"bitmaps/ilbm.lbm", "hostile/lbm_huge.lbm"}) {
    std::string path = FixturePath(std::string("image/") + name);
    IMAGE_DATAS refused = {kSentinel, 77, 77, 0, 1, 1};
    READ_LBM(&path[0], &refused, 0);
    ExpectEmpty(refused, name);
  }
  std::string missing = dir + "/none.lbm";
  im = {kSentinel, 77, 77, 0, 1, 1};
  READ_LBM(&missing[0], &im, 0);
  ExpectEmpty(im, "missing file");
}

TEST_F(Bitmaps, ChunkSearch) {
  // "CMAP" also occurs inside the BMHD data: the byte search takes the first one.
  Bytes b = Lbm(4, 2, {0x00, 1});
  memcpy(&b[28], "CMAP", 4);
  std::string path = Write(b);
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(getLBMchunk(f, "BMHD"), 20);
  EXPECT_EQ(ftell(f), 20);
  EXPECT_EQ(getLBMchunk(f, "CMAP"), 36);
  EXPECT_EQ(ftell(f), 36);
  const long body = getLBMchunk(f, "BODY");
  EXPECT_EQ(body, (long)b.size() - 2);
  EXPECT_EQ(fgetc(f), 0x00);
  EXPECT_EQ(getLBMchunk(f, "ANNO"), -1);
  EXPECT_EQ(ftell(f), (long)b.size());
  EXPECT_EQ(fgetc(f), EOF);
  EXPECT_EQ(getLBMchunk(f, "BM"), -1);  // not a four-character name
  fclose(f);
}

// A version 5 PCX of width x height, one plane of 8 bits, lineBytes a line (the
// width when 0), with the given run-length data, the usual marker byte 12 when
// asked, and a palette whose entry i is (i, 255 - i, 1).
Bytes Pcx(int width, int height, const Bytes& data, bool marker = true, int lineBytes = 0) {
  Bytes b(128, 0);
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8;
  Put16(b, 4, 3), Put16(b, 6, 1);
  Put16(b, 8, (unsigned)(3 + width - 1)), Put16(b, 10, (unsigned)(1 + height - 1));
  b[65] = 1;
  Put16(b, 66, (unsigned)(lineBytes ? lineBytes : width));
  b.insert(b.end(), data.begin(), data.end());
  if (marker) b.push_back(12);
  for (int i = 0; i < 256; i++) b.insert(b.end(), {(unsigned char)i, (unsigned char)(255 - i), 1});
  return b;
}

TEST_F(Bitmaps, PcxRuns) {
  const struct {
    const char* name;
    Bytes data;
    bool marker;
    Bytes indices;  // the decoded pixels; those after them stay 0 with alpha 0
  } cases[] = {
      {"0xC3 repeats 3, 0xC0 gives none, 0x7F is one pixel", {0xc3, 5, 0xc0, 99, 0x7f, 0xc1, 200}, true,
       {5, 5, 5, 127, 200}},
      {"a run clipped at the last pixel", {0xff, 8}, true, {8, 8, 8, 8, 8}},
      {"runs stop where the palette starts", {0xc2, 6}, false, {6, 6}},
      {"a count byte just before the palette", {1, 0xc4}, false, {1}},
  };
  for (const auto& c : cases) {
    IMAGE_DATAS im = Read(READ_PCX, Pcx(5, 1, c.data, c.marker));
    ASSERT_NE(im.data, nullptr) << c.name;
    EXPECT_EQ(im.width, 5) << c.name;
    EXPECT_EQ(im.height, 1) << c.name;
    EXPECT_EQ(im.alpha, 1) << c.name;
    Bytes expected(20, 0);
    for (size_t i = 0; i < c.indices.size(); i++) {
      const unsigned char k = c.indices[i];
      const unsigned char p[4] = {k, (unsigned char)(255 - k), 1, 255};
      memcpy(&expected[i * 4], p, 4);
    }
    EXPECT_EQ(Pixels(im), expected) << c.name;
    ImageFree(&im);
  }
  // Four bytes a line for three pixels: the fourth is padding, also inside a run.
  const struct {
    const char* name;
    Bytes data;
    Bytes reds;
  } padded[] = {
      {"literal bytes", {1, 2, 3, 99, 4, 5, 6, 99}, {1, 2, 3, 4, 5, 6}},
      {"runs across the padding", {0xc5, 7, 0xc3, 8}, {7, 7, 7, 7, 8, 8}},
  };
  for (const auto& c : padded) {
    IMAGE_DATAS im = Read(READ_PCX, Pcx(3, 2, c.data, true, 4));
    ASSERT_NE(im.data, nullptr) << c.name;
    EXPECT_EQ(Reds(im), c.reds) << c.name;
    ImageFree(&im);
  }
}

TEST_F(Bitmaps, PcxRefusalsLeaveAnEmptyRecord) {
  Bytes version3 = Pcx(2, 2, {0xc4, 1});
  version3[1] = 3;
  Bytes flipped = Pcx(2, 2, {0xc4, 1});
  Put16(flipped, 4, 9);  // x minimum past x maximum
  const Bytes whole = Pcx(2, 2, {0xc4, 1});
  auto edit = [&whole](size_t at, unsigned char value) {
    Bytes b = whole;
    b[at] = value;
    return b;
  };
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"version 3", version3},
      {"x minimum past x maximum", flipped},
      {"shorter than header and palette", Bytes(whole.begin(), whole.begin() + 895)},
      {"empty file", {}},
      {"three planes", edit(65, 3)},
      {"no plane", edit(65, 0)},
      {"4 bits a pixel", edit(3, 4)},
      {"fewer bytes a line than pixels", Pcx(4, 1, {0xc4, 1}, true, 3)},
      // Two bytes give at most 63 pixels, a third one more: the run and the
      // marker byte can't reach 65.
      {"data short of the size", Pcx(65, 1, {0xff, 1}, true)},
  };
  for (const auto& c : cases) ExpectEmpty(Read(READ_PCX, c.file), c.name);
  IMAGE_DATAS im = Read(READ_PCX, Pcx(64, 1, {0xff, 1}, false));  // 63 pixels and one more
  ExpectEmpty(im, "64 pixels from two bytes");
  im = Read(READ_PCX, Pcx(64, 1, {0xff, 1, 2}, false));
  ASSERT_NE(im.data, nullptr);
  EXPECT_EQ(im.data[63 * 4], 2);
  ImageFree(&im);
  for (const char* name : {"bitmaps/rgb.pcx", "bitmaps/bw.pcx", "hostile/pcx_huge.pcx"}) {
    std::string path = FixturePath(std::string("image/") + name);
    IMAGE_DATAS refused = {kSentinel, 77, 77, 0, 1, 1};
    READ_PCX(&path[0], &refused, 0);
    ExpectEmpty(refused, name);
  }
  std::string missing = dir + "/none.pcx";
  im = {kSentinel, 77, 77, 0, 1, 1};
  READ_PCX(&missing[0], &im, 0);
  ExpectEmpty(im, "missing file");
}

}  // namespace
