// PNG reading, encoding and file writing against fixtures made by PIL,
// ImageMagick and a python block builder, and the numbers of the alpha modes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "image/png.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Fixture(const std::string& name) {
  Bytes b = ReadFixture("image/png/" + name);
  EXPECT_FALSE(b.empty()) << name;
  return b;
}

void PutB32(unsigned char* p, unsigned v) {
  p[0] = (unsigned char)(v >> 24), p[1] = (unsigned char)(v >> 16), p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
}

// Recomputes the IHDR CRC after a test changed the header.
void FixIhdrCrc(Bytes& b) { PutB32(&b[29], (unsigned)crc(&b[12], &b[16], 13)); }

// Reads `length` bytes of a block from a buffer of exactly that size, so that
// the sanitizer sees any read past it.
IMAGE_DATAS ReadMem(const Bytes& b, size_t length, char mode = 0, int opacity = 255) {
  char* copy = (char*)malloc(length > 0 ? length : 1);
  if (length > 0) memcpy(copy, b.data(), length);
  IMAGE_DATAS im{};
  _READ_PNG_FROM_MEM(copy, (int)length, &im, mode, opacity);
  free(copy);
  return im;
}

IMAGE_DATAS ReadMem(const Bytes& b, char mode = 0, int opacity = 255) { return ReadMem(b, b.size(), mode, opacity); }

Bytes Pixels(const IMAGE_DATAS& im) {
  const size_t n = (size_t)im.width * im.height * (im.grayscale ? 1 : 4);
  return im.data ? Bytes(im.data, im.data + n) : Bytes();
}

bool IsMemoryPlaceholder(const IMAGE_DATAS& im) {
  return im.width == 8 && im.height == 8 && im.alpha == 1 && im.grayscale == 0 && Pixels(im) == Bytes(256, 255);
}

bool IsFilePlaceholder(const IMAGE_DATAS& im) {
  return im.width == 16 && im.height == 16 && im.alpha == 0 && im.grayscale == 0 && Pixels(im) == Bytes(1024, 0);
}

// Test files live in a folder of their own, removed at the end.
class PngFiles : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char name[] = "/tmp/velmora_pngXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { (void)system(("rm -rf " + dir).c_str()); }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  std::string Write(const std::string& name, const Bytes& b) const {
    FILE* f = fopen(Path(name).c_str(), "wb");
    if (f == nullptr) return "";
    if (!b.empty()) fwrite(b.data(), 1, b.size(), f);
    fclose(f);
    return Path(name);
  }
  IMAGE_DATAS ReadFile(const Bytes& b, char mode = 0) {
    const std::string path = Write("read.png", b);
    IMAGE_DATAS im{};
    READ_PNG(path.c_str(), &im, mode);
    return im;
  }
  Bytes Contents(const std::string& name) const {
    Bytes b;
    FILE* f = fopen(Path(name).c_str(), "rb");
    if (f == nullptr) return b;
    int c;
    while ((c = fgetc(f)) != EOF) b.push_back((unsigned char)c);
    fclose(f);
    return b;
  }
  int Entries() const {
    FILE* p = popen(("ls -A " + dir + " | wc -l").c_str(), "r");
    int n = -1;
    if (fscanf(p, "%d", &n) != 1) n = -1;
    pclose(p);
    return n;
  }
};

// A record made from a raw fixture.
IMAGE_DATAS Record(const Bytes& raw, int w, int h, int bpp) {
  IMAGE_DATAS im{};
  EXPECT_TRUE(ImageAllocate(&im, w, h, bpp));
  memcpy(im.data, raw.data(), raw.size() < (size_t)w * h * bpp ? raw.size() : (size_t)w * h * bpp);
  im.grayscale = bpp == 1;
  return im;
}

// Encodes with a capacity from PngBlockCapacity.
Bytes Encode(void (*encoder)(IMAGE_DATAS*, int, char*, int, int*), IMAGE_DATAS* im, int filter, int bpp) {
  const int capacity = PngBlockCapacity(im->width, im->height, bpp);
  std::vector<char> block((size_t)capacity);
  int length = -1;
  encoder(im, filter, block.data(), capacity, &length);
  return Bytes(block.begin(), block.begin() + (length > 0 ? length : 0));
}

// The inflated IDAT data of a one-IDAT block.
Bytes Filtered(const Bytes& block, size_t expected) {
  Bytes out(expected + 16);
  uLongf n = out.size();
  const unsigned stream = B00(&block[33]);
  EXPECT_EQ(uncompress(out.data(), &n, &block[41], stream), Z_OK);
  out.resize(n);
  return out;
}

unsigned Lcg(unsigned& s) { return (s = s * 1664525u + 1013904223u) >> 24; }

// ---------------------------------------------------------------------------

