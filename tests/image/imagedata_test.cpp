// The picture record's conversions, two-by-two sampling, the shared file helpers,
// and every reader and writer entry given a null or empty name or a null record.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "image/bitmaps.h"
#include "image/dds.h"
#include "image/gif.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "image/tga.h"
#include "image/tiff.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// A four-byte picture whose pixel (x, y) is (x, y, x + y, 7).
IMAGE_DATAS Gradient(int w, int h) {
  IMAGE_DATAS im{};
  EXPECT_TRUE(ImageAllocate(&im, w, h, 4));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char* p = im.data + (x + y * w) * 4;
      p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = (unsigned char)(x + y), p[3] = 7;
    }
  return im;
}

TEST(ConvertSquared, ResamplesToTheChosenSide) {
  for (int larger : {1, 0}) {
    IMAGE_DATAS im = Gradient(300, 200);
    CNV_SQUARED(&im, larger);
    const unsigned n = larger ? 300 : 200;
    ASSERT_EQ(im.width, (int)n);
    ASSERT_EQ(im.height, (int)n);
    for (unsigned j = 0; j < n; j += 7)
      for (unsigned i = 0; i < n; i += 5) {
        const unsigned char* p = im.data + (i + j * n) * 4;
        ASSERT_EQ(p[0], (unsigned char)(300 * i / n)) << i << "," << j;
        ASSERT_EQ(p[1], (unsigned char)(200 * j / n)) << i << "," << j;
      }
    ImageFree(&im);
  }
}

TEST(ConvertSquared, SquarePictureKeepsItsBuffer) {
  IMAGE_DATAS im = Gradient(64, 64);
  unsigned char* before = im.data;
  CNV_SQUARED(&im, 1);
  EXPECT_EQ(im.data, before);
  EXPECT_EQ(im.width, 64);
  ImageFree(&im);
}

TEST(ConvertComponent, LuminanceAndChannels) {
  const struct {
    unsigned char r, g, b;
    int expected;
  } luminance[] = {{255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 28}};
  for (const auto& c : luminance) {
    IMAGE_DATAS im{};
    ASSERT_TRUE(ImageAllocate(&im, 1, 1, 4));
    im.data[0] = c.r, im.data[1] = c.g, im.data[2] = c.b, im.alpha = 1;
    CNV_COMPONENT(&im, 4);
    EXPECT_EQ(im.data[0], c.expected);
    EXPECT_EQ(im.grayscale, 1);
    EXPECT_EQ(im.alpha, 0);
    ImageFree(&im);
  }
  IMAGE_DATAS im = Gradient(300, 200);
  CNV_COMPONENT(&im, 1);
  for (int y = 0; y < 200; y += 13)
    for (int x = 0; x < 300; x += 11) ASSERT_EQ(im.data[x + y * 300], y);
  EXPECT_EQ(im.width, 300);
  ImageFree(&im);
}

TEST(Bilinear, AveragesTheBlockAndRepeatsEdges) {
  IMAGE_DATAS im{};
  ASSERT_TRUE(ImageAllocate(&im, 2, 2, 4));
  memset(im.data + 4, 255, 12);  // (0,0,0,0) then three white pixels
  int r, g, b, a;
  BILINEAR(&im, 0, 0, r, g, b, a);
  EXPECT_EQ(r, 191);
  EXPECT_EQ(a, 191);
  BILINEAR(&im, 1, 1, r, g, b, a);  // bottom-right: the pixel itself
  EXPECT_EQ(r, 255);
  ImageFree(&im);

  ASSERT_TRUE(ImageAllocate(&im, 2, 3, 4));
  im.data[(1 + 0 * 2) * 4] = 10;  // last column: pixel and the one below, each twice
  im.data[(1 + 1 * 2) * 4] = 13;
  BILINEAR(&im, 1, 0, r, g, b, a);
  EXPECT_EQ(r, 11);
  ImageFree(&im);
}

// Each case of image/redim.bin (tests/fixtures/make_redim.py, numpy) resized in
// place: random pictures, grey and colour, down, up and to sides of 1.
TEST(ReDimWH, MatchesTheBlockAverageOfTheFixture) {
  const std::vector<unsigned char> blob = ReadFixture("image/redim.bin");
  ASSERT_GE(blob.size(), 4u);
  auto word = [&](size_t at) {
    int v;
    memcpy(&v, &blob[at], 4);
    return v;
  };
  size_t at = 4;
  const int count = word(0);
  ASSERT_GT(count, 0);
  for (int k = 0; k < count; ++k) {
    const int W = word(at), H = word(at + 4), w = word(at + 8), h = word(at + 12), bpp = word(at + 16);
    at += 20;
    SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H) + " to " + std::to_string(w) + "x" + std::to_string(h));
    const size_t in = size_t(W) * H * bpp, out = size_t(w) * h * bpp;
    ASSERT_LE(at + in + out, blob.size());
    IMAGE_DATAS image = {};
    ASSERT_TRUE(ImageAllocate(&image, W, H, bpp));
    image.grayscale = bpp == 1;
    memcpy(image.data, &blob[at], in);
    ASSERT_TRUE(ReDimWH(&image, w, h));
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    EXPECT_EQ(memcmp(image.data, &blob[at + in], out), 0);
    ImageFree(&image);
    at += in + out;
  }
}

