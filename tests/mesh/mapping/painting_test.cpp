// Tests of the painting layouts: the grid search and marking, the cells that groups
// of each size class get, margins, and the layout picture.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "mesh/mapping/mapping.h"
#include "mesh_helpers.h"

namespace {

constexpr float kTol = 1e-5f;
constexpr int kPic = 2048;

// Separate flat squares on the floor, one per side length, spaced apart along x;
// every square is one group, numbered in this order.
void Squares(CObject3D& o, const std::vector<float>& sides) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  float x = 0;
  for (float s : sides) {
    const int b = (int)p.size();
    p.push_back({x, 0, 0});
    p.push_back({x + s, 0, 0});
    p.push_back({x + s, 0, s});
    p.push_back({x, 0, s});
    t.push_back({b, b + 2, b + 1});
    t.push_back({b, b + 3, b + 2});
    x += s + 1;
  }
  Build(o, p, t);
}

struct Cell {
  float u0, v0, size;
};

// The Map of square g's four vertices spans its cell, inset by the margins.
void ExpectCell(const CObject3D& o, int g, Cell c, float inset, const char* what) {
  float umin = 1e9f, umax = -1e9f, vmin = 1e9f, vmax = -1e9f;
  for (int i = 4 * g; i < 4 * g + 4; ++i) {
    const CVector2 m = o.Vertices[i].Map;
    umin = fminf(umin, m.u), umax = fmaxf(umax, m.u);
    vmin = fminf(vmin, m.v), vmax = fmaxf(vmax, m.v);
  }
  EXPECT_NEAR(umin, c.u0 + inset, kTol) << what << ", group " << g + 1;
  EXPECT_NEAR(umax, c.u0 + c.size - inset, kTol) << what << ", group " << g + 1;
  EXPECT_NEAR(vmin, c.v0 + inset, kTol) << what << ", group " << g + 1;
  EXPECT_NEAR(vmax, c.v0 + c.size - inset, kTol) << what << ", group " << g + 1;
}

void ExpectCleared(const CObject3D& o, const char* what) {
  EXPECT_EQ(o.Modified, 1) << what;
  EXPECT_EQ(o.PaintingLayout, 1) << what;
  for (int f = 0; f < o.nFaces; ++f) {
    EXPECT_EQ(o.Faces[f].tag2, 0) << what << ": selection dropped";
    EXPECT_EQ(o.Faces[f].tag, 0) << what;
  }
}

TEST(Painting, SeekAndSetOnTheGrid) {
  unsigned char g[36] = {};  // side 6
  EXPECT_EQ(seekTEX(g, 1, 1, 6), 0);
  EXPECT_EQ(seekTEX(g, 1, 1, 0), -1) << "no side";
  EXPECT_EQ(seekTEX(g, 0, 1, 6), -1) << "no step";
  setTEX(g, 0, 0, 2, 0, 6);
  EXPECT_EQ(seekTEX(g, 1, 1, 6), 2) << "first free after the 2 x 2 block";
  EXPECT_EQ(seekTEX(g, 1, 2, 6), 2);
  EXPECT_EQ(seekTEX(g, 2, 1, 6), 2);
  // Step 4 looks at (0,0), (4,0), (0,4), (4,4) only.
  setTEX(g, 4, 0, 1, 0, 6);
  setTEX(g, 0, 4, 1, 0, 6);
  EXPECT_EQ(seekTEX(g, 4, 4, 6), 4 + 4 * 65536);
  // A 4 x 4 block at (4,4) keeps to the grid: only its four inside cells are marked.
  setTEX(g, 4, 4, 4, 0, 6);
  int marked = 0;
  for (unsigned char c : g) marked += c;
  EXPECT_EQ(marked, 4 + 1 + 1 + 4);
  EXPECT_EQ(seekTEX(g, 4, 4, 6), -1) << "every step-4 candidate taken";
  setTEX(g, 2, 2, 3, 0, 6);
  EXPECT_EQ(g[2 * 6 + 2], 0) << "size 3 marks nothing";
  for (int i = 0; i < 36; ++i) setTEX(g, i % 6, i / 6, 1, 0, 6);
  EXPECT_EQ(seekTEX(g, 1, 1, 6), -1) << "full grid";
}