TEST(PngCrc, KnownValues) {
  EXPECT_EQ(crc((const unsigned char*)"IEND", nullptr, 0), 0xAE426082UL);
  EXPECT_EQ(crc_table_computed, 1);
  EXPECT_EQ(crc_table[1], 0x77073096UL);
  EXPECT_EQ(crc_table[255], 0x2D02EF8DUL);
  // The IHDR CRC of a block made by python's zlib.crc32.
  const Bytes b = Fixture("block_rgb_f0.png");
  EXPECT_EQ(crc(&b[12], &b[16], 13), B00(&b[29]));
  const unsigned char x[1] = {1};
  EXPECT_EQ(update_crc(0x1234UL, x, 0), 0x1234UL);
  EXPECT_EQ(update_crc(0x1234UL, x, -3), 0x1234UL);
}

TEST(PngHelpers, ByteOrderAbsAndPaeth) {
  const unsigned char p[4] = {0x12, 0x34, 0x56, 0xF8};
  EXPECT_EQ(B00(p), 0x123456F8u);
  EXPECT_EQ(ib(0x123456F8u), 0xF8563412u);
  EXPECT_EQ(pi_abs(-7), 7);
  EXPECT_EQ(pi_abs(7), 7);
  EXPECT_EQ(iabs(-3), 3.0f);
  const struct {
    unsigned a, b, c, expected;
    const char* name;
  } paeth[] = {
      {20, 20, 0, 20, "a and b tie: a"},   {10, 20, 0, 20, "b nearest"},
      {10, 20, 15, 15, "c nearest"},       {7, 7, 7, 7, "all equal: a"},
      {255, 0, 255, 0, "p = 0: b"},        {0, 255, 255, 0, "p = 0: a"},
      {100, 50, 60, 100, "a nearest"},     {50, 100, 75, 75, "c between"},
  };
  for (const auto& c : paeth) EXPECT_EQ(PAETH(c.a, c.b, c.c), c.expected) << c.name;
}

TEST(PngRowFilters, NamedFunctionsRebuildEveryFilter) {
  typedef void (*RowFn)(int, char*, char*, const HEADER&);
  const struct {
    int bpp;
    RowFn fn[5];
  } sets[] = {
      {1, {gFilterNONE, gFilterSUB, gFilterUP, gFilterAVERAGE, gFilterPAETH}},
      {3, {FilterNONE, FilterSUB, FilterUP, FilterAVERAGE, FilterPAETH}},
      {4, {AFilterNONE, AFilterSUB, AFilterUP, AFilterAVERAGE, AFilterPAETH}},
  };
  const int w = 7, h = 12;
  for (const auto& s : sets) {
    Bytes data = Fixture("rows_bpp" + std::to_string(s.bpp) + ".bin");
    const size_t size = (size_t)w * h * s.bpp;
    ASSERT_EQ(data.size(), 6 * size);
    const Bytes raw(data.begin(), data.begin() + size);
    HEADER header{};
    header.width = w;
    header.height = h;
    for (int f = 0; f < 5; f++) {
      std::vector<char> rebuilt(size, 0x55);
      for (int y = 0; y < h; y++) s.fn[f](y, (char*)&data[(f + 1) * size], rebuilt.data(), header);
      EXPECT_EQ(Bytes(rebuilt.begin(), rebuilt.end()), raw) << "bpp " << s.bpp << " filter " << f;
    }
  }
}

// Pictures made by PIL (and by our python filter builder) read through both
// entries: same size, flags and pixels as the tool decoded.
TEST_F(PngFiles, ReadsToolMadePictures) {
  const struct {
    const char* png;
    const char* raw;
    int w, h, alpha, grayscale;
  } cases[] = {
      {"pil_grey.png", "pil_grey.raw", 13, 9, 0, 1},
      {"pil_rgb.png", "pil_rgb.raw", 13, 9, 0, 0},
      {"pil_palette.png", "pil_palette.raw", 13, 9, 0, 0},
      {"pil_rgba.png", "pil_rgba.raw", 13, 9, 1, 0},
      {"pil_chunks.png", "pil_chunks.raw", 17, 11, 0, 0},  // tEXt, pHYs, three IDAT chunks
      {"pil_palette_bkgd.png", "pil_palette_bkgd.raw", 10, 7, 0, 0},
      {"pil_palette_trns.png", "pil_palette_trns.raw", 10, 7, 0, 0},  // tRNS ignored: 255
      {"filters_grey.png", "filters_grey.raw", 9, 14, 0, 1},  // filter bytes 0..5 and 255
      {"filters_rgb.png", "filters_rgb.raw", 8, 14, 0, 0},
      {"filters_rgba.png", "filters_rgba.raw", 6, 14, 1, 0},
      {"filters_palette.png", "filters_palette.raw", 7, 14, 0, 0},
  };
  for (const auto& c : cases) {
    const Bytes png = Fixture(c.png), raw = Fixture(c.raw);
    for (int fromFile = 0; fromFile < 2; fromFile++) {
      IMAGE_DATAS im = fromFile ? ReadFile(png) : ReadMem(png);
      EXPECT_EQ(im.width, c.w) << c.png;
      EXPECT_EQ(im.height, c.h) << c.png;
      EXPECT_EQ(im.alpha, c.alpha) << c.png;
      EXPECT_EQ(im.grayscale, c.grayscale) << c.png;
      EXPECT_EQ(Pixels(im), raw) << c.png << (fromFile ? " from file" : " from memory");
      ImageFree(&im);
    }
  }
}

