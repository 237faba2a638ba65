// The probe box, the tile cutters, the two cross layouts and the panorama of
// six tiles.
#include "modelling/generate/probes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace probes_cases {

// A w x h picture whose pixel (x, y) is (x, y, 7, 9).
std::vector<unsigned char> Picture(int w, int h) {
  std::vector<unsigned char> p((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* q = &p[((size_t)y * w + x) * 4];
      q[0] = (unsigned char)x, q[1] = (unsigned char)y, q[2] = 7, q[3] = 9;
    }
  return p;
}

// Pixel (x, y) of a block w pixels wide.
std::vector<int> At(const unsigned char* b, int w, int x, int y) {
  const unsigned char* q = b + ((size_t)y * w + x) * 4;
  return {q[0], q[1], q[2], q[3]};
}

TEST(ProbeCube2, SidesInTableOrderMappedInsetAndTurnedOver) {
  HeapObj box;
  DeleteObject(box.o);
  box.o = Cube2(2, 4, 6);
  ASSERT_EQ(box->nVertices, 24);
  ASSERT_EQ(box->nFaces, 12);
  EXPECT_STREQ(box->Name, "PROBE");
  // Each side's fixed axis and sign, and its first corner.
  const int axis[6] = {0, 2, 0, 2, 1, 1}, sign[6] = {-1, 1, 1, -1, 1, -1};
  const V3 first[6] = {{-1, -2, -3}, {-1, -2, 3}, {1, -2, 3}, {1, -2, -3}, {1, 2, -3}, {-1, -2, -3}};
  const float e = 0.001f;
  const float map[4][2] = {{e, e}, {1 - e, e}, {1 - e, 1 - e}, {e, 1 - e}};
  for (int q = 0; q < 6; ++q) {
    SCOPED_TRACE(q);
    ExpectEq(box->Vertices[4 * q].Stok, first[q], "first corner");
    const float half[3] = {1, 2, 3};
    for (int c = 0; c < 4; ++c) {
      const CVertex& v = box->Vertices[4 * q + c];
      const float p[3] = {v.Stok.x, v.Stok.y, v.Stok.z};
      EXPECT_EQ(p[axis[q]], sign[q] * half[axis[q]]);
      EXPECT_FLOAT_EQ(v.Map.u, map[c][0]);
      EXPECT_FLOAT_EQ(v.Map.v, map[c][1]);
    }
    for (int f = 2 * q; f < 2 * q + 2; ++f) {
      const CFace& t = box->Faces[f];
      for (int c : {t.v0, t.v1, t.v2}) EXPECT_EQ(c / 4, q);
      EXPECT_EQ(t.tag, 0);
      EXPECT_EQ(t.nT, 0);
      EXPECT_EQ(t.nL, 0);
      float out[3] = {0, 0, 0};
      out[axis[q]] = (float)sign[q];
      const CVector n = WindingNormal(*box.o, t);
      // Built wound towards the centre, then turned over with its normals.
      EXPECT_NEAR(n.dot(CVector{out[0], out[1], out[2]}), 1.0f, 1e-5f) << "face " << f;
      EXPECT_NEAR(t.Norm.dot(n), 1.0f, 1e-5f) << "face " << f;
    }
  }
}

TEST(ProbeCut, StraightUpsideDownAndTurnedTiles) {
  const int W = 12, H = 8;
  const std::vector<unsigned char> p = Picture(W, H);
  // The tile (1, 1) of 4 x 4: pixels x 4..7, y 4..7.
  unsigned char* a = CutXxX(p.data(), 1, 1, 4, 4, W, H);
  unsigned char* b = CutXxXi(p.data(), 1, 1, 4, 4, W, H);
  unsigned char* c = CutXxXf(p.data(), 1, 1, 4, 4, W, H);
  ASSERT_TRUE(a && b && c);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(x + 10 * y);
      EXPECT_EQ(At(a, 4, x, y), (std::vector<int>{4 + x, 4 + y, 7, 9}));
      EXPECT_EQ(At(b, 4, x, y), (std::vector<int>{4 + x, 7 - y, 7, 9}));
      EXPECT_EQ(At(c, 4, x, y), (std::vector<int>{7 - x, 7 - y, 7, 255}));
    }
  free(a);
  free(b);
  free(c);
  // Tiles that leave the picture, empty tiles, no pixels.
  struct Case {
    int tx, ty, w, h;
    const unsigned char* pixels;
  } refused[] = {{3, 0, 4, 4, p.data()}, {0, 2, 4, 4, p.data()}, {-1, 0, 4, 4, p.data()},
                 {0, 0, 0, 4, p.data()}, {0, 0, 13, 1, p.data()}, {0, 0, 4, 4, nullptr}};
  for (const Case& r : refused) {
    SCOPED_TRACE(r.tx + 10 * r.ty + 100 * r.w);
    EXPECT_EQ(CutXxX(r.pixels, r.tx, r.ty, r.w, r.h, W, H), nullptr);
    EXPECT_EQ(CutXxXi(r.pixels, r.tx, r.ty, r.w, r.h, W, H), nullptr);
    EXPECT_EQ(CutXxXf(r.pixels, r.tx, r.ty, r.w, r.h, W, H), nullptr);
  }
}

