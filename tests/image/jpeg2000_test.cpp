// JPEG 2000 reading and writing: files made by OpenJPEG's own encoder against their
// source pixels, codec choice, alpha modes, stored blocks, bad, empty or hostile
// input, null arguments, and failed writes.
#include <dirent.h>
#include <gtest/gtest.h>
#include <openjpeg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "temp_dir.h"
#include "image/jpeg2000.h"

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes Fixture(const std::string& name) {
  Bytes bytes = ReadFixture("image/jpeg2000/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// A record that already holds something: a failed read must null the pointer
// without freeing it and keep both flags.
unsigned char earlier[4];
IMAGE_DATAS Used() { return IMAGE_DATAS{earlier, 5, 6, 0, 1, 1}; }

void ExpectFailed(const IMAGE_DATAS& im, const std::string& what) {
  EXPECT_EQ(im.data, nullptr) << what;
  EXPECT_EQ(im.width, 0) << what;
  EXPECT_EQ(im.height, 0) << what;
  EXPECT_EQ(im.alpha, 1) << what;
  EXPECT_EQ(im.grayscale, 1) << what;
}

// The record's pixels as a string of bytes, for comparisons with a readable diff.
Bytes Pixels(const IMAGE_DATAS& im) {
  if (im.data == nullptr) return Bytes();
  const size_t n = (size_t)im.width * im.height * (im.grayscale ? 1 : 4);
  return Bytes(im.data, im.data + n);
}

// Source pixels of n components widened to four bytes (the fourth set to alpha
// when n is 3); one byte a pixel when n is 1.
Bytes Expected(const Bytes& raw, int n, unsigned char alpha = 255) {
  if (n == 1) return raw;
  Bytes out;
  for (size_t i = 0; i + n <= raw.size(); i += n) {
    out.insert(out.end(), raw.begin() + i, raw.begin() + i + 3);
    out.push_back(n == 4 ? raw[i + 3] : alpha);
  }
  return out;
}

// A smooth test picture: four bytes a pixel (grey: one), alpha 1 when asked.
IMAGE_DATAS Picture(int w, int h, bool grey, bool alpha) {
  IMAGE_DATAS im{};
  EXPECT_TRUE(ImageAllocate(&im, w, h, grey ? 1 : 4));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (grey) {
        im.data[x + y * w] = (unsigned char)(x * 3 + y * 2);
        continue;
      }
      unsigned char* p = im.data + (x + y * w) * 4;
      p[0] = (unsigned char)(x * 4), p[1] = (unsigned char)(y * 5), p[2] = (unsigned char)(x + y + 60);
      p[3] = (unsigned char)(255 - x * 2);
    }
  im.alpha = alpha ? 1 : 0;
  im.grayscale = grey ? 1 : 0;
  return im;
}

Bytes Encoded(IMAGE_DATAS* im, int quality) {
  unsigned char* out = nullptr;
  int n = SAVETOMEM_JPEG2000(im, quality, &out);
  Bytes bytes;
  if (n > 0) bytes.assign(out, out + n);
  free(out);
  return bytes;
}

IMAGE_DATAS Decoded(const Bytes& bytes, int mode = 0) {
  IMAGE_DATAS im = Used();
  READ_JPEG2000(bytes.data(), bytes.size(), &im, mode);
  return im;
}

TEST(Jpeg2000Read, FilesFromOpenJpegGiveTheirSourcePixels) {
  const struct {
    const char* file;
    const char* raw;
    int width, height, components;
  } cases[] = {
      {"rgb.jp2", "rgb.raw", 37, 33, 3},   {"rgb.j2k", "rgb.raw", 37, 33, 3},
      {"grey.jp2", "grey.raw", 21, 17, 1}, {"rgba.jp2", "rgba.raw", 21, 17, 4},
  };
  for (const auto& c : cases) {
    const Bytes expected = Expected(Fixture(c.raw), c.components);
    IMAGE_DATAS named = Used();
    READ_JPEG2000(FixturePath(std::string("image/jpeg2000/") + c.file).c_str(), &named, 0);
    IMAGE_DATAS memory = Decoded(Fixture(c.file));
    for (IMAGE_DATAS* im : {&named, &memory}) {
      EXPECT_EQ(im->width, c.width) << c.file;
      EXPECT_EQ(im->height, c.height) << c.file;
      EXPECT_EQ(im->alpha, c.components == 4 ? 1 : 0) << c.file;
      EXPECT_EQ(im->grayscale, c.components == 1 ? 1 : 0) << c.file;
      EXPECT_EQ(Pixels(*im), expected) << c.file;
      ImageFree(im);
    }
  }
}

TEST(Jpeg2000Read, TwelveBitSamplesKeepTheirLowByte) {
  const Bytes raw = Fixture("grey12.raw");  // little-endian 16-bit samples
  Bytes expected;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) expected.push_back(raw[i]);
  IMAGE_DATAS im = Decoded(Fixture("grey12.j2k"));
  EXPECT_EQ(im.width, 21);
  EXPECT_EQ(im.grayscale, 1);
  EXPECT_EQ(Pixels(im), expected);
  ImageFree(&im);
}