// Data the reader refuses, and changes it accepts: the file entry gives the
// 16 x 16 transparent placeholder, the memory entry the 8 x 8 white one.
TEST_F(PngFiles, RefusesUnsupportedAndDamagedData) {
  const struct {
    const char* png;
    void (*change)(Bytes&);
    bool fileReads, memoryReads;
    const char* name;
  } cases[] = {
      {"interlaced.png", nullptr, false, false, "interlaced"},
      {"depth16.png", nullptr, false, false, "16-bit samples"},
      {"grey_alpha.png", nullptr, false, false, "grey with alpha"},
      {"block_rgb_f0.png", [](Bytes& b) { b[0] = 0x88; }, false, false, "signature"},
      {"block_rgb_f0.png", [](Bytes& b) { b[11] = 12; }, false, false, "IHDR length"},
      {"block_rgb_f0.png", [](Bytes& b) { b[15] = 'X'; }, false, false, "IHDR type"},
      {"block_rgb_f0.png", [](Bytes& b) { b[25] = 5, FixIhdrCrc(b); }, false, false, "colour type 5"},
      {"block_rgb_f0.png", [](Bytes& b) { b[24] = 4, FixIhdrCrc(b); }, false, false, "bit depth 4"},
      {"block_rgb_f0.png", [](Bytes& b) { PutB32(&b[16], 0), FixIhdrCrc(b); }, false, false, "width 0"},
      {"block_rgb_f0.png", [](Bytes& b) { b[23]--, FixIhdrCrc(b); }, false, false, "stream longer than the rows"},
      {"block_rgb_f0.png", [](Bytes& b) { b[23]++, FixIhdrCrc(b); }, false, false, "stream shorter than the rows"},
      {"block_rgb_f0.png", [](Bytes& b) { b[60] ^= 0x5A; }, false, false, "damaged stream"},
      {"stream_whole.png", nullptr, true, true, "whole stream"},
      {"stream_extra_byte.png", nullptr, false, false, "a byte past the rows"},
      {"stream_unended.png", nullptr, false, false, "stream without its end"},
      {"block_rgb_f0.png", [](Bytes& b) { b[40] = 'x'; }, false, false, "no IDAT"},
      {"block_rgb_f0.png", [](Bytes& b) { PutB32(&b[33], 0x7FFFFFF0); }, false, false, "IDAT past the end"},
      {"block_rgb_f0.png", [](Bytes& b) { b[31] ^= 1; }, false, true, "IHDR CRC (files only)"},
      {"block_rgb_f0.png", [](Bytes& b) { b.resize(b.size() - 12); }, true, true, "no IEND"},
      {"block_rgb_f0.png", [](Bytes& b) { b.resize(b.size() - 5); }, true, true, "IEND cut"},
      {"filters_palette.png",
       [](Bytes& b) {  // PLTE of 771 bytes
         Bytes plte(12 + 771, 0);
         PutB32(&plte[0], 771);
         memcpy(&plte[4], "PLTE", 4);
         const size_t at = 33 + 12 + B00(&b[33]);  // after the fixture's own PLTE
         b.insert(b.begin() + at, plte.begin(), plte.end());
       },
       false, false, "PLTE too long"},
  };
  for (const auto& c : cases) {
    Bytes png = Fixture(c.png);
    if (c.change) c.change(png);
    IMAGE_DATAS im = ReadFile(png);
    EXPECT_EQ(IsFilePlaceholder(im), !c.fileReads) << c.name << " from file";
    ImageFree(&im);
    im = ReadMem(png);
    EXPECT_EQ(IsMemoryPlaceholder(im), !c.memoryReads) << c.name << " from memory";
    ImageFree(&im);
  }
}

TEST_F(PngFiles, MissingFileLeavesTheRecord) {
  unsigned char sentinel[4] = {1, 2, 3, 4};
  IMAGE_DATAS im{sentinel, 3, 5, 7, 1, 1};
  READ_PNG(Path("absent.png").c_str(), &im, 0);
  EXPECT_EQ(im.data, sentinel);
  EXPECT_EQ(im.width, 3);
  EXPECT_EQ(im.height, 5);
  EXPECT_EQ(im.reserved, 7);
  EXPECT_EQ(im.alpha, 1);
}