TEST(ProbeLayout, TileSizesOfTheTwoCrosses) {
  struct Case {
    int w, h, vertical, horizontal;
  } cases[] = {{768, 1024, 256, 0}, {1024, 768, 0, 256}, {1000, 1000, 0, 0}, {770, 1027, 256, 0},
               {2, 3, 0, 0},        {8, 8, 2, 2},        {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w * 10000 + c.h);
    EXPECT_EQ(ProbeTileSize(c.w, c.h, true), c.vertical);
    EXPECT_EQ(ProbeTileSize(c.w, c.h, false), c.horizontal);
  }
}

TEST(ProbeLayout, TilesThreeAndFourTurnInTheVerticalCrossOnlyFourInTheHorizontal) {
  const int T = 4;
  struct Case {
    bool vertical;
    int w, h;
    int cell[6][2];
    bool turned[6];
  } cases[] = {
      {true, 3 * T, 4 * T, {{0, 1}, {1, 1}, {2, 1}, {1, 3}, {1, 2}, {1, 0}}, {0, 0, 0, 1, 1, 0}},
      {false, 4 * T, 3 * T, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {1, 0}}, {0, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertical);
    const std::vector<unsigned char> p = Picture(c.w, c.h);
    unsigned char* tiles[PROBE_TILES];
    ASSERT_TRUE(CutProbeTiles(p.data(), c.w, c.h, c.vertical, tiles));
    for (int q = 0; q < 6; ++q) {
      SCOPED_TRACE(q);
      const int x0 = c.cell[q][0] * T, y0 = c.cell[q][1] * T;
      for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
          const std::vector<int> want =
              c.turned[q] ? std::vector<int>{x0 + T - 1 - x, y0 + T - 1 - y, 7, 255}
                          : std::vector<int>{x0 + x, y0 + y, 7, 9};
          EXPECT_EQ(At(tiles[q], T, x, y), want);
        }
      free(tiles[q]);
    }
    // The other layout does not match.
    EXPECT_FALSE(CutProbeTiles(p.data(), c.w, c.h, !c.vertical, tiles));
    for (unsigned char* t : tiles) EXPECT_EQ(t, nullptr);
  }
}

TEST(ProbePanorama, LongitudeAcrossLatitudeDownEachSideItsTile) {
  // Tile q's texel (x, y) is (10 q, x + 10 y, 0, 3).
  const int T = 5;
  std::vector<std::vector<unsigned char>> blocks(6);
  const unsigned char* tiles[PROBE_TILES];
  for (int q = 0; q < 6; ++q) {
    blocks[q].assign((size_t)T * T * 4, 0);
    for (int i = 0; i < T * T; ++i) {
      unsigned char* t = &blocks[q][4 * i];
      t[0] = (unsigned char)(10 * q), t[1] = (unsigned char)(i % T + 10 * (i / T)), t[3] = 3;
    }
    tiles[q] = blocks[q].data();
  }
  unsigned char* pano = ProbePanorama(tiles, T);
  ASSERT_TRUE(pano);
  const int W = PROBE_PANORAMA_WIDTH, H = PROBE_PANORAMA_HEIGHT;
  // Along +x, +z, -x, -z at the equator, then straight down and up; off the
  // centre of +x, u grows towards -z and v upwards.
  struct Case {
    int k, j, side, x, y;
  } cases[] = {{0, 768, 2, 2, 2}, {512, 768, 1, 2, 2}, {1024, 768, 0, 2, 2}, {1536, 768, 3, 2, 2},
               {0, 0, 5, 2, 2},   {0, 1535, 4, 2, 2},  {1920, 768, 2, 3, 2}, {0, 896, 2, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k * 10000 + c.j);
    EXPECT_EQ(At(pano, W, c.k, c.j), (std::vector<int>{10 * c.side, c.x + 10 * c.y, 0, 255}));
  }
  // Every pixel comes from some side and is opaque.
  int bad = 0;
  for (int i = 0; i < W * H; ++i)
    if (pano[4 * i] % 10 != 0 || pano[4 * i] > 50 || pano[4 * i + 3] != 255) ++bad;
  EXPECT_EQ(bad, 0);
  free(pano);

  tiles[3] = nullptr;
  EXPECT_EQ(ProbePanorama(tiles, T), nullptr);
  tiles[3] = blocks[3].data();
  EXPECT_EQ(ProbePanorama(tiles, 0), nullptr);
}

}  // namespace probes_cases