TEST(Jpeg2000Read, AlphaModesOfThreeComponentPictures) {
  const Bytes raw = Fixture("rgb.raw"), file = Fixture("rgb.jp2");
  // Row 0 of rgb.raw begins (3,3,3) (4,3,3) (200,200,200) (0,0,0) (0,0,1) (9,0,0).
  const struct {
    int mode;
    unsigned char row0[6];
    const char* name;
  } cases[] = {
      {0, {255, 255, 255, 255, 255, 255}, "opaque"},
      {1, {0, 255, 255, 0, 0, 0}, "near black transparent: a sum of 10 stays opaque, 9 does not"},
      {2, {255, 255, 255, 255, 255, 255}, "unassigned mode is opaque"},
      {3, {128, 128, 128, 128, 128, 128}, "128"},
      {4, {70, 70, 70, 70, 70, 70}, "70"},
      {5, {150, 150, 150, 150, 150, 150}, "150"},
      {6, {0x34, 0x34, 0x34, 0x34, 0x34, 0x34}, "low byte of the opacity setting"},
      {7, {255, 255, 255, 0, 255, 255}, "default key colour black"},
  };
  JPEG2000_Opacity = 0x1234;
  for (const auto& c : cases) {
    IMAGE_DATAS im = Decoded(file, c.mode);
    ASSERT_EQ(im.width, 37) << c.name;
    EXPECT_EQ(im.alpha, 0) << c.name;
    for (int x = 0; x < 6; x++) EXPECT_EQ(im.data[x * 4 + 3], c.row0[x]) << c.name << " pixel " << x;
    for (size_t i = 0, p = 0; p < raw.size(); i += 4, p += 3) {  // colour always from the source
      ASSERT_EQ(memcmp(im.data + i, &raw[p], 3), 0) << c.name << " pixel " << i / 4;
      int sum = raw[p] + raw[p + 1] + raw[p + 2];
      if (c.mode == 1) {
        ASSERT_EQ(im.data[i + 3], sum >= 10 ? 255 : 0) << i / 4;
      } else if (c.mode == 7) {
        ASSERT_EQ(im.data[i + 3], sum == 0 ? 0 : 255) << i / 4;
      }
    }
    ImageFree(&im);
  }
  JPEG2000_Opacity = 255;

  // Another key colour, and the opacity form, which ignores the settings.
  JPEG2000_r = JPEG2000_g = JPEG2000_b = 200;
  IMAGE_DATAS keyed = Decoded(file, 7);
  EXPECT_EQ(keyed.data[2 * 4 + 3], 0);
  EXPECT_EQ(keyed.data[3 * 4 + 3], 255);
  ImageFree(&keyed);
  JPEG2000_r = JPEG2000_g = JPEG2000_b = 0;
  IMAGE_DATAS opacity = Used();
  READ_JPEG2000(file.data(), file.size(), &opacity, 7, 300);
  EXPECT_EQ(Pixels(opacity), Expected(raw, 3, 300 & 255));
  EXPECT_EQ(opacity.alpha, 0);
  ImageFree(&opacity);

  // Four components carry their own alpha whatever the mode.
  const Bytes rgba = Expected(Fixture("rgba.raw"), 4), rgbaFile = Fixture("rgba.jp2");
  for (int mode : {1, 3, 7}) {
    IMAGE_DATAS im = Decoded(rgbaFile, mode);
    EXPECT_EQ(im.alpha, 1);
    EXPECT_EQ(Pixels(im), rgba) << "mode " << mode;
    ImageFree(&im);
  }
}