TEST(ReDimWH, TheCornersOfAHalving) {
  IMAGE_DATAS image = {};
  ASSERT_TRUE(ImageAllocate(&image, 4, 4, 4));
  for (int p = 0; p < 16; ++p)
    for (int c = 0; c < 4; ++c) image.data[p * 4 + c] = static_cast<unsigned char>(p * 10 + c);
  ASSERT_TRUE(ReDimWH(&image, 2, 2));
  // (0, 0): the mean of source pixels 0, 1, 4 and 5; (1, 1): pixel 15 itself.
  EXPECT_EQ(image.data[0], (0 + 10 + 40 + 50) / 4);
  EXPECT_EQ(image.data[3 * 4 + 1], 151);
  ImageFree(&image);
}

TEST(ReDimWH, SidesBelowOneAreRefused) {
  IMAGE_DATAS image = {};
  ASSERT_TRUE(ImageAllocate(&image, 3, 3, 4));
  unsigned char* data = image.data;
  const int sizes[3][2] = {{0, 2}, {2, 0}, {-1, -1}};
  for (const auto& wh : sizes) {
    EXPECT_FALSE(ReDimWH(&image, wh[0], wh[1]));
    EXPECT_EQ(image.data, data);
    EXPECT_EQ(image.width, 3);
  }
  ImageFree(&image);
  EXPECT_FALSE(ReDimWH(&image, 2, 2));  // no pixels
  EXPECT_FALSE(ReDimWH(nullptr, 2, 2));
}

TEST(ImageBytes, RefusesEmptyAndHugeSizes) {
  EXPECT_EQ(ImageBytes(3, 2, 4), 24u);
  EXPECT_EQ(ImageBytes(0, 5, 4), 0u);
  EXPECT_EQ(ImageBytes(5, -1, 4), 0u);
  EXPECT_EQ(ImageBytes(65536, 65536, 4), 0u);
  EXPECT_EQ(ImageBytes(1LL << 40, 1, 1), 0u);
}

class FileReplaceTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char name[] = "/tmp/velmora_replaceXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { (void)system(("rm -rf " + dir).c_str()); }
  int FilesInDir() {
    std::string cmd = "ls -A " + dir + " | wc -l";
    FILE* p = popen(cmd.c_str(), "r");
    int n = -1;
    if (fscanf(p, "%d", &n) != 1) n = -1;
    pclose(p);
    return n;
  }
};

TEST_F(FileReplaceTest, CommitReplacesAndAbortKeepsTheOldFile) {
  std::string target = dir + "/out.bin";
  FILE* f = fopen(target.c_str(), "wb");
  fputs("old", f);
  fclose(f);

  {
    CFileReplace w;
    ASSERT_TRUE(w.Begin(target.c_str()));
    fputs("half", w.File());
  }  // dropped without Commit
  size_t size = 0;
  unsigned char* bytes = ReadWholeFile(target.c_str(), &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string((char*)bytes, size), "old");
  free(bytes);
  EXPECT_EQ(FilesInDir(), 1);

  CFileReplace w;
  ASSERT_TRUE(w.Begin(target.c_str()));
  fputs("new", w.File());
  ASSERT_TRUE(w.Commit());
  bytes = ReadWholeFile(target.c_str(), &size);
  EXPECT_EQ(std::string((char*)bytes, size), "new");
  free(bytes);
  EXPECT_EQ(FilesInDir(), 1);
}

TEST_F(FileReplaceTest, UncreatableTargetFails) {
  CFileReplace w;
  EXPECT_FALSE(w.Begin((dir + "/no/such/folder/out.png").c_str()));
  size_t size = 0;
  EXPECT_EQ(ReadWholeFile((dir + "/missing").c_str(), &size), nullptr);
}

// Runs body with the working folder set to an empty temporary one and returns
// the files it left there.
template <class Body>
std::vector<std::string> FilesLeftInWorkingFolder(const TempDir& dir, Body body) {
  char saved[4096];
  EXPECT_NE(getcwd(saved, sizeof saved), nullptr);
  EXPECT_EQ(chdir(dir.path.c_str()), 0);
  body();
  EXPECT_EQ(chdir(saved), 0);
  return dir.Files();
}

