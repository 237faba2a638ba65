// Texture islands: rasterised rows, far and non-finite mappings, the block
// grid, side and corner contacts, the largest island count, the cut with its
// wrapping neighbours, the pastes, and the components against scipy's
// labelling and the literal block mesh.
#include "modelling/atlas/islands.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/vector.h"
#include "image/imagedata.h"
#include "islands_literal.h"

namespace islands_test {

// A zeroed mask installed as the shared one for the test's life.
struct IsMask {
  std::vector<unsigned char> bytes;
  IsMask(int w, int h) : bytes((size_t)w * h, 0) {
    SepMask = bytes.data();
    SepMaskW = w;
    SepMaskH = h;
  }
  ~IsMask() {
    SepMask = nullptr;
    SepMaskW = SepMaskH = 0;
  }
  unsigned char at(int x, int y) const { return bytes[(size_t)y * SepMaskW + x]; }
  void set(int x, int y) { bytes[(size_t)y * SepMaskW + x] = 255; }
  // Each row as a string of '#' (covered) and '.'.
  std::vector<std::string> rows() const {
    std::vector<std::string> r;
    for (int y = 0; y < SepMaskH; ++y) {
      std::string s;
      for (int x = 0; x < SepMaskW; ++x) s += at(x, y) ? '#' : '.';
      r.push_back(s);
    }
    return r;
  }
};

CVector2 IsUV(float u, float v) {
  CVector2 p;
  p.Init(u, v);
  return p;
}

struct IsTriCase {
  const char* name;
  float a[2], b[2], c[2];
  std::vector<std::string> rows;
};

TEST(Islands, TriangleRowsEndBeforeTheRightmostSample) {
  const float nan = NAN;
  const IsTriCase cases[] = {
      {"corner triangle: rows 3 and 4 reached by one x each",
       {0, 0},
       {0.5f, 0},
       {0, 0.5f},
       {"####....", "##......", "#.......", "........", "........", "........", "........", "........"}},
      {"three corners on one row",
       {0.1f, 0.3f},
       {0.5f, 0.3f},
       {0.3f, 0.3f},
       {"........", "........", "####....", "........", "........", "........", "........", "........"}},
      // The edges to v = 1e9 are walked over the mask's eight rows only; the
      // slanted one stays just left of column 4 below row 0.
      {"corner far below the texture",
       {0, 0},
       {0.5f, 0},
       {0, 1e9f},
       {"####....", "###.....", "###.....", "###.....", "###.....", "###.....", "###.....", "###....."}},
      {"NaN corner: its two edges skipped, the third a single x a row",
       {0, 0},
       {0.5f, 0.5f},
       {nan, 0.25f},
       {"........", "........", "........", "........", "........", "........", "........", "........"}},
      {"wholly outside", {1.5f, -2}, {3, -1}, {2, -3}, std::vector<std::string>(8, "........")},
  };
  for (const IsTriCase& c : cases) {
    IsMask m(8, 8);
    CVector2 a = IsUV(c.a[0], c.a[1]), b = IsUV(c.b[0], c.b[1]), d = IsUV(c.c[0], c.c[1]);
    SepTri(a, b, d);
    EXPECT_EQ(m.rows(), c.rows) << c.name;
  }
}

// Every sample of every edge, as the rasteriser's steps say, then the fill.
void IsLiteralTri(std::vector<unsigned char>& mask, int W, int H, const CVector2 (&p)[3]) {
  std::vector<int> inf(H, W), sup(H, 0);
  for (int e = 0; e < 3; ++e) {
    const CVector2 a = p[e], b = p[(e + 1) % 3];
    const double du = (double)b.u - a.u, dv = (double)b.v - a.v;
    const long long n = (long long)fabs(dv * H);
    for (long long i = 0; i <= n; ++i) {
      const double t = (double)i / (double)(n + 1);
      const int x = (int)(((double)a.u + t * du) * W), y = (int)(((double)a.v + t * dv) * H);
      if (x < 0 || y < 0 || x > W || y >= H) continue;
      inf[y] = std::min(inf[y], x);
      sup[y] = std::max(sup[y], x);
    }
  }
  for (int y = 0; y < H; ++y)
    for (int x = inf[y]; x < sup[y]; ++x) mask[(size_t)y * W + x] = 255;
}

TEST(Islands, LongEdgesSampledOnlyOverTheRowsGiveTheSameRuns) {
  unsigned state = 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (float)((state >> 8) & 0xFFFF) / 65535.0f;
  };
  int covered = 0;
  for (int k = 0; k < 300; ++k) {
    const int W = 5 + k % 23, H = 3 + k % 17;
    const float reach = k < 100 ? 2.0f : 60.0f;  // the far ones take the sampling window
    CVector2 p[3];
    for (CVector2& c : p) c.Init(next() * 2 * reach - reach + 0.5f, next() * 2 * reach - reach + 0.5f);
    if (k >= 100) p[k % 3].Init(next(), next());  // one corner on the texture
    std::vector<unsigned char> want((size_t)W * H, 0);
    IsLiteralTri(want, W, H, p);
    IsMask m(W, H);
    SepTri(p[0], p[1], p[2]);
    ASSERT_EQ(m.bytes, want) << "triangle " << k;
    covered += std::count(want.begin(), want.end(), 255) > 0;
  }
  EXPECT_GT(covered, 120);
}