// The fourth byte of truecolour pixels under each alpha mode, from a file and
// from memory; -1 where the value is not pinned down.
TEST_F(PngFiles, AlphaModes) {
  const Bytes png = Fixture("alpha_modes.png");
  const unsigned char pixels[9][3] = {{200, 100, 50}, {3, 3, 3},     {4, 3, 3},     {128, 128, 128}, {51, 51, 51},
                                      {179, 179, 179}, {255, 0, 255}, {253, 2, 253}, {252, 0, 255}};
  const struct {
    int mode;
    int file[9], memory[9];
  } cases[] = {
      {0, {255, 255, 255, 255, 255, 255, 255, 255, 255}, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {1, {99, 0, 99, 99, 99, 99, 99, 99, 99}, {99, 0, 99, 99, 99, 99, 99, 99, 99}},
      {2, {128, 0, 0, 154, 0, 255, -1, -1, -1}, {164, 4, -1, 182, 72, 255, -1, -1, -1}},
      {3, {128, 128, 128, 128, 128, 128, 128, 128, 128}, {128, 128, 128, 128, 128, 128, 128, 128, 128}},
      {4, {70, 70, 70, 70, 70, 70, 70, 70, 70}, {70, 70, 70, 70, 70, 70, 70, 70, 70}},
      {5, {150, 150, 150, 150, 150, 150, 150, 150, 150}, {150, 150, 150, 150, 150, 150, 150, 150, 150}},
      {6, {99, 99, 99, 99, 99, 99, 99, 99, 99}, {77, 77, 77, 77, 77, 77, 77, 77, 77}},
      {7, {99, 99, 99, 99, 99, 99, 0, 0, 99}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  const int saved = PNG_Opacity;
  PNG_Opacity = 0x163;  // low byte 99
  for (const auto& c : cases) {
    for (int fromFile = 0; fromFile < 2; fromFile++) {
      IMAGE_DATAS im = fromFile ? ReadFile(png, (char)c.mode) : ReadMem(png, (char)c.mode, 0x14D);  // 77
      ASSERT_EQ(im.width, 9);
      const int* expected = fromFile ? c.file : c.memory;
      for (int i = 0; i < 9; i++) {
        const unsigned char* p = im.data + i * 4;
        const unsigned char* q = pixels[i];
        if (expected[i] >= 0) {
          EXPECT_EQ(p[3], expected[i]) << "mode " << c.mode << " pixel " << i << " file " << fromFile;
        }
        const bool keyed = fromFile && c.mode == 7 && expected[i] == 0;
        EXPECT_EQ(p[0], keyed ? 0 : q[0]) << "mode " << c.mode << " pixel " << i;
        EXPECT_EQ(p[2], keyed ? 0 : q[2]) << "mode " << c.mode << " pixel " << i;
      }
      ImageFree(&im);
    }
  }
  // The usual memory entry takes its opacity from PNG_Opacity at the call.
  PNG_Opacity = 128;
  char* copy = (char*)malloc(png.size());
  memcpy(copy, png.data(), png.size());
  IMAGE_DATAS im{};
  READ_PNG_FROM_MEM(copy, (int)png.size(), &im, 6);
  for (int i = 0; i < 9; i++) EXPECT_EQ(im.data[i * 4 + 3], 128);
  ImageFree(&im);
  free(copy);
  PNG_Opacity = saved;
}

TEST_F(PngFiles, PaletteIndexModeOfFiles) {
  const Bytes png = Fixture("pil_palette.png"), indices = Fixture("pil_palette.idx");
  IMAGE_DATAS im = ReadFile(png, 'X');
  ASSERT_EQ(im.width * im.height, (int)indices.size());
  EXPECT_EQ(Bytes(im.data, im.data + indices.size()), indices);
  EXPECT_EQ(im.alpha, 0);
  EXPECT_EQ(im.grayscale, 0);
  ImageFree(&im);
  im = ReadMem(png, 'X');  // the memory entry has no index mode
  EXPECT_EQ(Pixels(im), Fixture("pil_palette.raw"));
  ImageFree(&im);
}

// A width or height above 1,048,576 gives the placeholder before anything
// else; 1,048,576 passes and reads, while a picture too large to allocate is
// refused like any other.
TEST(PngRead, MemorySizeGuard) {
  std::vector<unsigned char> grey(1048577, 90);
  for (size_t i = 0; i < grey.size(); i += 4096) grey[i] = (unsigned char)(i >> 12);
  for (int w : {1048576, 1048577}) {
    IMAGE_DATAS rec{grey.data(), w, 1, 0, 0, 1};
    const Bytes block = Encode(COMPRESS_PNG_GRAYSCALE, &rec, 0, 1);
    ASSERT_FALSE(block.empty());
    IMAGE_DATAS im = ReadMem(block);
    if (w == 1048576) {
      ASSERT_EQ(im.width, w);
      EXPECT_EQ(im.grayscale, 1);
      EXPECT_EQ(Pixels(im), Bytes(grey.begin(), grey.begin() + w));
    } else {
      EXPECT_TRUE(IsMemoryPlaceholder(im));
    }
    ImageFree(&im);
    // The same guard on the height, read from the header alone.
    Bytes tall = block;
    PutB32(&tall[16], 1), PutB32(&tall[20], (unsigned)w);
    im = ReadMem(tall);
    EXPECT_TRUE(IsMemoryPlaceholder(im)) << w;  // 1048576 rows do not match the stream
    ImageFree(&im);
  }
  Bytes huge = Fixture("block_rgba_f0.png");
  PutB32(&huge[16], 1048576), PutB32(&huge[20], 1048576);
  IMAGE_DATAS im = ReadMem(huge);
  EXPECT_TRUE(IsMemoryPlaceholder(im));
  ImageFree(&im);
}

// Every prefix of a valid block reads without going past it: the placeholder
// until the last IDAT chunk is complete, then the whole picture.
TEST_F(PngFiles, TruncatedBlocksAtEveryLength) {
  for (const char* name : {"pil_chunks.png", "filters_palette.png"}) {
    const Bytes png = Fixture(name);
    IMAGE_DATAS whole = ReadMem(png);
    size_t idatEnd = 0;
    for (size_t pos = 8; pos + 8 <= png.size(); pos += 12 + B00(&png[pos]))
      if (memcmp(&png[pos + 4], "IDAT", 4) == 0) idatEnd = pos + 12 + B00(&png[pos]);
    for (size_t length = 0; length <= png.size(); length++) {
      IMAGE_DATAS im = ReadMem(png, length);
      if (length >= idatEnd) {
        EXPECT_EQ(Pixels(im), Pixels(whole)) << name << " " << length;
      } else {
        EXPECT_TRUE(IsMemoryPlaceholder(im)) << name << " " << length;
      }
      ImageFree(&im);
    }
    for (size_t length : {(size_t)0, (size_t)20, (size_t)40, idatEnd - 1}) {
      IMAGE_DATAS im = ReadFile(Bytes(png.begin(), png.begin() + length));
      EXPECT_TRUE(IsFilePlaceholder(im)) << name << " file of " << length;
      ImageFree(&im);
    }
    ImageFree(&whole);
  }
  IMAGE_DATAS im{};
  _READ_PNG_FROM_MEM(nullptr, 100, &im, 0, 255);
  EXPECT_TRUE(IsMemoryPlaceholder(im));
  ImageFree(&im);
}

TEST(PngRead, AlphaReadFromMem) {
  const Bytes rgba = Fixture("block_rgba_f1.png"), rgb = Fixture("block_rgb_f1.png"), grey = Fixture("block_grey.png");
  EXPECT_EQ(ALPHA_READ_PNG_FROM_MEM((const char*)rgba.data(), (int)rgba.size(), nullptr, 0), 1);
  EXPECT_EQ(ALPHA_READ_PNG_FROM_MEM((const char*)rgb.data(), (int)rgb.size(), nullptr, 0), 0);
  EXPECT_EQ(ALPHA_READ_PNG_FROM_MEM((const char*)grey.data(), (int)grey.size(), nullptr, 0), 0);
  char* head = (char*)malloc(26);
  memcpy(head, rgba.data(), 26);
  EXPECT_EQ(ALPHA_READ_PNG_FROM_MEM(head, 26, nullptr, 0), 1);
  EXPECT_EQ(ALPHA_READ_PNG_FROM_MEM(head, 25, nullptr, 0), 0);  // byte 25 lies outside
  free(head);
  EXPECT_EQ(ALPHA_READ_PNG_FROM_MEM(nullptr, 100, nullptr, 0), 0);
}

// ---------------------------------------------------------------------------
// Encoders

// Whole blocks, byte for byte, against the python builder; filter choices out
// of range are stored as None.
TEST(PngEncode, BlocksMatchThePythonBuilder) {
  IMAGE_DATAS rgba = Record(Fixture("record_rgba.raw"), 13, 5, 4);
  IMAGE_DATAS grey = Record(Fixture("record_grey.raw"), 11, 4, 1);
  const struct {
    void (*encoder)(IMAGE_DATAS*, int, char*, int, int*);
    IMAGE_DATAS* record;
    int filter, bpp;
    const char* block;
  } cases[] = {
      {COMPRESS_PNG, &rgba, 0, 3, "block_rgb_f0.png"},        {COMPRESS_PNG, &rgba, 1, 3, "block_rgb_f1.png"},
      {COMPRESS_PNG, &rgba, 2, 3, "block_rgb_f2.png"},        {COMPRESS_PNG, &rgba, 3, 3, "block_rgb_f3.png"},
      {COMPRESS_PNG, &rgba, 4, 3, "block_rgb_f0.png"},        {COMPRESS_PNG, &rgba, -1, 3, "block_rgb_f0.png"},
      {COMPRESS_PNG_ALPHA, &rgba, 0, 4, "block_rgba_f0.png"}, {COMPRESS_PNG_ALPHA, &rgba, 1, 4, "block_rgba_f1.png"},
      {COMPRESS_PNG_ALPHA, &rgba, 2, 4, "block_rgba_f2.png"}, {COMPRESS_PNG_ALPHA, &rgba, 3, 4, "block_rgba_f0.png"},
      {COMPRESS_PNG_GRAYSCALE, &grey, 0, 1, "block_grey.png"}, {COMPRESS_PNG_GRAYSCALE, &grey, 2, 1, "block_grey.png"},
  };
  for (const auto& c : cases) {
    const Bytes block = Encode(c.encoder, c.record, c.filter, c.bpp);
    EXPECT_EQ(block, Fixture(c.block)) << c.block << " from filter " << c.filter;
    ASSERT_GE(block.size(), 57u);
    EXPECT_EQ(block.size(), B00(&block[33]) + 57u);
  }
  // The fourth byte plays no part in truecolour blocks.
  for (size_t i = 3; i < 13 * 5 * 4; i += 4) rgba.data[i] ^= 0xA5;
  EXPECT_EQ(Encode(COMPRESS_PNG, &rgba, 2, 3), Fixture("block_rgb_f2.png"));
  ImageFree(&rgba);
  ImageFree(&grey);
}

TEST(PngEncode, FilteredRowExamples) {
  const unsigned char two[8] = {10, 20, 30, 40, 15, 25, 35, 45};
  IMAGE_DATAS wide{(unsigned char*)two, 2, 1, 0, 1, 0};
  const struct {
    void (*encoder)(IMAGE_DATAS*, int, char*, int, int*);
    int filter, bpp;
    Bytes expected;
  } cases[] = {
      {COMPRESS_PNG_ALPHA, 0, 4, {0x00, 0x0A, 0x14, 0x1E, 0x28, 0x0F, 0x19, 0x23, 0x2D}},
      {COMPRESS_PNG_ALPHA, 1, 4, {0x01, 0x0A, 0x14, 0x1E, 0x28, 0x05, 0x05, 0x05, 0x05}},
      {COMPRESS_PNG, 1, 3, {0x01, 0x0A, 0x14, 0x1E, 0x05, 0x05, 0x05}},
  };
  for (const auto& c : cases) {
    const Bytes block = Encode(c.encoder, &wide, c.filter, c.bpp);
    EXPECT_EQ(Filtered(block, c.expected.size()), c.expected) << c.filter;
  }
  const unsigned char tall[8] = {10, 20, 30, 0, 16, 28, 40, 0};
  IMAGE_DATAS column{(unsigned char*)tall, 1, 2, 0, 0, 0};
  const Bytes block = Encode(COMPRESS_PNG, &column, 3, 3);
  EXPECT_EQ(Filtered(block, 8), Bytes({0x03, 0x0A, 0x14, 0x1E, 0x03, 0x0B, 0x12, 0x19}));
}

// The encoders never write past the capacity; when the block does not fit, or
// the record cannot be encoded, the length is 0.
TEST(PngEncode, CapacityAndRefusals) {
  unsigned s = 11;
  unsigned char noise[4 * 3 * 3];
  for (unsigned char& v : noise) v = (unsigned char)Lcg(s);
  IMAGE_DATAS im{noise, 3, 3, 0, 1, 0};
  const Bytes full = Encode(COMPRESS_PNG_ALPHA, &im, 0, 4);
  ASSERT_FALSE(full.empty());
  EXPECT_LE((int)full.size(), PngBlockCapacity(3, 3, 4));
  for (int capacity : {(int)full.size(), (int)full.size() - 1, 57, 56, 0}) {
    std::vector<char> block(full.size() + 64, '\x7E');
    int length = -1;
    COMPRESS_PNG_ALPHA(&im, 0, block.data(), capacity, &length);
    EXPECT_EQ(length, capacity == (int)full.size() ? capacity : 0) << capacity;
    for (size_t i = (size_t)(capacity > 0 ? capacity : 0); i < block.size(); i++)
      ASSERT_EQ(block[i], '\x7E') << "capacity " << capacity << " byte " << i;
  }
  // A 1 x 1 noisy pixel needs more than 57 + 1.2 x its 5 filtered bytes.
  IMAGE_DATAS one{noise, 1, 1, 0, 1, 0};
  const Bytes tiny = Encode(COMPRESS_PNG_ALPHA, &one, 0, 4);
  ASSERT_FALSE(tiny.empty());
  EXPECT_GT(tiny.size(), 57u + 6u);
  IMAGE_DATAS back = ReadMem(tiny);
  EXPECT_EQ(Pixels(back), Bytes(noise, noise + 4));
  ImageFree(&back);

  char block[512];
  int length = -1;
  IMAGE_DATAS empty{nullptr, 3, 3, 0, 0, 0};
  COMPRESS_PNG(&empty, 0, block, sizeof block, &length);
  EXPECT_EQ(length, 0);
  IMAGE_DATAS zero{noise, 0, 3, 0, 0, 0};
  length = -1;
  COMPRESS_PNG_GRAYSCALE(&zero, 0, block, sizeof block, &length);
  EXPECT_EQ(length, 0);
  IMAGE_DATAS grey{noise, 3, 3, 0, 0, 1};  // one-byte pixels do not suit the truecolour encoders
  length = -1;
  COMPRESS_PNG(&grey, 0, block, sizeof block, &length);
  EXPECT_EQ(length, 0);
  length = -1;
  COMPRESS_PNG_ALPHA(&grey, 0, block, sizeof block, &length);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(PngBlockCapacity(0, 5, 4), 0);
  EXPECT_EQ(PngBlockCapacity(65536, 65536, 4), 0);
}

// Every encoder and filter reads back to the record's pixels.
TEST(PngEncode, RoundTripsEveryEncoderAndFilter) {
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {33, 17}};
  for (const auto& size : sizes) {
    unsigned s = (unsigned)(size.w * 31 + size.h);
    IMAGE_DATAS rgba{}, grey{};
    ASSERT_TRUE(ImageAllocate(&rgba, size.w, size.h, 4));
    ASSERT_TRUE(ImageAllocate(&grey, size.w, size.h, 1));
    grey.grayscale = 1;
    for (int i = 0; i < size.w * size.h * 4; i++) rgba.data[i] = (unsigned char)((i % 7 == 0 ? Lcg(s) : i * 3));
    for (int i = 0; i < size.w * size.h; i++) grey.data[i] = (unsigned char)(Lcg(s) / 4 + i);
    Bytes opaque = Pixels(rgba);
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    for (int filter = 0; filter < 4; filter++) {
      IMAGE_DATAS im = ReadMem(Encode(COMPRESS_PNG, &rgba, filter, 3));
      EXPECT_EQ(Pixels(im), opaque) << size.w << "x" << size.h << " filter " << filter;
      EXPECT_EQ(im.alpha, 0);
      ImageFree(&im);
      const Bytes block = Encode(COMPRESS_PNG_ALPHA, &rgba, filter, 4);
      im = ReadMem(block);
      EXPECT_EQ(Pixels(im), Pixels(rgba)) << size.w << "x" << size.h << " alpha filter " << filter;
      EXPECT_EQ(im.alpha, 1);
      EXPECT_EQ(ALPHA_READ_PNG_FROM_MEM((const char*)block.data(), (int)block.size(), nullptr, 0), 1);
      ImageFree(&im);
      im = ReadMem(Encode(COMPRESS_PNG_GRAYSCALE, &grey, filter, 1));
      EXPECT_EQ(Pixels(im), Pixels(grey)) << size.w << "x" << size.h << " grey";
      EXPECT_EQ(im.grayscale, 1);
      ImageFree(&im);
    }
    ImageFree(&rgba);
    ImageFree(&grey);
  }
}

// ---------------------------------------------------------------------------
// Files

TEST_F(PngFiles, SaveWritesTheEncodersBlocks) {
  IMAGE_DATAS rgba = Record(Fixture("record_rgba.raw"), 13, 5, 4);
  IMAGE_DATAS grey = Record(Fixture("record_grey.raw"), 11, 4, 1);
  const std::string name = Path("out.png");
  rgba.alpha = 1;
  SAVE_PNG(name.c_str(), &rgba, 2);  // alpha: always filter None
  EXPECT_EQ(Contents("out.png"), Fixture("block_rgba_f0.png"));
  SAVE_PNG(name.c_str(), &grey, 3);
  EXPECT_EQ(Contents("out.png"), Fixture("block_grey.png"));
  for (int filter = 0; filter < 4; filter++) {
    const Bytes expected = Fixture("block_rgb_f" + std::to_string(filter) + ".png");
    rgba.alpha = 0;
    SAVE_PNG(name.c_str(), &rgba, filter);
    EXPECT_EQ(Contents("out.png"), expected) << filter;
    rgba.alpha = 1;
    QUICKSAVE_PNG(name.c_str(), &rgba, filter);  // truecolour whatever the flags
    EXPECT_EQ(Contents("out.png"), expected) << filter;
  }
  IMAGE_DATAS im{};
  READ_PNG(name.c_str(), &im, 0);
  Bytes opaque = Pixels(rgba);
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  EXPECT_EQ(Pixels(im), opaque);
  ImageFree(&im);

  // A grey record through QUICKSAVE_PNG: truecolour grey.
  QUICKSAVE_PNG(name.c_str(), &grey, 2);
  const Bytes quick = Contents("out.png");
  ASSERT_GT(quick.size(), 25u);
  EXPECT_EQ(quick[25], 2);
  READ_PNG(name.c_str(), &im, 0);
  ASSERT_EQ(im.width, 11);
  for (int i = 0; i < 11 * 4; i++) {
    EXPECT_EQ(im.data[i * 4], grey.data[i]);
    EXPECT_EQ(im.data[i * 4 + 2], grey.data[i]);
  }
  ImageFree(&im);
  EXPECT_EQ(Entries(), 1);  // out.png alone: no temporary file left
  ImageFree(&rgba);
  ImageFree(&grey);
}

TEST_F(PngFiles, FailedSaveLeavesTheTargetAlone) {
  const Bytes before = {1, 2, 3};
  const std::string name = Write("keep.png", before);
  IMAGE_DATAS empty{nullptr, 4, 4, 0, 0, 0};
  SAVE_PNG(name.c_str(), &empty, 0);
  QUICKSAVE_PNG(name.c_str(), &empty, 0);
  IMAGE_DATAS zero{};
  SAVE_PNG(name.c_str(), &zero, 0);
  EXPECT_EQ(Contents("keep.png"), before);
  EXPECT_EQ(Entries(), 1);
  unsigned char px[4] = {1, 2, 3, 4};
  IMAGE_DATAS one{px, 1, 1, 0, 0, 0};
  SAVE_PNG(Path("missing/dir.png").c_str(), &one, 0);  // cannot be created: nothing written
  EXPECT_EQ(Entries(), 1);
}

// Pictures whose filtered rows pass the encoder's working band (and one whose
// single row does): the block holds zlib's level-2 stream of every filtered row,
// the rows made here from the filter definitions, with correct chunk CRCs.
TEST(PngEncode, LargePicturesHoldTheStreamOfAllTheirRows) {
  const struct {
    int w, h;
  } sizes[] = {{300, 400}, {3, 30000}, {70000, 3}};
  const struct {
    void (*encoder)(IMAGE_DATAS*, int, char*, int, int*);
    int bpp, filters;
  } encoders[] = {{COMPRESS_PNG, 3, 4}, {COMPRESS_PNG_ALPHA, 4, 3}, {COMPRESS_PNG_GRAYSCALE, 1, 1}};
  for (const auto& size : sizes)
    for (const auto& e : encoders) {
      const int src = e.bpp == 1 ? 1 : 4;
      IMAGE_DATAS im{};
      ASSERT_TRUE(ImageAllocate(&im, size.w, size.h, src));
      im.grayscale = src == 1;
      unsigned seed = (unsigned)(size.w + 7 * size.h + e.bpp);
      const size_t count = (size_t)size.w * size.h * src;
      for (size_t i = 0; i < count; i++) im.data[i] = (unsigned char)(i % 5 == 0 ? Lcg(seed) : i * 7 + i / 4096);
      for (int filter = 0; filter < e.filters; filter++) {
        Bytes rows;
        for (int y = 0; y < size.h; y++) {
          rows.push_back((unsigned char)filter);
          for (int x = 0; x < size.w; x++)
            for (int c = 0; c < e.bpp; c++) {
              const unsigned char* p = im.data + ((size_t)y * size.w + x) * src + c;
              const unsigned a = x > 0 ? p[-src] : 0, b = y > 0 ? p[-(ptrdiff_t)size.w * src] : 0;
              const unsigned v = filter == 1 ? *p - a : filter == 2 ? *p - b : filter == 3 ? *p - (a + b) / 2 : *p;
              rows.push_back((unsigned char)v);
            }
        }
        Bytes stream(compressBound(rows.size()));
        uLongf n = stream.size();
        ASSERT_EQ(compress2(stream.data(), &n, rows.data(), rows.size(), 2), Z_OK);
        stream.resize(n);
        const Bytes block = Encode(e.encoder, &im, filter, e.bpp);
        const std::string where = std::to_string(size.w) + " x " + std::to_string(size.h) + ", bpp " +
                                  std::to_string(e.bpp) + ", filter " + std::to_string(filter);
        ASSERT_EQ(block.size(), stream.size() + 57) << where;
        EXPECT_EQ(Bytes(block.begin() + 41, block.begin() + 41 + n), stream) << where;
        EXPECT_EQ(B00(&block[29]), crc(&block[12], &block[16], 13)) << where;
        EXPECT_EQ(B00(&block[41 + n]), crc(&block[37], &block[41], (int)n)) << where;
        EXPECT_EQ(B00(&block[53 + n]), 0xAE426082u) << where;
      }
      ImageFree(&im);
    }
}

}  // namespace