// A codestream of one tile of empty packets with its size and tile size set to
// width x height: every pixel (128, 128, 128).
Bytes Resized(Bytes flat, unsigned width, unsigned height) {
  const unsigned fields[] = {width, height, 0, 0, width, height};  // Xsiz Ysiz XOsiz YOsiz XTsiz YTsiz
  for (int i = 0; i < 6; i++)
    for (int k = 0; k < 4; k++) flat[8 + 4 * i + k] = (unsigned char)(fields[i] >> (24 - 8 * k));
  return flat;
}

TEST(Jpeg2000Read, LargePictureBelowTheCap) {
  IMAGE_DATAS im = Decoded(Resized(Fixture("flat.j2k"), 640, 480));
  ASSERT_EQ(im.width, 640);
  ASSERT_EQ(im.height, 480);
  EXPECT_EQ(Pixels(im), Expected(Bytes((size_t)640 * 480 * 3, 128), 3));
  ImageFree(&im);
}

TEST(Jpeg2000Read, CodecChoice) {
  const Bytes j2k = Fixture("rgb.j2k");
  const Bytes expected = Expected(Fixture("rgb.raw"), 3);

  // The JP2 box type at bytes 4..7 wins even though a codestream follows.
  Bytes typed = {0, 0, 0, 12, 'j', 'P', ' ', ' '};
  typed.insert(typed.end(), j2k.begin(), j2k.end());
  IMAGE_DATAS im = Decoded(typed);
  ExpectFailed(im, "JP2 type before a bare codestream");

  // Without it the same bytes are searched for the codestream start.
  typed[4] = 'x';
  im = Decoded(typed);
  EXPECT_EQ(Pixels(im), expected);
  ImageFree(&im);

  // 100 bytes of other data that end in a near match of the start marker.
  Bytes prefixed(100, 0xFF);
  for (size_t i = 0; i < prefixed.size(); i += 3) prefixed[i] = (unsigned char)i;
  prefixed[97] = 0xFF, prefixed[98] = 0x4F, prefixed[99] = 0xFF;
  prefixed.insert(prefixed.end(), j2k.begin(), j2k.end());
  im = Decoded(prefixed);
  EXPECT_EQ(im.width, 37);
  EXPECT_EQ(Pixels(im), expected);
  ImageFree(&im);
}

TEST(Jpeg2000Read, BadOrUnsupportedDataLeavesAnEmptyRecord) {
  const Bytes jp2 = Fixture("rgb.jp2"), j2k = Fixture("rgb.j2k");
  std::vector<std::pair<std::string, Bytes>> cases = {
      {"two components", Fixture("la.jp2")},
      {"five components", Fixture("five.j2k")},
      {"subsampled components", Fixture("sub.j2k")},
      {"empty", Bytes()},
      {"seven bytes of a JP2", Bytes(jp2.begin(), jp2.begin() + 7)},
      {"no signature, no codestream", Bytes(300, 0x5A)},
      {"start marker in the last bytes", Bytes{1, 2, 3, 4, 5, 6, 0xFF, 0x4F, 0xFF, 0x51}},
  };
  for (size_t cut : {9, 60, 200, 1000, 2700}) cases.push_back({"JP2 cut at " + std::to_string(cut), Bytes(jp2.begin(), jp2.begin() + cut)});
  for (size_t cut : {12, 50, 130, 1500}) cases.push_back({"codestream cut at " + std::to_string(cut), Bytes(j2k.begin(), j2k.begin() + cut)});
  // Garbage after a JP2 signature, and a valid codestream too large to hold.
  Bytes garbage(jp2.begin(), jp2.begin() + 12);
  unsigned state = 7;
  for (int i = 0; i < 3000; i++) garbage.push_back((unsigned char)((state = state * 1103515245u + 12345u) >> 16));
  cases.push_back({"garbage after the signature", garbage});
  cases.push_back({"17000 x 16000, past the size cap", Resized(Fixture("flat.j2k"), 17000, 16000)});

  for (const auto& c : cases) {
    // Each case is its own exactly sized buffer, so a read past its end is caught.
    IMAGE_DATAS im = Decoded(c.second);
    ExpectFailed(im, c.first);
  }
  IMAGE_DATAS missing = Used();
  READ_JPEG2000("/nonexistent/none.jp2", &missing, 0);
  ExpectFailed(missing, "missing file");
}

