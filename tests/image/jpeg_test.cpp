// JPEG reader and writer: decoding against djpeg's output, the placeholder for
// unreadable files, fatal errors, CMYK files, and the writer's round trip.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "temp_dir.h"
#include "image/jpeg.h"

namespace {

// A binary PGM or PPM as djpeg writes it: "P5" or "P6", width, height, 255.
struct Pnm {
  int width = 0, height = 0, channels = 0;
  std::vector<unsigned char> pixels;
};

Pnm ParsePnm(const std::vector<unsigned char>& bytes) {
  Pnm p;
  int maxval = 0, used = 0;
  std::string text(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 32));
  char kind = 0;
  if (sscanf(text.c_str(), "P%c %d %d %d%n", &kind, &p.width, &p.height, &maxval, &used) != 4) return Pnm{};
  p.channels = kind == '5' ? 1 : 3;
  p.pixels.assign(bytes.begin() + used + 1, bytes.end());
  return p;
}

// A JPEG's segments up to the first scan: marker byte and the bytes after the length.
std::vector<std::pair<int, std::vector<unsigned char>>> Segments(const std::vector<unsigned char>& b) {
  std::vector<std::pair<int, std::vector<unsigned char>>> out;
  size_t i = 2;
  while (i + 4 <= b.size() && b[i] == 0xFF) {
    const int marker = b[i + 1];
    const size_t length = (size_t)(b[i + 2] << 8 | b[i + 3]);
    if (length < 2 || i + 2 + length > b.size()) break;
    out.push_back({marker, std::vector<unsigned char>(b.begin() + i + 4, b.begin() + i + 2 + length)});
    if (marker == 0xDA) break;
    i += 2 + length;
  }
  return out;
}

// A record whose fields show whether a reader touched them.
IMAGE_DATAS Preset(int width, int height) {
  IMAGE_DATAS im{};
  im.width = width, im.height = height, im.alpha = 1, im.grayscale = 0;
  return im;
}

TEST(ReadJpeg, DecodesAsDjpegDoes) {
  const struct {
    const char *file, *expected, *why;
  } cases[] = {
      {"grey.jpg", "grey.pgm", "one component: one byte a pixel"},
      {"rgb420.jpg", "rgb420.ppm", "4:2:0 colour, sides not a multiple of 16"},
      {"rgb444.jpg", "rgb444.ppm", "4:4:4 colour"},
      {"progressive.jpg", "progressive.ppm", "progressive colour"},
      {"rgb_plain.jpg", "rgb_plain.ppm", "colour stored as RGB, not YCbCr"},
      {"truncated.jpg", "truncated.ppm", "early end of data: a warning, the rest padded"},
      {"late_sof.jpg", "rgb444.ppm", "fatal error after the rows: the record keeps them"},
      {"cmyk.jpg", "cmyk.ppm", "Adobe YCCK: inverted inks turned into RGB"},
      {"cmyk_plain.jpg", "cmyk_plain.ppm", "CMYK without Adobe marker: plain inks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Pnm want = ParsePnm(ReadFixture(std::string("image/jpeg/") + c.expected));
    ASSERT_GT(want.width, 0);
    IMAGE_DATAS im = Preset(3, 3);
    READ_JPEG(FixturePath(std::string("image/jpeg/") + c.file).c_str(), &im, 0);
    ASSERT_NE(im.data, nullptr);
    ASSERT_EQ(im.width, want.width);
    ASSERT_EQ(im.height, want.height);
    EXPECT_EQ(im.alpha, 0);
    EXPECT_EQ(im.grayscale, want.channels == 1 ? 1 : 0);
    const size_t pixels = (size_t)im.width * im.height;
    ASSERT_EQ(want.pixels.size(), pixels * want.channels);
    for (size_t i = 0; i < pixels; i++) {
      if (want.channels == 1) {
        ASSERT_EQ(im.data[i], want.pixels[i]) << "pixel " << i;
        continue;
      }
      for (int k = 0; k < 3; k++) ASSERT_EQ(im.data[i * 4 + k], want.pixels[i * 3 + k]) << "pixel " << i;
      ASSERT_EQ(im.data[i * 4 + 3], 255) << "pixel " << i;
    }
    free(im.data);
  }
}

TEST(ReadJpeg, UnreadableFileGivesThePlaceholder) {
  TempDir dir;
  const std::vector<unsigned char> good = ReadFixture("image/jpeg/rgb444.jpg");
  std::vector<unsigned char> huge = good;  // SOF0 claiming 60000 x 60000
  for (size_t i = 2; i + 8 < huge.size(); i++)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 60000 >> 8;
      huge[i + 6] = huge[i + 8] = 60000 & 255;
      break;
    }
  const std::string text = "This is a text file, not a picture.\n";
  const struct {
    std::vector<unsigned char> bytes;
    int width, height;
    bool empty;
    const char* why;
  } cases[] = {
      {std::vector<unsigned char>(text.begin(), text.end()), 16, 16, false, "text with a .jpg name"},
      {{}, 16, 16, false, "empty file"},
      {std::vector<unsigned char>(good.begin(), good.begin() + 300), 5, 7, false, "ends inside the header"},
      {huge, 16, 16, false, "picture too large to allocate"},
      {huge, 0, 16, true, "record of width 0: empty placeholder"},
      {huge, 100000, 100000, true, "record size too large: empty placeholder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string name = dir.File("picture.jpg");
    WriteBytes(name, c.bytes);
    IMAGE_DATAS im = Preset(c.width, c.height);
    READ_JPEG(name.c_str(), &im, 7);
    EXPECT_EQ(im.alpha, 0);
    EXPECT_EQ(im.grayscale, 0);
    if (c.empty) {
      EXPECT_EQ(im.data, nullptr);
      EXPECT_EQ(im.width, 0);
      EXPECT_EQ(im.height, 0);
      continue;
    }
    ASSERT_NE(im.data, nullptr);
    ASSERT_EQ(im.width, c.width);
    ASSERT_EQ(im.height, c.height);
    for (int i = 0; i < c.width * c.height * 4; i++) ASSERT_EQ(im.data[i], 128) << i;
    free(im.data);
  }
}

TEST(ReadJpeg, MissingFileLeavesTheRecordUntouched) {
  unsigned char pixels[4] = {1, 2, 3, 4};
  IMAGE_DATAS im{pixels, 1, 1, 9, 1, 0};
  READ_JPEG("/nonexistent/velmora/picture.jpg", &im, 0);
  EXPECT_EQ(im.data, pixels);
  EXPECT_EQ(im.width, 1);
  EXPECT_EQ(im.height, 1);
  EXPECT_EQ(im.alpha, 1);
  EXPECT_EQ(im.reserved, 9);
}

// A smooth picture (so that quality 100 keeps it within a step or two) with
// alpha bytes that the writer must drop.
IMAGE_DATAS Smooth(int w, int h, bool grey) {
  IMAGE_DATAS im{};
  EXPECT_TRUE(ImageAllocate(&im, w, h, grey ? 1 : 4));
  im.grayscale = grey ? 1 : 0;
  im.alpha = grey ? 0 : 1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char* p = im.data + (size_t)(x + y * w) * (grey ? 1 : 4);
      p[0] = (unsigned char)(40 + 3 * x + y);
      if (grey) continue;
      p[1] = (unsigned char)(200 - 2 * y), p[2] = (unsigned char)(90 + x + 2 * y), p[3] = (unsigned char)(x * 7);
    }
  return im;
}

