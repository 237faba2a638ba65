// TIFF reader and writer: decoding against PIL's pixels, refused sizes,
// undecodable data and hostile strips, the library's messages in the log, the
// writer's tags and rows read back through libtiff.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "temp_dir.h"
#include "foundation/globals.h"
#include "image/tiff.h"

namespace {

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
  enum Outcome { kUntouched, kEmpty };
  const struct {
    std::vector<unsigned char> bytes;
    Outcome outcome;
    const char* why;
  } cases[] = {
      {std::vector<unsigned char>(text.begin(), text.end()), kUntouched, "not a TIFF: the library can't open it"},
      {patched({{256, 65536}, {257, 65536}}), kEmpty, "65536 x 65536: the pixel count passes 32 bits"},
      {patched({{256, 40000}, {257, 40000}}), kEmpty, "too large to allocate"},
      {patched({{262, 5}}), kEmpty, "separated with 3 samples: the RGBA reader refuses"},
      {patched({{273, 1u << 30}}), kEmpty, "strip data past the end of the file"},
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
    EXPECT_EQ(im.data, nullptr);
    EXPECT_EQ(im.width, 0);
    EXPECT_EQ(im.height, 0);
  }
  unsigned char before[4] = {};
  IMAGE_DATAS im{before, 1, 1, 0, 1, 1};
  READ_TIFF(dir.File("missing.tif").c_str(), &im, 0);
  EXPECT_EQ(im.data, before);
}

TEST(ReadTiff, HostileFilesAreRefusedBeforeAllocating) {
  // Each claims 16384 x 16384 (1 GiB as a record) but for the last, whose
  // strips hold no LZW stream.
  for (const char* name : {"tiff_strip_past_end.tif", "tiff_short_strip.tif", "tiff_deflate_tiny.tif",
                           "tiff_tiles_past_end.tif", "tiff_lzw_garbage.tif"}) {
    SCOPED_TRACE(name);
    unsigned char before[4] = {};
    IMAGE_DATAS im{before, 1, 1, 0, 1, 1};
    READ_TIFF(FixturePath(std::string("image/hostile/") + name).c_str(), &im, 0);
    EXPECT_EQ(im.data, nullptr);
    EXPECT_EQ(im.width, 0);
    EXPECT_EQ(im.height, 0);
    EXPECT_EQ(im.alpha, 0);
  }
}

// A zlib stream of `pieces` x `piece` zero bytes: one fully flushed piece
// (which needs no earlier bytes) repeated, then the end and the Adler-32.
std::vector<unsigned char> ZeroStream(size_t piece, size_t pieces) {
  std::vector<unsigned char> zeros(piece, 0), one(compressBound((uLong)piece) + 64);
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  z.next_in = zeros.data(), z.avail_in = (uInt)piece;
  z.next_out = one.data(), z.avail_out = (uInt)one.size();
  EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
  const size_t header = 2, body = one.size() - z.avail_out - header;
  std::vector<unsigned char> stream(one.begin(), one.begin() + header);
  for (size_t i = 0; i < pieces; i++) stream.insert(stream.end(), one.begin() + header, one.begin() + header + body);
  z.next_out = one.data(), z.avail_out = (uInt)one.size();
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  stream.insert(stream.end(), one.begin(), one.end() - z.avail_out - 4);  // the end, without its check
  deflateEnd(&z);
  const unsigned long long total = (unsigned long long)piece * pieces;
  const unsigned a = 1, b = (unsigned)(total % 65521);  // Adler-32 of zeros
  for (int s = 24; s >= 0; s -= 8) stream.push_back((unsigned char)(((b << 16 | a) >> s) & 255));
  return stream;
}

TEST(ReadTiff, StripOverAQuarterOfTheCapIsRefused) {
  // 16384 x 5462 RGB in one deflate strip: 268.5 MB decoded, more than the
  // library may allocate at once, though the raster (358 MB) is within the cap.
  // A 64-row picture made the same way reads: the stream is sound.
  TempDir dir;
  const uint32_t width = 16384;
  const size_t row = width * 3;
  for (uint32_t height : {5462u, 64u}) {
    SCOPED_TRACE(height);
    const std::vector<unsigned char> stream = ZeroStream(row, height);
    const std::string name = dir.File("one_strip.tif");
    TIFF* tif = TIFFOpen(name.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    ASSERT_EQ(TIFFWriteRawStrip(tif, 0, (void*)stream.data(), (tmsize_t)stream.size()), (tmsize_t)stream.size());
    TIFFClose(tif);
    unsigned char before[4] = {};
    IMAGE_DATAS im{before, 1, 1, 0, 1, 1};
    READ_TIFF(name.c_str(), &im, 0);
    if (height > 64) {
      EXPECT_EQ(im.data, nullptr);
      EXPECT_EQ(im.width, 0);
      continue;
    }
    ASSERT_NE(im.data, nullptr);
    ASSERT_EQ(im.width, (int)width);
    ASSERT_EQ(im.height, (int)height);
    EXPECT_EQ(im.data[0], 0);
    EXPECT_EQ(im.data[row * height * 4 / 3 - 1], 255);
    ImageFree(&im);
  }
}

TEST(ReadTiff, LibraryMessagesGoToTheLogNotToStandardError) {
  TempDir dir;
  char saved[sizeof ExecutablePath];
  memcpy(saved, ExecutablePath, sizeof saved);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  // A good file with an unknown tag (a warning) in place of the planar
  // configuration, which defaults to the same value.
  std::vector<unsigned char> warned = ReadFixture("image/tiff/rgb.tif");
  bool little = true;
  for (const Entry& e : Directory(warned, &little))
    if (e.tag == 284) warned[e.field - 8] = 0xe8, warned[e.field - 7] = 0xfd;  // tag 65000
  const std::string name = dir.File("warned.tif");
  WriteBytes(name, warned);
  const std::vector<unsigned char> want = ReadFixture("image/tiff/rgb.rgba");

  testing::internal::CaptureStderr();
  IMAGE_DATAS damaged{}, good{};
  READ_TIFF(FixturePath("image/hostile/tiff_lzw_garbage.tif").c_str(), &damaged, 0);
  READ_TIFF(name.c_str(), &good, 0);
  READ_TIFF(dir.File("missing.tif").c_str(), &good, 0);
  const std::string printed = testing::internal::GetCapturedStderr();
  memcpy(ExecutablePath, saved, sizeof saved);

  EXPECT_EQ(printed, "");
  EXPECT_EQ(damaged.data, nullptr);
  ASSERT_NE(good.data, nullptr);
  ASSERT_EQ(good.width, 7);
  ASSERT_EQ(good.height, 5);
  EXPECT_EQ(std::vector<unsigned char>(good.data, good.data + want.size()), want);
  ImageFree(&good);
  const std::vector<unsigned char> log = ReadBytes(dir.File("log.txt"));
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("[tiff] error " + FixturePath("image/hostile/tiff_lzw_garbage.tif") + ": "), std::string::npos)
      << text;
  EXPECT_NE(text.find("[tiff] warning"), std::string::npos) << text;
  EXPECT_NE(text.find("65000"), std::string::npos) << text;
  EXPECT_NE(text.find("missing.tif"), std::string::npos) << text;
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