// Stored blocks: WRITE_JPEG2000 appends them; the open-file reader and both
// memory readers give the same pictures back.
TEST(Jpeg2000Block, WrittenBlocksReadBackFromFileAndMemory) {
  IMAGE_DATAS colour = Picture(40, 33, false, false), grey = Picture(19, 23, true, false),
              withAlpha = Picture(9, 70, false, true);
  IMAGE_DATAS* records[] = {&colour, &grey, &withAlpha};
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  for (IMAGE_DATAS* r : records) EXPECT_EQ(WRITE_JPEG2000(f, r, 50), 0);
  fputc(0x5C, f);
  rewind(f);

  std::vector<IMAGE_DATAS> fromFile;
  for (int i = 0; i < 3; i++) {
    fromFile.push_back(Used());
    READ_JPEG2000(f, &fromFile.back(), 0);
  }
  EXPECT_EQ(fgetc(f), 0x5C) << "the file stays just after the last block";
  fseek(f, 0, SEEK_END);
  Bytes all((size_t)ftell(f));
  rewind(f);
  ASSERT_EQ(fread(all.data(), 1, all.size(), f), all.size());
  fclose(f);

  size_t at = 0;
  for (int i = 0; i < 3; i++) {
    const IMAGE_DATAS& original = *records[i];
    const IMAGE_DATAS& read = fromFile[i];
    EXPECT_EQ(read.width, original.width);
    EXPECT_EQ(read.height, original.height);
    EXPECT_EQ(read.alpha, original.alpha);
    EXPECT_EQ(read.grayscale, original.grayscale);
    IMAGE_DATAS sized = Used(), trusted = Used();
    EXPECT_EQ(READ_JPEG2000_FROM_MEM(all.data() + at, all.size() - at, &sized, 0), 0);
    EXPECT_EQ(READ_JPEG2000_FROM_MEM(all.data() + at, &trusted, 0), 0);
    EXPECT_EQ(Pixels(sized), Pixels(read)) << i;
    EXPECT_EQ(Pixels(trusted), Pixels(read)) << i;
    at += 4 + (all[at] | all[at + 1] << 8 | all[at + 2] << 16 | all[at + 3] << 24);
    ImageFree(&sized);
    ImageFree(&trusted);
    ImageFree(&fromFile[i]);
  }
  EXPECT_EQ(at + 1, all.size());
  for (IMAGE_DATAS* r : records) ImageFree(r);
}

TEST(Jpeg2000Block, LengthsOutsideTheDataAreRefused) {
  IMAGE_DATAS picture = Picture(32, 32, false, false);
  Bytes encoded = Encoded(&picture, 25);
  ImageFree(&picture);
  ASSERT_FALSE(encoded.empty());
  const int32_t n = (int32_t)encoded.size();
  const struct {
    int32_t length;
    const char* name;
  } cases[] = {
      {-1, "negative"},
      {INT32_MIN, "most negative"},
      {n + 1, "one byte more than there is"},
      {0x3FFFFFFF, "a gigabyte"},
      {INT32_MAX, "largest"},
      {0, "empty block"},
  };
  for (const auto& c : cases) {
    Bytes block = {(unsigned char)c.length, (unsigned char)(c.length >> 8), (unsigned char)(c.length >> 16),
                   (unsigned char)((uint32_t)c.length >> 24)};
    block.insert(block.end(), encoded.begin(), encoded.end());
    IMAGE_DATAS im = Used();
    EXPECT_EQ(READ_JPEG2000_FROM_MEM(block.data(), block.size(), &im, 0), 0);
    ExpectFailed(im, std::string("memory: ") + c.name);
    if (c.length < 0) {
      im = Used();
      READ_JPEG2000_FROM_MEM(block.data(), &im, 0);
      ExpectFailed(im, std::string("unsized memory: ") + c.name);
    }
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fwrite(block.data(), 1, block.size(), f);
    rewind(f);
    im = Used();
    READ_JPEG2000(f, &im, 0);
    ExpectFailed(im, std::string("file: ") + c.name);
    fclose(f);
  }
  IMAGE_DATAS im = Used();
  READ_JPEG2000_FROM_MEM(encoded.data(), 3, &im, 0);
  ExpectFailed(im, "three bytes");
  FILE* empty = tmpfile();
  im = Used();
  READ_JPEG2000(empty, &im, 0);
  ExpectFailed(im, "file without a length word");
  fclose(empty);
}