TEST(NullArguments, FileHelpersRefuseThem) {
  TempDir dir;
  size_t size = 7;
  EXPECT_EQ(ReadWholeFile(nullptr, &size), nullptr);
  EXPECT_EQ(ReadWholeFile("", &size), nullptr);
  EXPECT_EQ(size, 7u);
  const std::vector<std::string> left = FilesLeftInWorkingFolder(dir, [] {
    for (const char* name : {(const char*)nullptr, ""}) {
      CFileReplace w;
      EXPECT_FALSE(w.Begin(name));
      EXPECT_EQ(w.File(), nullptr);
      EXPECT_FALSE(w.Commit());
    }
  });
  EXPECT_TRUE(left.empty());  // no temporary file beside an empty name
  TGAImg tga;
  EXPECT_EQ(tga.Load(nullptr), 2);
  TGA_StoreWord(1, nullptr);
  TGA_StoreInt(1, nullptr);
  EXPECT_EQ(TGA_GetWord(nullptr), 0);
  EXPECT_EQ(TGA_GetInt(nullptr), 0);
  EXPECT_EQ(READ_MULTIPLEGIF(nullptr), nullptr);
  ReadDdsMemory(nullptr, 0, nullptr);
}

TEST(NullArguments, ReadersRefuseThem) {
  // What a reader leaves in the record when its file can't be read.
  enum Outcome { kUntouched, kEmpty, kPlaceholder };
  const struct {
    const char* entry;
    const char* fixture;  // a file the reader takes, read into a null record
    Outcome noFile;
    void (*read)(char*, IMAGE_DATAS*);
  } cases[] = {
      {"READ_TGA", "image/tga/rgb.tga", kEmpty, [](char* n, IMAGE_DATAS* r) { READ_TGA(n, r, 0); }},
      {"READ_TIFF", "image/tiff/rgb.tif", kUntouched, [](char* n, IMAGE_DATAS* r) { READ_TIFF(n, r, 0); }},
      {"READ_BMP", "image/bitmaps/rgb24.bmp", kUntouched, [](char* n, IMAGE_DATAS* r) { READ_BMP(n, r, 0); }},
      {"READ_LBM", "image/bitmaps/pbm.lbm", kEmpty, [](char* n, IMAGE_DATAS* r) { READ_LBM(n, r, 0); }},
      {"READ_PCX", "image/bitmaps/p8.pcx", kEmpty, [](char* n, IMAGE_DATAS* r) { READ_PCX(n, r, 0); }},
      {"READ_PNG", "image/png/block_rgb_f0.png", kUntouched, [](char* n, IMAGE_DATAS* r) { READ_PNG(n, r, 0); }},
      {"READ_DDS", "image/dds/argb32_3x2.dds", kPlaceholder, [](char* n, IMAGE_DATAS* r) { READ_DDS(n, r, 0); }},
      {"READ_GIF", "image/gif/anim3.gif", kUntouched, [](char* n, IMAGE_DATAS* r) { READ_GIF(n, r, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    for (const char* name : {(const char*)nullptr, ""}) {
      unsigned char before[4] = {1, 2, 3, 4};
      IMAGE_DATAS im{before, 1, 1, 0, 1, 1};
      c.read((char*)name, &im);
      if (c.noFile == kUntouched) {
        EXPECT_EQ(im.data, before);
        EXPECT_EQ(im.width, 1);
        EXPECT_EQ(im.alpha, 1);
      } else if (c.noFile == kEmpty) {
        EXPECT_EQ(im.data, nullptr);
        EXPECT_EQ(im.width, 0);
        EXPECT_EQ(im.height, 0);
      } else {
        EXPECT_NE(im.data, before);
        EXPECT_NE(im.data, nullptr);
        ImageFree(&im);
      }
    }
    std::string path = FixturePath(c.fixture);
    IMAGE_DATAS im{};
    c.read(&path[0], &im);  // the file itself reads
    EXPECT_NE(im.data, nullptr);
    ImageFree(&im);
    c.read(&path[0], nullptr);
  }
}

TEST(NullArguments, WritersRefuseThem) {
  const struct {
    const char* entry;
    void (*write)(char*, IMAGE_DATAS*);
  } cases[] = {
      {"SAVE_TGA", [](char* n, IMAGE_DATAS* r) { SAVE_TGA(n, r); }},
      {"SAVE_TIFF", [](char* n, IMAGE_DATAS* r) { SAVE_TIFF(n, r); }},
      {"SAVE_PNG", [](char* n, IMAGE_DATAS* r) { SAVE_PNG(n, r, 0); }},
      {"QUICKSAVE_PNG", [](char* n, IMAGE_DATAS* r) { QUICKSAVE_PNG(n, r, 0); }},
  };
  IMAGE_DATAS im = Gradient(3, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    TempDir dir;
    const std::vector<std::string> left = FilesLeftInWorkingFolder(dir, [&] {
      c.write(nullptr, &im);
      c.write((char*)"", &im);
      std::string name = "out.img";
      c.write(&name[0], nullptr);
    });
    EXPECT_TRUE(left.empty());
    std::string name = dir.File("written.img");  // the record itself writes
    c.write(&name[0], &im);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"written.img"});
  }
  ImageFree(&im);
}

}  // namespace
