// The picture record's conversions, two-by-two sampling and the shared file helpers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "image/imagedata.h"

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

}  // namespace