TEST(Jpeg2000Write, RoundTripsAtTheUsedQualities) {
  const struct {
    int width, height;
    bool grey, alpha;
  } shapes[] = {{64, 48, false, false}, {40, 33, false, true}, {37, 50, true, false},
                {1, 1, false, false},   {2, 3, true, false},   {17, 5, false, true}};
  const std::string comment = std::string("OpenJPEG version ") + opj_version();
  for (const auto& s : shapes)
    for (int quality : {5, 10, 25, 50, 100}) {
      IMAGE_DATAS picture = Picture(s.width, s.height, s.grey, s.alpha);
      const Bytes bytes = Encoded(&picture, quality);
      const std::string what = std::to_string(s.width) + "x" + std::to_string(s.height) + " q" + std::to_string(quality);
      ASSERT_GT(bytes.size(), 12u) << what;
      const unsigned char signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
      EXPECT_EQ(memcmp(bytes.data(), signature, 12), 0) << what;
      EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(comment), std::string::npos) << what;
      IMAGE_DATAS im = Decoded(bytes);
      EXPECT_EQ(im.width, s.width) << what;
      EXPECT_EQ(im.height, s.height) << what;
      EXPECT_EQ(im.alpha, s.alpha && !s.grey ? 1 : 0) << what;
      EXPECT_EQ(im.grayscale, s.grey ? 1 : 0) << what;
      // Three components come back opaque.
      Bytes expected = Pixels(picture);
      for (size_t i = 3; !s.grey && !s.alpha && i < expected.size(); i += 4) expected[i] = 255;
      if (quality == 100) {
        EXPECT_EQ(Pixels(im), expected) << what << " is lossless";
      } else if (quality == 50 && s.width >= 32 && s.height >= 32) {
        const Bytes got = Pixels(im);
        ASSERT_EQ(got.size(), expected.size()) << what;
        int worst = 0;
        for (size_t i = 0; i < got.size(); i++) worst = std::max(worst, abs(got[i] - expected[i]));
        EXPECT_LE(worst, 8) << what;
      }
      ImageFree(&im);
      ImageFree(&picture);
    }
}

TEST(Jpeg2000Write, QualityIsClampedAndSmallerQualitiesMakeSmallerFiles) {
  IMAGE_DATAS picture = Picture(64, 64, false, false);
  const Bytes q1 = Encoded(&picture, 1), q5 = Encoded(&picture, 5), q50 = Encoded(&picture, 50),
              q100 = Encoded(&picture, 100);
  EXPECT_EQ(Encoded(&picture, 0), q1);
  EXPECT_EQ(Encoded(&picture, -40), q1);
  EXPECT_EQ(Encoded(&picture, 101), q100);
  EXPECT_EQ(Encoded(&picture, 1000), q100);
  EXPECT_LT(q1.size(), q5.size());
  EXPECT_LT(q5.size(), q50.size());
  ImageFree(&picture);
}

