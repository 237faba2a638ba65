// The scene load, save and new-scene dialogs, and the blur of the scene
// thumbnail that the load window shows.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "dialogs_fixture.h"
#include "editor/dialogs/preview.h"

namespace {

std::vector<unsigned char> Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  std::vector<unsigned char> p((size_t)w * (size_t)h * 4);
  for (size_t i = 0; i < p.size(); i += 4) p[i] = r, p[i + 1] = g, p[i + 2] = b, p[i + 3] = 255;
  return p;
}

}  // namespace

// A uniform thumbnail blurs to a uniform picture of its colour, whatever the
// sizes (the 121 weights sum to one, less a truncation), down to 1-pixel and
// 2-pixel sources whose samples all lie at the edges.
TEST(CalcFlou, UniformSourceGivesItsColour) {
  struct Case {
    int sw, sh, W, H;
  } cases[] = {{350, 196, 512, 512}, {256, 256, 512, 512}, {1, 1, 512, 512}, {2, 1, 64, 64},
               {1, 2, 64, 64},       {2, 2, 7, 3},         {16, 16, 1, 1},    {3000, 2, 40, 40}};
  for (const Case& c : cases) {
    const std::vector<unsigned char> src = Solid(c.sw, c.sh, 200, 40, 40);
    std::vector<unsigned char> out((size_t)c.W * (size_t)c.H * 4, 7);
    CalcFlou(src.data(), c.sw, c.sh, out.data(), c.W, c.H);
    for (size_t i = 0; i < out.size(); i += 4) {
      SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.W << "x" << c.H << " at " << i / 4);
      ASSERT_NEAR(out[i], 200, 1);
      ASSERT_NEAR(out[i + 1], 40, 1);
      ASSERT_NEAR(out[i + 2], 40, 1);
      ASSERT_EQ(out[i + 3], 255);
      ASSERT_EQ(out[i], out[0]);
    }
  }
}

// The last target rows sample rows past the source's bottom: those take the
// last row. With only the last row of a 256-row source lit, the bottom target
// row gets, per column, 126 and 253 (the blends of rows 254 and 255) and twice
// 255 (past the edge): 889 over 11 columns, 80. In the last column the two
// columns past the right edge take the ends of row 254 (black) instead: 74.
// Rows far above stay black.
TEST(CalcFlou, RowsPastTheBottomTakeTheLastRow) {
  std::vector<unsigned char> src = Solid(256, 256, 0, 0, 0);
  for (int x = 0; x < 256; x++) src[((size_t)255 * 256 + (size_t)x) * 4] = 255;
  std::vector<unsigned char> out(512 * 512 * 4);
  CalcFlou(src.data(), 256, 256, out.data(), 512, 512);
  for (int x = 5; x < 510; x++) EXPECT_EQ(out[((size_t)511 * 512 + (size_t)x) * 4], 80) << x;
  EXPECT_EQ(out[((size_t)511 * 512 + 511) * 4], 74);
  for (int x = 0; x < 512; x++) EXPECT_EQ(out[((size_t)400 * 512 + (size_t)x) * 4], 0) << x;
}

// Rows just above the top blend the first two rows outward (the row is cut
// toward zero), so with row 0 black and the rest red, the top target row's
// samples run 0 (three rows), -253.0, -126.5, 0, 126.5, 253.0, then 255 (three
// rows); the running sum, cut after each addition, ends at 8436: 69.
TEST(CalcFlou, TopRowsBlendTheFirstTwoOutward) {
  std::vector<unsigned char> src = Solid(64, 256, 255, 0, 0);
  for (int x = 0; x < 64; x++) src[(size_t)x * 4] = 0;
  std::vector<unsigned char> out(512 * 512 * 4);
  CalcFlou(src.data(), 64, 256, out.data(), 512, 512);
  for (int x = 0; x < 512; x++) EXPECT_EQ(out[(size_t)x * 4], 69) << x;
}

// Sizes outside 1..2048 and missing buffers leave the target as it was.
TEST(CalcFlou, RefusedSizesLeaveTheTarget) {
  const std::vector<unsigned char> src = Solid(4, 4, 9, 9, 9);
  struct Case {
    const char* name;
    int sw, sh, W, H;
    bool source;
  } cases[] = {{"target width 0", 4, 4, 0, 4, true},   {"target height 2049", 4, 4, 4, 2049, true},
               {"negative width", 4, 4, -3, 4, true},  {"source width 0", 0, 4, 4, 4, true},
               {"source height -1", 4, -1, 4, 4, true}, {"no source", 4, 4, 4, 4, false}};
  for (const Case& c : cases) {
    std::vector<unsigned char> out(64 * 4, 7);
    CalcFlou(c.source ? src.data() : nullptr, c.sw, c.sh, out.data(), c.W, c.H);
    for (unsigned char v : out) ASSERT_EQ(v, 7) << c.name;
  }
}
