// JPEG reader and writer: decoding against djpeg's output, the placeholder for
// unreadable files, fatal errors, CMYK files, hostile files, the library's
// messages, null arguments, and the writer's round trip.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "temp_dir.h"
#include "foundation/globals.h"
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

// ---- Hostile files

typedef std::vector<unsigned char> Bytes;

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

Bytes Segment(unsigned char code, const Bytes& body) {
  Bytes b = {0xFF, code, (unsigned char)((body.size() + 2) >> 8), (unsigned char)(body.size() + 2)};
  Append(b, body);
  return b;
}

// An 8 x 8 file of `components` components (1 x 1 sampling) up to its scans:
// quantisation steps of 1 and one-code Huffman tables. `frame` is 0xC0 (sequential)
// or 0xC2 (progressive).
Bytes Head(unsigned char frame, int components) {
  Bytes b = {0xFF, 0xD8};
  Bytes table(65, 1);
  table[0] = 0;
  Append(b, Segment(0xDB, table));
  Bytes sof = {8, 0, 8, 0, 8, (unsigned char)components};
  for (int c = 1; c <= components; c++) Append(sof, {(unsigned char)c, 0x11, 0});
  Append(b, Segment(frame, sof));
  for (unsigned char cls : {0x00, 0x10}) {
    Bytes dht = {cls, 1};
    dht.resize(17, 0);
    dht.push_back(0);
    Append(b, Segment(0xC4, dht));
  }
  return b;
}

// A scan header over the given components; scans carry no data, so the decoder
// takes the rest of each scan as zeros (a warning) and every pixel comes out 128.
Bytes Scan(const Bytes& components, int ss, int se, int ah, int al) {
  Bytes body = {(unsigned char)components.size()};
  for (unsigned char c : components) Append(body, {c, 0});
  Append(body, {(unsigned char)ss, (unsigned char)se, (unsigned char)(ah << 4 | al)});
  return Segment(0xDA, body);
}

// A grey progressive file of the given scans (Ss, Se, Ah, Al each).
Bytes Progressive(const std::vector<std::vector<int>>& scans) {
  Bytes b = Head(0xC2, 1);
  for (const auto& s : scans) Append(b, Scan({1}, s[0], s[1], s[2], s[3]));
  Append(b, {0xFF, 0xD9});
  return b;
}

// The first `count` scans of a valid progression: the DC scan, each AC
// coefficient alone from bit 13, then its refinements down to bit 0 (883 scans).
Bytes ProgressiveScans(int count) {
  std::vector<std::vector<int>> scans = {{0, 0, 0, 0}};
  for (int k = 1; k < 64; k++) scans.push_back({k, k, 0, 13});
  for (int bit = 13; bit > 0; bit--)
    for (int k = 1; k < 64; k++) scans.push_back({k, k, bit, bit - 1});
  scans.resize(std::min<size_t>(scans.size(), count));
  return Progressive(scans);
}

// A sequential three-component file with one scan per entry of `order`.
Bytes SequentialScans(const Bytes& order) {
  Bytes b = Head(0xC0, 3);
  for (unsigned char c : order) Append(b, Scan({c}, 0, 63, 0, 0));
  Append(b, {0xFF, 0xD9});
  return b;
}

// jpeg_repeated_scan.jpg with its last scan (an AC scan that adds nothing) repeated
// until the file holds `copies` AC scans.
Bytes RepeatedScan(int copies) {
  const Bytes base = ReadFixture("image/hostile/jpeg_repeated_scan.jpg");
  size_t last = base.size();
  for (size_t i = 0; i + 1 < base.size(); i++)
    if (base[i] == 0xFF && base[i + 1] == 0xDA) last = i;
  EXPECT_LT(last, base.size());
  Bytes b(base.begin(), base.begin() + last);
  const Bytes scan(base.begin() + last, base.end() - 2);
  for (int i = 1; i < copies; i++) Append(b, scan);
  Append(b, {0xFF, 0xD9});
  return b;
}