TEST(Jpeg2000Write, FilesAreReplacedWholeAndFailuresReported) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  IMAGE_DATAS picture = Picture(50, 40, false, false);
  const std::string name = dir.File("a.jp2");
  FILE* old = fopen(name.c_str(), "wb");
  fputs("old", old);
  fclose(old);
  EXPECT_EQ(SAVE_JPEG2000(name.c_str(), &picture, 25), 0);
  size_t size = 0;
  unsigned char* saved = ReadWholeFile(name.c_str(), &size);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(Bytes(saved, saved + size), Encoded(&picture, 25));
  free(saved);
  IMAGE_DATAS im = Used();
  READ_JPEG2000(name.c_str(), &im, 0);
  EXPECT_EQ(im.width, 50);
  ImageFree(&im);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"a.jp2"}) << "no temporary file left";

  EXPECT_EQ(SAVE_JPEG2000(dir.File("missing/b.jp2").c_str(), &picture, 25), 1) << "uncreatable file";
  FILE* readOnly = fopen(name.c_str(), "rb");
  EXPECT_EQ(WRITE_JPEG2000(readOnly, &picture, 25), 1) << "failed write";
  fclose(readOnly);

  // A full disk: the bytes fit the stream's buffer, so only the flush fails.
  FILE* full = fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(WRITE_JPEG2000(full, &picture, 25), 1) << "full disk";
  fclose(full);
  // Writes that fail part way: the target keeps its old bytes, no file is left.
  const Bytes kept = ReadBytes(name);
  int result = 0;
  WithFileSizeLimit(100, [&] { result = SAVE_JPEG2000(name.c_str(), &picture, 100); });
  EXPECT_EQ(result, 1) << "file size limit";
  EXPECT_EQ(ReadBytes(name), kept);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"a.jp2"});
  ImageFree(&picture);
}

TEST(Jpeg2000Write, EmptyRecordsProduceNothing) {
  TempDir dir;
  unsigned char pixel[4] = {1, 2, 3, 4};
  const struct {
    IMAGE_DATAS record;
    const char* name;
  } cases[] = {
      {{nullptr, 8, 8, 0, 0, 0}, "null data"},
      {{pixel, 0, 1, 0, 0, 0}, "width 0"},
      {{pixel, 1, 0, 0, 0, 0}, "height 0"},
      {{pixel, -3, 1, 0, 0, 1}, "negative width"},
  };
  for (auto c : cases) {
    const std::string name = dir.File("empty.jp2");
    EXPECT_EQ(SAVE_JPEG2000(name.c_str(), &c.record, 25), 1) << c.name;
    EXPECT_TRUE(dir.Files().empty()) << c.name;
    FILE* f = tmpfile();
    EXPECT_EQ(WRITE_JPEG2000(f, &c.record, 25), 1) << c.name;
    EXPECT_EQ(ftell(f), 0) << c.name;
    fclose(f);
    unsigned char* out = pixel;
    EXPECT_EQ(SAVETOMEM_JPEG2000(&c.record, 25, &out), -1) << c.name;
    EXPECT_EQ(out, nullptr) << c.name;
  }
}

TEST(Jpeg2000Write, ConvertBuildsTheLibraryImage) {
  const struct {
    bool grey, alpha;
    OPJ_UINT32 components;
    OPJ_COLOR_SPACE space;
  } cases[] = {{true, true, 1, OPJ_CLRSPC_GRAY}, {false, false, 3, OPJ_CLRSPC_SRGB}, {false, true, 4, OPJ_CLRSPC_SRGB}};
  for (const auto& c : cases) {
    IMAGE_DATAS picture = Picture(7, 5, c.grey, c.alpha);
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.image_offset_x0 = 3, parameters.image_offset_y0 = 1, parameters.subsampling_dx = 2;
    opj_image_t* image = convert(&picture, &parameters);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->numcomps, c.components);
    EXPECT_EQ(image->color_space, c.space);
    EXPECT_EQ(image->x0, 3u);
    EXPECT_EQ(image->x1, 3u + 6 * 2 + 1);
    EXPECT_EQ(image->y1, 1u + 4 + 1);
    for (OPJ_UINT32 k = 0; k < image->numcomps; k++) {
      const opj_image_comp_t& comp = image->comps[k];
      EXPECT_EQ(comp.w, 7u);
      EXPECT_EQ(comp.dx, 2u);
      EXPECT_EQ(comp.prec, 8u);
      EXPECT_EQ(comp.sgnd, 0u);
      for (int i = 0; i < 35; i++)
        ASSERT_EQ(comp.data[i], c.grey ? picture.data[i] : picture.data[i * 4 + k]) << k << " " << i;
    }
    opj_image_destroy(image);
    ImageFree(&picture);
  }
}

