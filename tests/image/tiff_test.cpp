// TIFF reader and writer: decoding against PIL's pixels, refused sizes and
// undecodable data, the writer's tags and rows read back through libtiff.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "temp_dir.h"
#include "image/tiff.h"

namespace {

// libtiff reports refused files and tag oddities on stderr; the tests provoke
// them on purpose, so its global handlers are silenced here.
const bool quiet = [] {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  return true;
}();

unsigned Get(const std::vector<unsigned char>& b, size_t at, int bytes, bool little) {
  unsigned v = 0;
  for (int i = 0; i < bytes; i++) v |= (unsigned)b[at + i] << (8 * (little ? i : bytes - 1 - i));
  return v;
}

// The first directory of a classic TIFF: tag, type and the offset of its value field.
struct Entry {
  unsigned tag, type, field;
};

std::vector<Entry> Directory(const std::vector<unsigned char>& b, bool* little) {
  std::vector<Entry> entries;
  if (b.size() < 8) return entries;
  *little = b[0] == 'I';
  const size_t ifd = Get(b, 4, 4, *little);
  if (ifd + 2 > b.size()) return entries;
  const unsigned count = Get(b, ifd, 2, *little);
  for (unsigned i = 0; i < count && ifd + 2 + 12 * (i + 1) <= b.size(); i++) {
    const size_t at = ifd + 2 + 12 * i;
    entries.push_back({Get(b, at, 2, *little), Get(b, at + 2, 2, *little), (unsigned)at + 8});
  }
  return entries;
}

// Sets a tag of a little-endian file to one LONG value.
void PatchLong(std::vector<unsigned char>& b, unsigned tag, unsigned value) {
  bool little = true;
  for (const Entry& e : Directory(b, &little))
    if (e.tag == tag) {
      ASSERT_TRUE(little);
      b[e.field - 6] = 4, b[e.field - 5] = 0;  // type LONG, count stays 1
      for (int i = 0; i < 4; i++) b[e.field + i] = (unsigned char)(value >> (8 * i));
      return;
    }
  FAIL() << "no tag " << tag;
}

TEST(ReadTiff, DecodesAsPilDoes) {
  const struct {
    const char* name;
    int width, height;
    const char* why;
  } cases[] = {
      {"rgb", 7, 5, "RGB"},
      {"rgba", 6, 4, "RGBA: colours premultiplied, fourth byte 255"},
      {"grey", 9, 3, "grey: red = green = blue"},
      {"palette", 5, 6, "palette colours"},
      {"lzw", 11, 8, "LZW compressed RGB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<unsigned char> want = ReadFixture(std::string("image/tiff/") + c.name + ".rgba");
    ASSERT_EQ(want.size(), (size_t)c.width * c.height * 4);
    IMAGE_DATAS im{};
    im.alpha = 1, im.grayscale = 1;
    READ_TIFF(FixturePath(std::string("image/tiff/") + c.name + ".tif").c_str(), &im, 3);
    ASSERT_NE(im.data, nullptr);
    ASSERT_EQ(im.width, c.width);
    ASSERT_EQ(im.height, c.height);
    EXPECT_EQ(im.alpha, 0);
    EXPECT_EQ(im.grayscale, 0);
    for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(im.data[i], want[i]) << "byte " << i;
    free(im.data);
  }
}

TEST(ReadTiff, RefusedOrUndecodableFiles) {
  TempDir dir;
  const std::vector<unsigned char> rgb = ReadFixture("image/tiff/rgb.tif");
  auto patched = [&rgb](std::vector<std::pair<unsigned, unsigned>> tags) {
    std::vector<unsigned char> b = rgb;
    for (auto t : tags) PatchLong(b, t.first, t.second);
    return b;
  };
  const std::string text = "II* not really a TIFF file";
  enum Outcome { kUntouched, kEmpty, kBlack };
  const struct {
    std::vector<unsigned char> bytes;
    Outcome outcome;
    const char* why;
  } cases[] = {
      {std::vector<unsigned char>(text.begin(), text.end()), kUntouched, "not a TIFF: the library can't open it"},
      {patched({{256, 65536}, {257, 65536}}), kEmpty, "65536 x 65536: the pixel count passes 32 bits"},
      {patched({{256, 40000}, {257, 40000}}), kEmpty, "too large to allocate"},
      {patched({{262, 5}}), kBlack, "separated with 3 samples: the RGBA reader refuses"},
      {patched({{273, 1u << 30}}), kBlack, "strip data past the end of the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string name = dir.File("picture.tif");
    WriteBytes(name, c.bytes);
    unsigned char before[4] = {9, 9, 9, 9};
    IMAGE_DATAS im{before, 1, 1, 0, 1, 1};
    READ_TIFF(name.c_str(), &im, 0);
    if (c.outcome == kUntouched) {
      EXPECT_EQ(im.data, before);
      EXPECT_EQ(im.width, 1);
      EXPECT_EQ(im.alpha, 1);
      continue;
    }
    EXPECT_EQ(im.alpha, 0);
    EXPECT_EQ(im.grayscale, 0);
    if (c.outcome == kEmpty) {
      EXPECT_EQ(im.data, nullptr);
      EXPECT_EQ(im.width, 0);
      EXPECT_EQ(im.height, 0);
      continue;
    }
    ASSERT_NE(im.data, nullptr);
    ASSERT_EQ(im.width, 7);
    ASSERT_EQ(im.height, 5);
    for (int i = 0; i < 7 * 5 * 4; i++) ASSERT_EQ(im.data[i], i % 4 == 3 ? 255 : 0) << "byte " << i;
    free(im.data);
  }
  unsigned char before[4] = {};
  IMAGE_DATAS im{before, 1, 1, 0, 1, 1};
  READ_TIFF(dir.File("missing.tif").c_str(), &im, 0);
  EXPECT_EQ(im.data, before);
}

TEST(SaveTiff, TagsAndRowsReadBackThroughLibtiff) {
  TempDir dir;
  IMAGE_DATAS im{};
  ASSERT_TRUE(ImageAllocate(&im, 3, 2, 4));
  for (int i = 0; i < 24; i++) im.data[i] = (unsigned char)(i * 10 + 1);  // fourth bytes vary too
  const std::string name = dir.File("out.tif");
  SAVE_TIFF(name.c_str(), &im);
  ASSERT_EQ(dir.Files(), std::vector<std::string>{"out.tif"});

  // Tags straight from the file's bytes: no compression and no extra-samples tag.
  const std::vector<unsigned char> bytes = ReadBytes(name);
  bool little = true;
  for (const Entry& e : Directory(bytes, &little)) {
    EXPECT_NE(e.tag, 338u) << "extra samples";
    if (e.tag == 259) {
      EXPECT_EQ(Get(bytes, e.field, 2, little), 1u) << "compression";
    }
  }

  TIFF* tif = TIFFOpen(name.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  uint32_t width = 0, length = 0, rowsPerStrip = 0;
  uint16_t bits = 0, samples = 0, orientation = 0, planar = 0, photometric = 0;
  EXPECT_EQ(TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width), 1);
  EXPECT_EQ(TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length), 1);
  EXPECT_EQ(TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits), 1);
  EXPECT_EQ(TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples), 1);
  EXPECT_EQ(TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation), 1);
  EXPECT_EQ(TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar), 1);
  EXPECT_EQ(TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric), 1);
  EXPECT_EQ(TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip), 1);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(samples, 4);
  EXPECT_EQ(orientation, ORIENTATION_TOPLEFT);
  EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
  EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
  EXPECT_EQ(rowsPerStrip, 12u);  // the library's default for a request of width x 4
  ASSERT_EQ(TIFFScanlineSize(tif), 12);
  unsigned char row[12];
  for (uint32_t y = 0; y < 2; y++) {
    ASSERT_EQ(TIFFReadScanline(tif, row, y, 0), 1);
    EXPECT_EQ(memcmp(row, im.data + y * 12, 12), 0) << "stored row " << y;
  }
  TIFFClose(tif);

  // And through our reader: the same colours, fourth bytes 255.
  IMAGE_DATAS back{};
  READ_TIFF(name.c_str(), &back, 0);
  ASSERT_NE(back.data, nullptr);
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 2);
  for (int i = 0; i < 24; i++) EXPECT_EQ(back.data[i], i % 4 == 3 ? 255 : im.data[i]) << "byte " << i;
  ImageFree(&back);
  ImageFree(&im);
}