TEST(Painting, CellsBySizeClass) {
  struct Row {
    std::vector<float> sides;
    std::vector<Cell> cells;
    const char* name;
  } rows[] = {
      {{1}, {{0, 0, 0.5f}}, "one group: small, grid of side 2"},
      {{1, 2, 1}, {{0, 0, 0.25f}, {0.5f, 0, 0.5f}, {0.25f, 0, 0.25f}}, "medium group: 2 x 2 block on side 4"},
      // 19 cells give side 6, where no 4 x 4 block fits beside the small ones: the
      // grid grows to side 8.
      {{1, 1, 1, 10},
       {{0, 0, 0.125f}, {0.125f, 0, 0.125f}, {0.25f, 0, 0.125f}, {0.5f, 0, 0.5f}},
       "large group: grid enlarged until the block fits"},
  };
  for (const Row& r : rows) {
    Obj o;
    Squares(o, r.sides);
    o.Faces[0].tag2 = 1;
    o.PlanarMappingBoundPainting(-1, -1);
    for (size_t g = 0; g < r.cells.size(); ++g) ExpectCell(o, (int)g, r.cells[g], 0, r.name);
    ExpectCleared(o, r.name);
  }
}

TEST(Painting, MarginsKeepOneTexelOfBorder) {
  Obj o;
  Squares(o, {1});
  o.PlanarMappingBoundPainting(256, 256);
  ExpectCell(o, 0, {0, 0, 0.5f}, 1.0f / 256, "margins 256");
}

TEST(Painting, NoFacesStillClearsAndMarksModified) {
  Obj o;
  o.Init(3, 0);
  o.Vertices[0].Map.Init(0.3f, 0.4f);
  o.PlanarMappingBoundPainting(-1, -1);
  EXPECT_FLOAT_EQ(o.Vertices[0].Map.u, 0.3f);
  ExpectCleared(o, "no faces");
  unsigned char* pic = o.PlanarMappingBoundPaintingAvg(-1, -1);
  ASSERT_NE(pic, nullptr);
  bool white = true;
  for (size_t i = 0; i < (size_t)kPic * kPic * 4; i += 4099) white = white && pic[i] == 255;
  EXPECT_TRUE(white);
  free(pic);
}

// A pixel of group colour: each channel one of the eight levels, opaque.
bool Coloured(const unsigned char* px) {
  return px[0] % 32 == 0 && px[1] % 32 == 0 && px[2] % 32 == 0 && px[3] == 255;
}

const unsigned char* Pixel(const unsigned char* pic, int row, int col) { return pic + ((size_t)row * kPic + col) * 4; }

TEST(Painting, AverageLayoutTakesCellsInRasterOrder) {
  struct Row {
    int groups;
    std::vector<Cell> cells;
  } rows[] = {
      {2, {{0, 0, 0.5f}, {0.5f, 0, 0.5f}}},
      {5, {{0, 0, 1 / 3.f}, {1 / 3.f, 0, 1 / 3.f}, {2 / 3.f, 0, 1 / 3.f}, {0, 1 / 3.f, 1 / 3.f}, {1 / 3.f, 1 / 3.f, 1 / 3.f}}},
  };
  for (const Row& r : rows) {
    Obj o;
    Squares(o, std::vector<float>((size_t)r.groups, 1.0f));
    unsigned char* pic = o.PlanarMappingBoundPaintingAvg(-1, -1);
    ASSERT_NE(pic, nullptr);
    for (int g = 0; g < r.groups; ++g) {
      ExpectCell(o, g, r.cells[(size_t)g], 0, "average");
      const Cell& c = r.cells[(size_t)g];
      const int row = (int)((c.v0 + c.size * 0.5f) * kPic), col = (int)((c.u0 + c.size * 0.5f) * kPic);
      EXPECT_TRUE(Coloured(Pixel(pic, row, col))) << r.groups << " groups, group " << g + 1;
    }
    ExpectCleared(o, "average");
    if (r.groups == 2) {
      EXPECT_TRUE(Coloured(Pixel(pic, 1023, 2047)));
      EXPECT_EQ(Pixel(pic, 1024, 0)[0], 255) << "rows below the cells stay white";
      EXPECT_EQ(Pixel(pic, 2047, 2047)[1], 255);
    }
    free(pic);
  }
}

}  // namespace