TEST(Islands, GatheredEdgesFillEachRowOnceAndSkipNonFiniteEdges) {
  IsMask m(8, 8);
  CVector2 a = IsUV(0, 0), b = IsUV(0.5f, 0), c = IsUV(0, 0.5f);
  // Only its edge from (0.9, 0.1) to (0.9, 0.9) is finite: column 7 of rows 0 to 6.
  CVector2 p = IsUV(NAN, 0.1f), q = IsUV(0.9f, 0.1f), r = IsUV(0.9f, 0.9f);
  CVector2 inf = IsUV(INFINITY, 0);
  SepTriInit();
  SepTriDo(a, b, c);
  SepTriDo(p, q, r);
  SepEdge(inf, a);
  SepTriEnd();
  // Rows 5 and 6 meet column 7 alone.
  const std::vector<std::string> want = {"#######.", "#######.", "#######.", "#######.",
                                         "#######.", "........", "........", "........"};
  EXPECT_EQ(m.rows(), want);
}

TEST(Islands, BlockGridAndContacts) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<std::pair<int, int>> texels;
    std::vector<SepQuads> want;
  };
  const Case cases[] = {
      {"512 x 256: blocks of 16 x 8", 512, 256, {{16, 8}, {511, 255}}, {{16, 8, 32, 16}, {496, 248, 512, 256}}},
      {"blocks touching at a corner", 64, 64, {{7, 7}, {8, 8}}, {{0, 0, 8, 8}, {8, 8, 16, 16}}},
      {"blocks sharing a side", 64, 64, {{7, 7}, {8, 7}}, {{0, 0, 16, 8}}},
      {"numbered from the first block in row order",
       64,
       64,
       {{40, 0}, {0, 16}, {8, 16}, {16, 16}, {16, 8}, {16, 0}},
       {{0, 0, 24, 24}, {40, 0, 48, 8}}},
      {"texels right of n bw and below n bh not looked at", 70, 67, {{69, 3}, {2, 66}}, {}},
      {"empty mask", 64, 64, {}, {}},
  };
  for (const Case& c : cases) {
    IsMask m(c.w, c.h);
    for (auto t : c.texels) m.set(t.first, t.second);
    Calc(std::min(std::min(c.w, c.h) / 8, 256));
    ASSERT_EQ(nSeps, (int)c.want.size()) << c.name;
    for (int k = 0; k < nSeps; ++k) {
      EXPECT_EQ(Seps[k].left, c.want[k].left) << c.name << " island " << k;
      EXPECT_EQ(Seps[k].top, c.want[k].top) << c.name << " island " << k;
      EXPECT_EQ(Seps[k].right, c.want[k].right) << c.name << " island " << k;
      EXPECT_EQ(Seps[k].bottom, c.want[k].bottom) << c.name << " island " << k;
    }
  }
  IsMask m(64, 64);
  m.set(0, 0);
  for (int n : {0, -3, 65}) {
    Calc(n);
    EXPECT_EQ(nSeps, 0) << "grid " << n;
  }
}