TEST(SaveJpeg, QualityHundredBaselineReadsBackClose) {
  TempDir dir;
  for (bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "grey record" : "colour record with alpha");
    IMAGE_DATAS in = Smooth(37, 21, grey);
    const std::string name = dir.File(grey ? "grey.jpg" : "colour.jpg");
    SAVE_JPEG(name.c_str(), &in);

    // Baseline frame of 1 or 3 components, every quantisation step 1 (quality 100).
    const auto segments = Segments(ReadBytes(name));
    int frames = 0, tables = 0;
    for (const auto& s : segments) {
      if (s.first == 0xC0) {
        frames++;
        ASSERT_GE(s.second.size(), 6u);
        EXPECT_EQ(s.second[1] << 8 | s.second[2], 21);
        EXPECT_EQ(s.second[3] << 8 | s.second[4], 37);
        EXPECT_EQ(s.second[5], grey ? 1 : 3);
      }
      EXPECT_TRUE(s.first != 0xC1 && s.first != 0xC2) << "not baseline";
      if (s.first == 0xDB) {
        for (size_t i = 0; i + 65 <= s.second.size(); i += 65, tables++)
          for (size_t k = 1; k < 65; k++) ASSERT_EQ(s.second[i + k], 1);
      }
    }
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(tables, grey ? 1 : 2);

    IMAGE_DATAS out{};
    READ_JPEG(name.c_str(), &out, 0);
    ASSERT_NE(out.data, nullptr);
    ASSERT_EQ(out.width, 37);
    ASSERT_EQ(out.height, 21);
    EXPECT_EQ(out.grayscale, grey ? 1 : 0);
    EXPECT_EQ(out.alpha, 0);
    const int bpp = grey ? 1 : 4;
    for (int i = 0; i < 37 * 21; i++) {
      for (int k = 0; k < (grey ? 1 : 3); k++)
        ASSERT_NEAR(out.data[i * bpp + k], in.data[i * bpp + k], 2) << "pixel " << i << " channel " << k;
      if (!grey) {
        ASSERT_EQ(out.data[i * 4 + 3], 255);
      }
    }
    ImageFree(&in);
    ImageFree(&out);
  }
}

TEST(SaveJpeg, FailedWriteKeepsTheTargetAndLeavesNoFile) {
  TempDir dir;
  const std::string target = dir.File("kept.jpg");
  WriteBytes(target, {'o', 'l', 'd'});
  IMAGE_DATAS wide{};  // wider than a JPEG frame can be: a fatal library error
  ASSERT_TRUE(ImageAllocate(&wide, 70000, 1, 4));
  IMAGE_DATAS big = Smooth(600, 400, false);
  unsigned char pixel[4] = {};
  const struct {
    IMAGE_DATAS image;
    rlim_t sizeLimit;
    const char* why;
  } cases[] = {
      {wide, RLIM_INFINITY, "fatal error while compressing"},
      {big, 4096, "file writes fail part way"},
      {IMAGE_DATAS{nullptr, 4, 4, 0, 0, 0}, RLIM_INFINITY, "no pixels"},
      {IMAGE_DATAS{pixel, 0, 1, 0, 0, 0}, RLIM_INFINITY, "width 0"},
      {IMAGE_DATAS{pixel, 1, -1, 0, 0, 0}, RLIM_INFINITY, "negative height"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.why);
    WithFileSizeLimit(c.sizeLimit, [&] { SAVE_JPEG(target.c_str(), &c.image); });
    EXPECT_EQ(ReadBytes(target), (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"kept.jpg"});
    if (c.sizeLimit == RLIM_INFINITY) {  // nor is a new file made
      SAVE_JPEG(dir.File("new.jpg").c_str(), &c.image);
      EXPECT_EQ(dir.Files(), std::vector<std::string>{"kept.jpg"});
    }
  }
  ImageFree(&wide);
  ImageFree(&big);
}

}  // namespace
