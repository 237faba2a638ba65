// The quadrilateral mapper and the resize: the texture's own corners, edges of
// equal y, quadrilaterals off the texture, the alpha 0 scaling, the edge table's
// rows, random corners against a numpy transcription (make_video_fixtures.py),
// and the product table.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <fstream>
#include <vector>

#include "frames_fixture.h"
#include "image/imagedata.h"
#include "scriptapi/media/frames.h"

namespace {

// A w x h picture of one colour.
struct Solid {
  std::vector<unsigned char> pixels;
  IMAGE_DATAS image;
  Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
      : pixels((size_t)w * h * 4) {
    for (size_t i = 0; i < pixels.size(); i += 4)
      pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b, pixels[i + 3] = a;
    image = {pixels.data(), w, h, 0, 1, 0};
  }
};

TEST(FrameMapping, TheTexturesOwnCornersFillAllButTheLastColumn) {
  const int w = 9, h = 7;
  Solid white(4, 4, 255, 255, 255, 255);
  std::vector<unsigned char> dst((size_t)w * h * 4, 0);
  MappingFrame(0, 0, w, 0, w, h, 0, h, dst.data(), w, h, &white.image, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(dst[(y * w + x) * 4], x < w - 1 ? 254 : 0) << x << ", " << y;
}

TEST(FrameMapping, NothingIsDrawnOutsideTheTexture) {
  struct Row {
    int c[8];
  };
  Solid white(4, 4, 255, 255, 255, 255);
  for (const Row& r : {Row{{-20, 0, -10, 0, -10, 8, -20, 8}},            // left of the texture
                       Row{{0, 3, 8, 3, 8, 3, 0, 3}},                     // every edge of equal y
                       Row{{0, -30, 8, -30, 8, -10, 0, -10}},             // above
                       Row{{20, 0, 30, 0, 30, 8, 20, 8}},                 // right
                       Row{{INT_MIN / 2, 0, INT_MIN / 2 + 1, 0, INT_MIN / 2 + 1, 8, INT_MIN / 2, 8}}}) {
    std::vector<unsigned char> dst(8 * 8 * 4, 77);
    MappingFrame(r.c[0], r.c[1], r.c[2], r.c[3], r.c[4], r.c[5], r.c[6], r.c[7], dst.data(), 8, 8, &white.image,
                 false);
    EXPECT_EQ(dst, std::vector<unsigned char>(8 * 8 * 4, 77)) << r.c[0] << " " << r.c[1];
  }
  // An edge of equal y adds no row to the table.
  std::vector<MapFrameRow> table(4, MapFrameRow{8, 0, 0, 0, 0, 0});
  MappingFrameLine(table.data(), 4, 0, 2, 0, 0, 7, 2, 1, 0);
  for (const MapFrameRow& e : table) EXPECT_TRUE(e.minimum == 8 && e.maximum == 0);
  // The last row of an edge is not visited.
  MappingFrameLine(table.data(), 4, 5, 0, 0, 0, 5, 2, 1, 0);
  EXPECT_EQ(table[1].minimum, 5);
  EXPECT_EQ(table[2].minimum, 8);
}

TEST(FrameMapping, AlphaZeroScalesTheDestination) {
  Solid clear(4, 4, 255, 255, 255, 0);
  std::vector<unsigned char> dst(6 * 6 * 4);
  for (size_t i = 0; i < dst.size(); ++i) dst[i] = (unsigned char)(i * 7);
  std::vector<unsigned char> want = dst;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < 4; ++c) want[(y * 6 + x) * 4 + c] = (unsigned char)((want[(y * 6 + x) * 4 + c] * 255) >> 8);
  MappingFrame(0, 0, 6, 0, 6, 6, 0, 6, dst.data(), 6, 6, &clear.image, false);
  EXPECT_EQ(dst, want);
}

TEST(FrameMapping, RowsPastTheEdgeTableAreNotDrawn) {
  const int w = 3, h = MAP_FRAME_ROWS + 5;
  Solid white(2, 2, 255, 255, 255, 255);
  std::vector<unsigned char> dst((size_t)w * h * 4, 0);
  MappingFrame(0, 0, w, 0, w, h, 0, h, dst.data(), w, h, &white.image, false);
  EXPECT_EQ(dst[(size_t)(MAP_FRAME_ROWS - 1) * w * 4], 254);
  for (int y = MAP_FRAME_ROWS; y < h; ++y) EXPECT_EQ(dst[(size_t)y * w * 4], 0) << y;
}

TEST(FrameMapping, RandomCornersEqualTheTranscription) {
  std::vector<unsigned char> img = frames::Bytes(frames::Fixture("mapimage.rgba"));
  const std::vector<unsigned char> base = frames::Bytes(frames::Fixture("mapdst.rgba"));
  ASSERT_EQ(img.size(), 37u * 23 * 4);
  ASSERT_EQ(base.size(), 40u * 30 * 4);
  IMAGE_DATAS image = {img.data(), 37, 23, 0, 1, 0};
  std::ifstream corners(frames::Fixture("mapcorners.txt"));
  int lum, c[8], cases = 0;
  while (corners >> lum >> c[0] >> c[1] >> c[2] >> c[3] >> c[4] >> c[5] >> c[6] >> c[7]) {
    std::vector<unsigned char> dst = base;
    MappingFrame(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], dst.data(), 40, 30, &image, lum == 1);
    EXPECT_EQ(dst, frames::Bytes(frames::Fixture("mapout_" + std::to_string(cases) + ".rgba"))) << cases;
    ++cases;
  }
  EXPECT_EQ(cases, 6);
}

TEST(FrameMapping, TheProductTableAndCoordinates) {
  for (int f : {0, 1, 128, 255})
    for (int d : {0, 1, 200, 255}) EXPECT_EQ(precalcMuls[f][d], (f * d) >> 8);
  EXPECT_EQ(MulLerp(10, 200, 128), 10 + 95);
  EXPECT_EQ(MulLerp(200, 10, 128), 200 - 95);
  struct Row {
    float v;
    int want;
  };
  for (const Row& r : {Row{2.9f, 2}, Row{-2.9f, -2}, Row{NAN, 0}, Row{INFINITY, 1 << 30},
                       Row{-INFINITY, -(1 << 30)}, Row{3e9f, 1 << 30}})
    EXPECT_EQ(FrameCoordinate(r.v), r.want) << r.v;
}

TEST(FrameMapping, ResizeOfOnePixelSides) {
  // A single pixel or a single row has no neighbour to blend with: it repeats.
  const unsigned char one[4] = {9, 8, 7, 6};
  std::vector<unsigned char> out(5 * 3 * 4);
  ResizeFrame(one, 1, 1, out.data(), 5, 3);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], one[i % 4]);
}

}  // namespace