TEST(Islands, CheckerboardOfTheLargestGridFillsTheTable) {
  IsMask m(2048, 2048);
  for (int i = 0; i < 256; ++i)
    for (int j = (i & 1); j < 256; j += 2) m.set(8 * j + 3, 8 * i + 5);
  Calc(256);
  ASSERT_EQ(nSeps, 32768);
  EXPECT_EQ(Seps[0].left, 0);
  EXPECT_EQ(Seps[1].left, 16);
  EXPECT_EQ(Seps[32767].left, 2040);
  EXPECT_EQ(Seps[32767].top, 2040);
  // A larger grid is held to 256 a side.
  Calc(512);
  EXPECT_EQ(nSeps, 32768);
}

TEST(Islands, CutCopiesCoverageAndItsWrappingNeighbours) {
  const int W = 16, H = 8;
  std::vector<unsigned char> tex((size_t)W * H * 4);
  for (size_t k = 0; k < tex.size(); ++k) tex[k] = (unsigned char)(k * 7 + 1);
  IsMask m(W, H);
  m.set(15, 3);
  m.set(0, 5);
  m.set(4, 0);
  Calc(1);
  ASSERT_EQ(nSeps, 1);
  const std::set<std::pair<int, int>> kept = {{15, 3}, {14, 3}, {0, 3}, {15, 2}, {15, 4}, {0, 5}, {15, 5}, {1, 5},
                                              {0, 4},  {0, 6},  {4, 0}, {3, 0},  {5, 0},  {4, 7}, {4, 1}};
  IMAGE_DATAS im{};
  ASSERT_TRUE(SepCalcTexturesOnlyMask((char*)tex.data(), W, 0, 0, &im));
  ASSERT_EQ(im.width, W);
  ASSERT_EQ(im.height, H);
  EXPECT_TRUE(im.alpha);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const unsigned char* got = im.data + 4 * (y * W + x);
      const unsigned char* src = tex.data() + 4 * (y * W + x);
      const unsigned char black[4] = {0, 0, 0, 255};
      const unsigned char* want = kept.count({x, y}) ? src : black;
      for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(got[ch], want[ch]) << x << "," << y << " channel " << ch;
    }
  ImageFree(&im);

  // Refusals leave the image as it was.
  IMAGE_DATAS untouched{};
  EXPECT_FALSE(SepCalcTexturesOnlyMask((char*)tex.data(), W, 0, 1, &untouched));
  EXPECT_FALSE(SepCalcTexturesOnlyMask((char*)tex.data(), W, 0, -1, &untouched));
  EXPECT_FALSE(SepCalcTexturesOnlyMask((char*)tex.data(), W + 1, 0, 0, &untouched));
  EXPECT_EQ(untouched.data, nullptr);
}

TEST(Islands, PastesUprightAndTurned) {
  // A 3 x 2 image of texel values 10 row + column (each byte of a texel alike).
  std::vector<unsigned char> px4(3 * 2 * 4), px1(3 * 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      px1[r * 3 + c] = (unsigned char)(10 * r + c);
      for (int b = 0; b < 4; ++b) px4[(r * 3 + c) * 4 + b] = (unsigned char)(10 * r + c);
    }
  IMAGE_DATAS im4{px4.data(), 3, 2, 0, 1, 0}, im1{px1.data(), 3, 2, 0, 0, 1};
  struct Case {
    const char* name;
    bool turned, bump;
    int x, y, w, h;
  };
  const Case cases[] = {{"texture upright", false, false, 1, 2, 3, 2},
                        {"texture turned", true, false, 4, 0, 2, 3},
                        {"bump upright", false, true, 0, 0, 3, 2},
                        {"bump turned", true, true, 3, 1, 2, 3}};
  for (const Case& c : cases) {
    const int W = 6, H = 5, bytes = c.bump ? 1 : 4;
    std::vector<unsigned char> atlas((size_t)W * H * bytes, 99);
    const IMAGE_DATAS* im = c.bump ? &im1 : &im4;
    bool (*paste)(int, char*, int, int, int, int, int, int, const IMAGE_DATAS*) =
        c.bump ? (c.turned ? PTTS_PasteBump90im : PTTS_PasteBumpim)
               : (c.turned ? PTTS_PasteTexture90im : PTTS_PasteTextureim);
    ASSERT_TRUE(paste(0, (char*)atlas.data(), c.x, c.y, c.w, c.h, W, H, im)) << c.name;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int i = x - c.x, j = y - c.y;
        const bool in = i >= 0 && i < c.w && j >= 0 && j < c.h;
        // Upright: column i, row j; turned: row i, column j.
        const int want = !in ? 99 : c.turned ? 10 * i + j : 10 * j + i;
        for (int b = 0; b < bytes; ++b)
          ASSERT_EQ(atlas[((size_t)y * W + x) * bytes + b], want) << c.name << " at " << x << ", " << y;
      }
    // Past the atlas's edge, or larger than the image: nothing written.
    std::vector<unsigned char> copy = atlas;
    EXPECT_FALSE(paste(0, (char*)atlas.data(), W - 1, 0, c.w, c.h, W, H, im)) << c.name;
    EXPECT_FALSE(paste(0, (char*)atlas.data(), 0, 0, c.w + 1, c.h, W, H, im)) << c.name;
    EXPECT_TRUE(paste(0, (char*)atlas.data(), 0, 0, 0, c.h, W, H, im)) << c.name;
    EXPECT_EQ(atlas, copy) << c.name;
  }
}