// ---- Hostile codestreams: refused from their headers, before the library decodes.

void Put16(Bytes& b, unsigned v) { b.insert(b.end(), {(unsigned char)(v >> 8), (unsigned char)v}); }
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}

// One tile of empty packets (each sample decodes to 128): components of 8 bits,
// no decomposition levels, one layer, reversible.
Bytes EmptyCodestream(uint32_t width, uint32_t height, unsigned components) {
  Bytes b = {0xFF, 0x4F, 0xFF, 0x51};
  Put16(b, 38 + 3 * components);
  Put16(b, 0);
  for (uint32_t v : {width, height, 0u, 0u, width, height, 0u, 0u}) Put32(b, v);
  Put16(b, components);
  for (unsigned c = 0; c < components; c++) b.insert(b.end(), {7, 1, 1});
  b.insert(b.end(), {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 0, 4, 4, 0, 1});  // COD
  b.insert(b.end(), {0xFF, 0x5C, 0, 4, 0x40, 8 << 3});                 // QCD
  b.insert(b.end(), {0xFF, 0x90, 0, 10, 0, 0});                        // SOT
  Put32(b, 14 + components);
  b.insert(b.end(), {0, 1, 0xFF, 0x93});
  b.insert(b.end(), components, 0);
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

Bytes Box(const char* type, const Bytes& content) {
  Bytes b;
  Put32(b, (uint32_t)(8 + content.size()));
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), content.begin(), content.end());
  return b;
}

// A JP2 file around a codestream of the given size and components; with palette
// columns, a one-component picture whose palette of two entries gives that many.
Bytes Jp2(const Bytes& codestream, uint32_t width, uint32_t height, unsigned components, unsigned columns = 0) {
  Bytes ihdr;
  Put32(ihdr, height);
  Put32(ihdr, width);
  Put16(ihdr, components);
  ihdr.insert(ihdr.end(), {7, 7, 0, 0});
  Bytes header = Box("ihdr", ihdr);
  const Bytes colr = Box("colr", {1, 0, 0, 0, 0, 0, (unsigned char)(components == 1 && columns == 0 ? 17 : 16)});
  header.insert(header.end(), colr.begin(), colr.end());
  if (columns != 0) {
    Bytes pclr = {0, 2, (unsigned char)columns};
    pclr.insert(pclr.end(), columns, 7);
    pclr.insert(pclr.end(), 2 * columns, 200);
    Bytes cmap;
    for (unsigned k = 0; k < columns; k++) cmap.insert(cmap.end(), {0, 0, 1, (unsigned char)k});
    for (const Bytes& box : {Box("pclr", pclr), Box("cmap", cmap)}) header.insert(header.end(), box.begin(), box.end());
  }
  Bytes file = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
  for (const Bytes& box : {Box("ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '}), Box("jp2h", header),
                           Box("jp2c", codestream)})
    file.insert(file.end(), box.begin(), box.end());
  return file;
}

TEST(Jpeg2000Read, HostileCodestreamsAreRefusedBeforeDecoding) {
  const Bytes four = Fixture("../hostile/j2k_4comp_16384.j2k");
  ASSERT_EQ(four.size(), 129u);
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"129 bytes: one tile of 16384 x 16384, 4 components", four},
      {"the same inside a JP2 file", Jp2(four, 16384, 16384, 4)},
      {"256 x 256 with 16384 components", EmptyCodestream(256, 256, 16384)},
      {"1024 x 1024 with 1000 components", Fixture("../hostile/j2k_1000comp_1024.j2k")},
      {"65535 tiles with one present", Fixture("../hostile/j2k_65535_tiles.j2k")},
      {"1024 x 1024 in a million code blocks", Fixture("../hostile/j2k_tiny_codeblocks.j2k")},
      {"32 x 32 in 65535 layers", Fixture("../hostile/j2k_many_layers.j2k")},
      {"a grey 16384 x 12000 picture whose palette makes it RGB",
       Jp2(EmptyCodestream(16384, 12000, 1), 16384, 12000, 1, 3)},
      {"a palette of two columns", Jp2(EmptyCodestream(64, 64, 1), 64, 64, 1, 2)},
  };
  for (const auto& c : cases) {
    IMAGE_DATAS im = Decoded(c.second);
    ExpectFailed(im, c.first);
  }
  // The same streams at a size that fits decode to mid-grey pictures.
  const Bytes small = Resized(four, 64, 64);
  const Bytes rgba(64 * 64 * 4, 128);
  for (const Bytes& file : {small, Jp2(small, 64, 64, 4)}) {
    IMAGE_DATAS im = Decoded(file);
    EXPECT_EQ(im.alpha, 1);
    EXPECT_EQ(Pixels(im), rgba);
    ImageFree(&im);
  }
  IMAGE_DATAS grey = Decoded(EmptyCodestream(640, 480, 1));
  EXPECT_EQ(grey.grayscale, 1);
  EXPECT_EQ(Pixels(grey), Bytes(640 * 480, 128));
  ImageFree(&grey);
  IMAGE_DATAS palette = Decoded(Jp2(EmptyCodestream(64, 48, 1), 64, 48, 1, 3));
  EXPECT_EQ(palette.width, 64);
  EXPECT_EQ(palette.alpha, 0);
  EXPECT_EQ(palette.grayscale, 0);
  ImageFree(&palette);
}