TEST(SaveTiff, FailedWriteKeepsTheTargetAndLeavesNoFile) {
  TempDir dir;
  const std::string target = dir.File("kept.tif");
  WriteBytes(target, {'o', 'l', 'd'});
  IMAGE_DATAS tall{}, square{};
  ASSERT_TRUE(ImageAllocate(&tall, 4, 20000, 4));
  ASSERT_TRUE(ImageAllocate(&square, 300, 300, 4));
  unsigned char pixel[4] = {};
  const struct {
    IMAGE_DATAS image;
    rlim_t sizeLimit;
    const char* why;
  } cases[] = {
      {tall, 16384, "a row write fails at a strip change"},
      {square, 16384, "the single strip fails when flushed"},
      {IMAGE_DATAS{nullptr, 4, 4, 0, 0, 0}, RLIM_INFINITY, "no pixels"},
      {IMAGE_DATAS{pixel, 1, 0, 0, 0, 0}, RLIM_INFINITY, "height 0"},
      {IMAGE_DATAS{pixel, -3, 1, 0, 0, 0}, RLIM_INFINITY, "negative width"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.why);
    WithFileSizeLimit(c.sizeLimit, [&] { SAVE_TIFF(target.c_str(), &c.image); });
    EXPECT_EQ(ReadBytes(target), (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"kept.tif"});
  }
  ImageFree(&tall);
  ImageFree(&square);
}

TEST(TiffHooks, ProgressIsZeroAndStopDoesNothing) {
  SetTiffStopFlag();
  EXPECT_EQ(GetTiffRowProgress(), 0);
}

}  // namespace