TEST(ReadJpeg, HostileFilesAreRefusedWithAnEmptyRecord) {
  TempDir dir;
  const struct {
    Bytes bytes;
    const char* why;
  } cases[] = {
      {ReadFixture("image/hostile/jpeg_progressive_16384.jpg"),
       "588-byte progressive file of 16384 x 16384: picture and coefficients pass the cap"},
      {RepeatedScan(10000), "8192 x 8192 file of one AC scan 10,000 times: the second copy refines nothing"},
      {ProgressiveScans(883), "a valid progression of 883 scans: more than any encoder writes"},
      {SequentialScans({1, 2, 3, 1}), "a sequential file scanning a component twice"},
      {Progressive({{0, 0, 0, 0}, {1, 63, 0, 1}, {1, 63, 0, 2}}), "a scan that goes back to a coarser bit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_GT(c.bytes.size(), 100u);
    const std::string name = dir.File("hostile.jpg");
    WriteBytes(name, c.bytes);
    IMAGE_DATAS im{};
    READ_JPEG(name.c_str(), &im, 0);
    EXPECT_EQ(im.data, nullptr);
    EXPECT_EQ(im.width, 0);
    EXPECT_EQ(im.height, 0);
    free(im.data);
  }
  // Files of the same build that stay within the limits read as mid-grey pictures.
  const struct {
    Bytes bytes;
    int width, height, grey;
    const char* why;
  } fine[] = {
      {ProgressiveScans(200), 8, 8, 1, "200 scans of a valid progression"},
      {SequentialScans({1, 2, 3}), 8, 8, 0, "a sequential file of one scan a component"},
  };
  for (const auto& c : fine) {
    SCOPED_TRACE(c.why);
    const std::string name = dir.File("fine.jpg");
    WriteBytes(name, c.bytes);
    IMAGE_DATAS im{};
    READ_JPEG(name.c_str(), &im, 0);
    ASSERT_NE(im.data, nullptr);
    ASSERT_EQ(im.width, c.width);
    ASSERT_EQ(im.height, c.height);
    ASSERT_EQ(im.grayscale, c.grey);
    const size_t bytes = (size_t)c.width * c.height * (c.grey ? 1 : 4);
    for (size_t i = 0; i < bytes; i++) ASSERT_EQ(im.data[i], c.grey || i % 4 != 3 ? 128 : 255) << i;
    free(im.data);
  }
}

// ---- The library's messages and null arguments

TEST(ReadJpeg, LibraryMessagesGoToTheLogNotToStandardError) {
  TempDir dir;
  char saved[sizeof ExecutablePath];
  memcpy(saved, ExecutablePath, sizeof saved);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  const std::string text = dir.File("text.jpg");
  WriteBytes(text, {'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'});

  testing::internal::CaptureStderr();
  IMAGE_DATAS truncated{}, bad{};
  READ_JPEG(FixturePath("image/jpeg/truncated.jpg").c_str(), &truncated, 0);  // a warning
  READ_JPEG(text.c_str(), &bad, 0);                                            // a fatal error
  IMAGE_DATAS wide{};  // wider than a frame can be: a fatal error of the writer
  ASSERT_TRUE(ImageAllocate(&wide, 70000, 1, 1));
  wide.grayscale = 1;
  SAVE_JPEG(dir.File("wide.jpg").c_str(), &wide);
  const std::string printed = testing::internal::GetCapturedStderr();
  memcpy(ExecutablePath, saved, sizeof saved);

  EXPECT_EQ(printed, "");
  EXPECT_NE(truncated.data, nullptr) << "the warning does not stop the read";
  EXPECT_EQ(truncated.width, 48);
  EXPECT_EQ(bad.data, nullptr);
  const std::string log = [&] {
    const Bytes b = ReadBytes(dir.File("log.txt"));
    return std::string(b.begin(), b.end());
  }();
  EXPECT_NE(log.find("[jpeg] Premature end of JPEG file"), std::string::npos) << log;
  EXPECT_NE(log.find("[jpeg] Not a JPEG file"), std::string::npos) << log;
  EXPECT_NE(log.find("[jpeg] Maximum supported image dimension"), std::string::npos) << log;
  EXPECT_NE(log.find("[jpeg] could not write the file"), std::string::npos) << log;
  free(truncated.data);
  ImageFree(&wide);
}

TEST(Jpeg, NullNameOrRecordIsRefused) {
  TempDir dir;
  IMAGE_DATAS picture = Smooth(4, 4, false);
  unsigned char pixels[4] = {1, 2, 3, 4};
  IMAGE_DATAS kept{pixels, 1, 1, 9, 1, 0};
  READ_JPEG(nullptr, &kept, 0);
  EXPECT_EQ(kept.data, pixels);
  EXPECT_EQ(kept.width, 1);
  EXPECT_EQ(kept.alpha, 1);
  READ_JPEG(FixturePath("image/jpeg/grey.jpg").c_str(), nullptr, 0);
  SAVE_JPEG(nullptr, &picture);
  SAVE_JPEG(dir.File("none.jpg").c_str(), nullptr);
  EXPECT_TRUE(dir.Files().empty());
  ImageFree(&picture);
}

}  // namespace