TEST(Islands, RectanglesEqualScipyLabelsOfTheBlockGrid) {
  FILE* f = fopen(VELMORA_FIXTURES "/islands/islands.txt", "r");
  ASSERT_NE(f, nullptr);
  int w, h, n, count, cases = 0;
  while (fscanf(f, " mask %d %d %d %d", &w, &h, &n, &count) == 4) {
    IsMask m(w, h);
    for (int k = 0; k < count; ++k) {
      int x, y, rw, rh;
      ASSERT_EQ(fscanf(f, "%d %d %d %d", &x, &y, &rw, &rh), 4);
      for (int yy = y; yy < y + rh; ++yy)
        for (int xx = x; xx < x + rw; ++xx) m.set(xx, yy);
    }
    int islands;
    ASSERT_EQ(fscanf(f, " islands %d", &islands), 1);
    ASSERT_EQ(n, std::min(std::min(w, h) / 8, 256));
    Calc(n);
    ASSERT_EQ(nSeps, islands) << "mask " << cases;
    for (int k = 0; k < islands; ++k) {
      SepQuads q;
      ASSERT_EQ(fscanf(f, "%d %d %d %d", &q.left, &q.top, &q.right, &q.bottom), 4);
      EXPECT_TRUE(Seps[k].left == q.left && Seps[k].top == q.top && Seps[k].right == q.right &&
                  Seps[k].bottom == q.bottom)
          << "mask " << cases << " island " << k;
    }
    ++cases;
  }
  fclose(f);
  EXPECT_EQ(cases, 50);
}

}  // namespace islands_test

namespace islands_test {

TEST(Islands, FloodEqualsTheLiteralBlockMesh) {
  unsigned state = 777;
  auto next = [&state](int m) {
    state = state * 1664525u + 1013904223u;
    return (int)((state >> 8) % (unsigned)m);
  };
  int differ = 0;
  for (int k = 0; k < 200; ++k) {
    const int W = 64 + next(200), H = 64 + next(200);
    IsMask m(W, H);
    const int dots = 1 + next(k % 2 ? 400 : 40);
    for (int d = 0; d < dots; ++d) m.set(next(W), next(H));
    const int n = std::min(std::min(W, H) / 8, 256);
    Calc(n);
    const std::vector<literal::IslandRect> want = literal::IslandsLiteral(m.bytes.data(), W, H, n, true);
    std::vector<literal::IslandRect> got;
    for (int i = 0; i < nSeps; ++i) got.push_back({Seps[i].left, Seps[i].top, Seps[i].right, Seps[i].bottom});
    differ += got != want;
  }
  EXPECT_EQ(differ, 0);

  // Blocks 5 to 9 of row 0 over blocks 0 to 5 of row 1: one island. The weld
  // window of the literal steps misses the corners above block (1, 5) and
  // splits it in two; the flood joins every shared side.
  IsMask m(128, 128);
  for (int j = 5; j <= 9; ++j) m.set(8 * j, 0);
  for (int j = 0; j <= 5; ++j) m.set(8 * j, 8);
  Calc(16);
  ASSERT_EQ(nSeps, 1);
  EXPECT_TRUE(Seps[0].left == 0 && Seps[0].top == 0 && Seps[0].right == 80 && Seps[0].bottom == 16);
  EXPECT_EQ(literal::IslandsLiteral(m.bytes.data(), 128, 128, 16, false).size(), 2u);
}

}  // namespace islands_test
