// Vertical smoothing through a height raster: flat stays flat, only selected
// faces move, uncovered cells pull down, the border form leaves the interior,
// and the two cone filters.
#include "modelling/raster/heights.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/raster/depth.h"

namespace heights_test {

// A side x side grid over [0, side] in x and z at heights h(x, z).
void BumpyGrid(Obj& o, int side, float (*h)(float, float)) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t);
  for (CVector& v : p) v.y = h(v.x, v.z);
  Build(o, p, t);
}

float Flat(float, float) { return 2.5f; }
float Bumps(float x, float z) { return sinf(x * 1.3f) * cosf(z * 0.7f); }

typedef void (*Smoothing)(CObject3D*, float);

TEST(HeightSmoothing, FlatGridStaysFlat) {
  for (const Smoothing smooth : {SmoothVertical, MergeBordersFromObject})
    for (const float sign : {0.0f, 1.0f, -1.0f}) {
      Obj o;
      BumpyGrid(o, 12, Flat);
      smooth(&o, sign);
      for (int j = 0; j < o.nVertices; ++j) {
        EXPECT_EQ(o.Vertices[j].Stok.y, 2.5f) << j;
        EXPECT_EQ(o.Vertices[j].tag, 1);
      }
      EXPECT_EQ(o.Modified, 1);
    }
}

TEST(HeightSmoothing, OneSelectedFaceMovesOnlyItsVertices) {
  for (const Smoothing smooth : {SmoothVertical, MergeBordersFromObject}) {
    Obj o, before;
    BumpyGrid(o, 10, Bumps);
    BumpyGrid(before, 10, Bumps);
    CFace& f = o.Faces[47];
    f.tag2 = 1;
    smooth(&o, 0.0f);
    int moved = 0;
    for (int j = 0; j < o.nVertices; ++j) {
      const bool corner = j == f.v0 || j == f.v1 || j == f.v2;
      EXPECT_EQ(o.Vertices[j].tag, corner ? 1 : 0) << j;
      EXPECT_EQ(o.Vertices[j].Stok.x, before.Vertices[j].Stok.x);
      EXPECT_EQ(o.Vertices[j].Stok.z, before.Vertices[j].Stok.z);
      if (!corner) {
        EXPECT_EQ(o.Vertices[j].Stok.y, before.Vertices[j].Stok.y) << j;
      }
      moved += o.Vertices[j].Stok.y != before.Vertices[j].Stok.y ? 1 : 0;
    }
    EXPECT_GT(moved, 0);
  }
}

TEST(SmoothVertical, UncoveredCellsPullNearbyVerticesDown) {
  // A flat triangle over half of the square at y = 0; a small one at y = 1 in
  // the far corner gives the lowest height, which the uncovered cells hold.
  std::vector<CVector> p = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 1, 10}, {9.9f, 1, 10}, {10, 1, 9.9f}};
  Obj o;
  Build(o, p, {{0, 2, 1}, {3, 4, 5}});
  SmoothVertical(&o, 0.0f);
  EXPECT_EQ(o.Vertices[0].Stok.y, 0.0f);  // wholly covered around it
  EXPECT_GT(o.Vertices[1].Stok.y, 0.05f);
  EXPECT_GT(o.Vertices[2].Stok.y, 0.05f);
  EXPECT_LE(o.Vertices[1].Stok.y, 1.0f);
}

TEST(SmoothVertical, BlendsEachVertexTowardsTheFilteredRasterAtItsCell) {
  Obj o, before;
  BumpyGrid(o, 9, Bumps);
  BumpyGrid(before, 9, Bumps);
  SmoothVertical(&o, 0.0f);
  // The raster rebuilt by the same rules: 9 wide in x and z, lowest point max.y.
  float lo = 1e9f, hi = -1e9f;
  for (int j = 0; j < before.nVertices; ++j) {
    lo = fminf(lo, before.Vertices[j].Stok.y);
    hi = fmaxf(hi, before.Vertices[j].Stok.y);
  }
  std::vector<float> raster(256 * 256, hi);
  auto cell = [](const CVector& v) {
    return CVector{v.x * 255.0f * (1.0f / 9.0f), v.z * 255.0f * (1.0f / 9.0f), v.y};
  };
  for (int i = 0; i < before.nFaces; ++i) {
    const CFace& f = before.Faces[i];
    TriZ(cell(before.Vertices[f.v0].Stok), cell(before.Vertices[f.v1].Stok), cell(before.Vertices[f.v2].Stok),
         raster.data(), 256, 0, 0.0f);
  }
  for (int j = 0; j < before.nVertices; ++j) {
    const CVector& v = before.Vertices[j].Stok;
    const int col = (int)(v.x * 255.0f / 9.0f), row = (int)(v.z * 255.0f / 9.0f);
    const float F = moyennefloatclip(raster.data(), col, row, 16, 16, 256, 256);
    EXPECT_FLOAT_EQ(o.Vertices[j].Stok.y, (2.0f * F + v.y) * 0.33333334f) << j;
  }
  EXPECT_LT(lo, hi);
}

TEST(MergeBordersFromObject, VerticesFarFromTheEdgesStayPut) {
  // A 20-step grid: x = 1 maps to cell 25 and x = 19 to 485, inside [24, 487].
  Obj o, before;
  BumpyGrid(o, 20, Bumps);
  BumpyGrid(before, 20, Bumps);
  MergeBordersFromObject(&o, 0.0f);
  int edge = 0, edgeMoved = 0;
  for (int j = 0; j < o.nVertices; ++j) {
    const CVector& a = before.Vertices[j].Stok;
    const bool onEdge = a.x == 0 || a.z == 0 || a.x == 20 || a.z == 20;
    if (!onEdge) {
      EXPECT_EQ(o.Vertices[j].Stok.y, a.y) << j;
    } else {
      ++edge;
      edgeMoved += o.Vertices[j].Stok.y != a.y ? 1 : 0;
    }
  }
  EXPECT_EQ(edge, 80);
  EXPECT_GT(edgeMoved, 60);
}