// ---- Null arguments

TEST(Jpeg2000, NullArgumentsAreRefused) {
  TempDir dir;
  IMAGE_DATAS picture = Picture(8, 8, false, false);
  const Bytes file = Fixture("rgb.jp2");
  Bytes block = {(unsigned char)file.size(), (unsigned char)(file.size() >> 8), 0, 0};
  block.insert(block.end(), file.begin(), file.end());

  IMAGE_DATAS im = Used();
  READ_JPEG2000((const char*)nullptr, &im, 0);
  ExpectFailed(im, "null name");
  im = Used();
  READ_JPEG2000((FILE*)nullptr, &im, 0);
  ExpectFailed(im, "null file");
  im = Used();
  READ_JPEG2000((const unsigned char*)nullptr, 100, &im, 0);
  ExpectFailed(im, "null data");
  im = Used();
  EXPECT_EQ(READ_JPEG2000_FROM_MEM(nullptr, 100, &im, 0), 0);
  ExpectFailed(im, "null block");

  // A null record: nothing read, nothing written, no crash.
  READ_JPEG2000(FixturePath("image/jpeg2000/rgb.jp2").c_str(), nullptr, 0);
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  fwrite(block.data(), 1, block.size(), f);
  rewind(f);
  READ_JPEG2000(f, nullptr, 0);
  EXPECT_EQ(ftell(f), 0);
  READ_JPEG2000(file.data(), file.size(), nullptr, 0);
  READ_JPEG2000(file.data(), file.size(), nullptr, 0, 255);
  EXPECT_EQ(READ_JPEG2000_FROM_MEM(block.data(), block.size(), nullptr, 0), 0);
  EXPECT_EQ(READ_JPEG2000_FROM_MEM(block.data(), nullptr, 0), 0);

  EXPECT_EQ(SAVE_JPEG2000(nullptr, &picture, 25), 1);
  EXPECT_EQ(SAVE_JPEG2000(dir.File("none.jp2").c_str(), nullptr, 25), 1);
  EXPECT_TRUE(dir.Files().empty());
  EXPECT_EQ(WRITE_JPEG2000(nullptr, &picture, 25), 1);
  EXPECT_EQ(WRITE_JPEG2000(f, nullptr, 25), 1);
  unsigned char* out = file.size() ? (unsigned char*)1 : nullptr;
  EXPECT_EQ(SAVETOMEM_JPEG2000(nullptr, 25, &out), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(SAVETOMEM_JPEG2000(&picture, 25, nullptr), -1);
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  EXPECT_EQ(convert(nullptr, &parameters), nullptr);
  EXPECT_EQ(convert(&picture, nullptr), nullptr);
  fclose(f);
  ImageFree(&picture);
}

}  // namespace