TEST(HeightSmoothing, WorkingSetWithoutExtentStaysInsideTheRaster) {
  // A wall across x (no extent in x), a degenerate face, NaN heights.
  std::vector<CVector> p = {{3, 0, 0}, {3, 1, 0}, {3, 0, 4}, {3, 2, 4}};
  for (const Smoothing smooth : {SmoothVertical, MergeBordersFromObject}) {
    Obj o;
    Build(o, p, {{0, 2, 1}, {1, 2, 3}});
    smooth(&o, 1.0f);
    for (int j = 0; j < o.nVertices; ++j) {
      EXPECT_TRUE(isfinite(o.Vertices[j].Stok.y));
      EXPECT_EQ(o.Vertices[j].Stok.x, 3.0f);
    }
    Obj point;
    Build(point, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}});
    smooth(&point, 0.0f);
    EXPECT_EQ(point.Vertices[0].Stok.y, 1.0f);
    Obj nan;
    Build(nan, {{0, NAN, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
    smooth(&nan, 0.0f);
    EXPECT_EQ(nan.Vertices[1].Stok.x, 1.0f);
    smooth(nullptr, 0.0f);
    Obj bad;
    Build(bad, p, {{0, 2, 1}});
    bad.Faces[0].v2 = 9;
    smooth(&bad, 0.0f);
    EXPECT_EQ(bad.Vertices[1].Stok.y, 1.0f);
  }
}

// A w x h grid of zeros with one value at (x, y).
std::vector<float> Spike(int w, int h, int x, int y, float v) {
  std::vector<float> g((size_t)w * h, 0.0f);
  g[(size_t)y * w + x] = v;
  return g;
}

TEST(ConeFilters, WindowCornersWeighNothingAndEdgesDo) {
  typedef float (*Filter)(float*, int, int, int, int, int, int);
  for (const Filter filter : {moyennefloatclip, moyennefloat}) {
    std::vector<float> corner = Spike(64, 64, 46, 46, 100.0f), side = Spike(64, 64, 46, 30, 100.0f);
    EXPECT_NEAR(filter(corner.data(), 30, 30, 16, 16, 64, 64), 0.0f, 1e-4f);
    EXPECT_GT(filter(side.data(), 30, 30, 16, 16, 64, 64), 0.01f);
    std::vector<float> beyond = Spike(64, 64, 47, 30, 100.0f);
    EXPECT_EQ(filter(beyond.data(), 30, 30, 16, 16, 64, 64), 0.0f);
  }
  // A constant grid gives the constant.
  std::vector<float> c(40 * 30, 3.0f);
  EXPECT_FLOAT_EQ(moyennefloatclip(c.data(), 0, 0, 16, 16, 40, 30), 3.0f);
  EXPECT_FLOAT_EQ(moyennefloat(c.data(), 39, 29, 24, 24, 40, 30), 3.0f);
}

TEST(ConeFilters, ClipSkipsOutsideCellsAndTheOtherWraps) {
  std::vector<float> g = Spike(32, 32, 31, 0, 100.0f);
  EXPECT_EQ(moyennefloatclip(g.data(), 0, 0, 4, 4, 32, 32), 0.0f);
  EXPECT_GT(moyennefloat(g.data(), 0, 0, 4, 4, 32, 32), 0.0f);
  // The same spike seen from a mirrored place gives the same mean.
  std::vector<float> h = Spike(32, 32, 1, 0, 100.0f);
  EXPECT_FLOAT_EQ(moyennefloat(g.data(), 0, 0, 4, 4, 32, 32), moyennefloat(h.data(), 0, 0, 4, 4, 32, 32));
}

TEST(ConeFilters, RadiiBelowOneUseTheCellAndBadArgumentsGiveZero) {
  std::vector<float> g(16 * 16);
  for (int i = 0; i < 16 * 16; ++i) g[i] = (float)i;
  for (const int r : {0, -3}) {
    EXPECT_EQ(moyennefloatclip(g.data(), 5, 7, r, r, 16, 16), g[7 * 16 + 5]);
    EXPECT_EQ(moyennefloat(g.data(), 5, 7, r, r, 16, 16), g[7 * 16 + 5]);
  }
  // Radius 0 across one axis: a mean along the row only.
  const float row = moyennefloatclip(g.data(), 5, 7, 2, 0, 16, 16);
  EXPECT_GT(row, g[7 * 16 + 3]);
  EXPECT_LT(row, g[7 * 16 + 7]);
  EXPECT_EQ(moyennefloatclip(nullptr, 0, 0, 2, 2, 16, 16), 0.0f);
  EXPECT_EQ(moyennefloatclip(g.data(), 16, 0, 2, 2, 16, 16), 0.0f);
  EXPECT_EQ(moyennefloat(g.data(), 0, -1, 2, 2, 16, 16), 0.0f);
  EXPECT_EQ(moyennefloat(g.data(), 0, 0, 2, 2, 0, 16), 0.0f);
  // Radii past the grid stay inside it.
  EXPECT_TRUE(isfinite(moyennefloat(g.data(), 3, 3, 1000, 70000, 16, 16)));
  EXPECT_TRUE(isfinite(moyennefloatclip(g.data(), 3, 3, 2147483647, 2147483647, 16, 16)));
}

}  // namespace heights_test
