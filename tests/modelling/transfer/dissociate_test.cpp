// Dissociated mappings: charts by normal agreement, the ray mapping from the
// reference grid, the per-chart normalisation and its collapse to the centre,
// the colour blocks of the atlas, and the refusals that leave the object whole.
#include "modelling/transfer/dissociate.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <set>
#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace dissociate_test {

// A flat square of side 2 in the x-z plane, facing +y, corner pairs as given.
void Square(CObject3D* o) {
  o->Init(4, 2);
  o->Vertices[0].Stok.Init(-1, 0, -1);
  o->Vertices[1].Stok.Init(1, 0, -1);
  o->Vertices[2].Stok.Init(1, 0, 1);
  o->Vertices[3].Stok.Init(-1, 0, 1);
  o->Faces[0].Init(0, 2, 1);
  o->Faces[1].Init(0, 3, 2);
  o->SetFaces();
  for (int i = 0; i < 4; ++i) o->Vertices[i].Norm.Init(0, 1, 0);
  for (int i = 0; i < 2; ++i) o->Faces[i].Norm.Init(0, 1, 0);
}

// n separate triangles, each facing its own way.
void Scattered(CObject3D* o, int n) {
  o->Init(3 * n, n);
  for (int i = 0; i < n; ++i) {
    const float x = 3.0f * (float)(i % 200), z = 3.0f * (float)(i / 200);
    o->Vertices[3 * i].Stok.Init(x, 0, z);
    o->Vertices[3 * i + 1].Stok.Init(x + 1, 0, z);
    o->Vertices[3 * i + 2].Stok.Init(x, 0, z + 1);
    o->Faces[i].Init(3 * i, 3 * i + 1, 3 * i + 2);
    for (int k = 0; k < 3; ++k) o->Vertices[3 * i + k].Norm.Init(0, 1, 0);
    o->Faces[i].Norm.Init(0, 1, 0);
  }
  o->SetFaces();
}

const CVector2& Pair(const DissociatedMapping& m, int face, int k) { return m.Pairs[3 * (size_t)face + k]; }

// Both references: the grid behind each chart and the open sphere turned at
// the origin; every pair ends within its chart's unit square.
TEST(Dissociate, CubeMakesSixCharts) {
  for (int mode : {1, 0}) {
    Obj cube, ref;
    cube.Cube(1, 1, 1);
    cube.CalculateNormals(-1);
    const float r = cube.CalculateRadius();
    if (mode == 1)
      ref.Grid(2 * r, 2 * r, 8);
    else
      ref.OpenSphere3(2 * r, 6, 0);
    ref.CalculateNormals(-1);
    DissociatedMapping m;
    ASSERT_EQ(PrepareDissociateMapping(&cube, &ref, 1.0f, mode, &m), DISSOCIATE_OK) << mode;
    EXPECT_EQ(m.Charts, 6) << mode;
    std::set<int> charts(m.Chart.begin(), m.Chart.end());
    EXPECT_EQ(charts.size(), 6u);
    for (int i = 0; i < cube.nFaces; ++i)
      for (int j = 0; j < cube.nFaces; ++j)
        if (m.Chart[i] == m.Chart[j]) EXPECT_GT(cube.Faces[i].Norm.dot(cube.Faces[j].Norm), 0.99f);
    for (const CVector2& p : m.Pairs) {
      EXPECT_TRUE(p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f) << mode << ": " << p.x << ", " << p.y;
    }
    EXPECT_EQ(m.Placements.size(), 6u);
  }
}

// Rays from the square reach the grid placed behind it: the pairs are a plane
// projection, so the four corners land on the four corners of the unit square.
TEST(Dissociate, FlatSquareProjectsOntoTheGrid) {
  {
    const int mode = 1;
    Obj sq, ref;
    Square(&sq);
    const float r = sq.CalculateRadius();
    ref.Grid(2 * r, 2 * r, 8);
    ref.CalculateNormals(-1);
    DissociatedMapping m;
    ASSERT_EQ(PrepareDissociateMapping(&sq, &ref, 1.0f, mode, &m), DISSOCIATE_OK);
    ASSERT_EQ(m.Charts, 1);
    std::set<std::pair<int, int>> corners;
    std::vector<std::pair<float, float>> byVertex(4, {-1.0f, -1.0f});
    for (int f = 0; f < 2; ++f) {
      const int v[3] = {sq.Faces[f].v0, sq.Faces[f].v1, sq.Faces[f].v2};
      for (int k = 0; k < 3; ++k) {
        const CVector2& p = Pair(m, f, k);
        EXPECT_NEAR(p.x, roundf(p.x), 1e-4f);
        EXPECT_NEAR(p.y, roundf(p.y), 1e-4f);
        corners.insert({(int)roundf(p.x), (int)roundf(p.y)});
        if (byVertex[v[k]].first >= 0) {
          EXPECT_NEAR(byVertex[v[k]].first, p.x, 1e-5f);
          EXPECT_NEAR(byVertex[v[k]].second, p.y, 1e-5f);
        }
        byVertex[v[k]] = {p.x, p.y};
      }
    }
    EXPECT_EQ(corners.size(), 4u);
    // Opposite corners of the square are opposite corners of the unit square.
    EXPECT_NEAR(byVertex[0].first + byVertex[2].first, 1.0f, 1e-4f);
    EXPECT_NEAR(byVertex[0].second + byVertex[2].second, 1.0f, 1e-4f);
  }
}

// With no reference face to reach, the previous pairs are normalised on the
// chart's own box, or collapse to the centre when that box is too wide or flat.
TEST(Dissociate, UnreachedChartsNormaliseTheirOwnPairs) {
  struct Row {
    const char* name;
    float lo, hi;    // previous pairs: corner u = lo or hi, v likewise
    bool collapsed;
  } rows[] = {
      {"span 0.5 normalised", 0.2f, 0.7f, false},
      {"span 1.0 kept", 0.0f, 1.0f, false},
      {"span 1.2 collapses", -0.1f, 1.1f, true},
      {"span 0 collapses", 0.3f, 0.3f, true},
  };
  for (const Row& row : rows) {
    Obj sq, ref;  // the reference has no face: every ray misses
    Square(&sq);
    const float u[4] = {row.lo, row.hi, row.hi, row.lo}, v[4] = {row.lo, row.lo, row.hi, row.hi};
    for (int f = 0; f < 2; ++f) {
      CFace& t = sq.Faces[f];
      t.mp0.Init(u[t.v0], v[t.v0]);
      t.mp1.Init(u[t.v1], v[t.v1]);
      t.mp2.Init(u[t.v2], v[t.v2]);
    }
    DissociatedMapping m;
    ASSERT_EQ(PrepareDissociateMapping(&sq, &ref, 1.0f, 1, &m), DISSOCIATE_OK) << row.name;
    for (int f = 0; f < 2; ++f) {
      const int c[3] = {sq.Faces[f].v0, sq.Faces[f].v1, sq.Faces[f].v2};
      for (int k = 0; k < 3; ++k) {
        const CVector2& p = Pair(m, f, k);
        const float eu = row.collapsed ? 0.5f : (u[c[k]] - row.lo) / (row.hi - row.lo);
        const float ev = row.collapsed ? 0.5f : (v[c[k]] - row.lo) / (row.hi - row.lo);
        EXPECT_FLOAT_EQ(p.x, eu) << row.name;
        EXPECT_FLOAT_EQ(p.y, ev) << row.name;
      }
    }
  }
}

TEST(Dissociate, EightChartsMakeEightLightBlocks) {
  srand(5);
  Obj o, ref;
  Scattered(&o, 8);
  DissociatedMapping m;
  ASSERT_EQ(PrepareDissociateMapping(&o, &ref, 1.0f, 1, &m), DISSOCIATE_OK);
  ASSERT_EQ(m.Charts, 8);
  ASSERT_NE(m.Atlas, nullptr);
  const int W = m.Width, H = m.Height;
  std::vector<char> inBlock((size_t)W * H, 0);
  for (const TexCooRecord& t : m.Placements) {
    const int x0 = (int)lroundf(t.x * W), y0 = (int)lroundf(t.y * H);
    EXPECT_EQ((int)lroundf(t.w * W), 8);
    EXPECT_EQ((int)lroundf(t.h * H), 8);
    const unsigned char* first = m.Atlas + ((size_t)y0 * W + x0) * 4;
    for (int c = 0; c < 3; ++c) {
      EXPECT_GE(first[c], 100);
      EXPECT_LE(first[c], 254);
    }
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i) {
        const unsigned char* p = m.Atlas + ((size_t)(y0 + j) * W + x0 + i) * 4;
        ASSERT_EQ(inBlock[(size_t)(y0 + j) * W + x0 + i], 0) << "blocks overlap";
        inBlock[(size_t)(y0 + j) * W + x0 + i] = 1;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], first[c]);
        EXPECT_EQ(p[3], 255);
      }
  }
  for (size_t t = 0; t < inBlock.size(); ++t)
    if (!inBlock[t]) ASSERT_EQ(m.Atlas[4 * t + 3], 0) << "outside the blocks: transparent black";
}

TEST(Dissociate, ApplyMapsEveryCornerIntoItsChartBlock) {
  Obj o, ref;
  Scattered(&o, 5);
  DissociatedMapping m;
  ASSERT_EQ(PrepareDissociateMapping(&o, &ref, 1.0f, 1, &m), DISSOCIATE_OK);
  ApplyDissociateMapping(&o, m, 12);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    EXPECT_EQ(f.nT, 12);
    EXPECT_EQ(f.tag, m.Chart[i]);
    const TexCooRecord& t = texcoo[f.tag - 1];
    for (int v : {f.v0, f.v1, f.v2}) {
      // Collapsed charts sit at the centre of their block.
      EXPECT_NEAR(o.Vertices[v].Map.x, t.x + 0.5f * t.w, 1e-5f);
      EXPECT_NEAR(o.Vertices[v].Map.y, t.y + 0.5f * t.h, 1e-5f);
    }
  }
  EXPECT_EQ(o.Modified, 1);
}

TEST(Dissociate, RefusalsLeaveTheObjectAsItWas) {
  Obj ref;
  DissociatedMapping m;
  // One chart more than a face's nT numbers.
  Obj many;
  Scattered(&many, DISSOCIATE_MAX_CHARTS + 1);
  many.Faces[7].mp1.Init(0.125f, 0.375f);
  EXPECT_EQ(PrepareDissociateMapping(&many, &ref, 1.0f, 1, &m), DISSOCIATE_TOO_MANY_CHARTS);
  EXPECT_EQ(many.Faces[7].mp1.x, 0.125f);
  EXPECT_EQ(many.Faces[7].nT, 0);
  EXPECT_EQ(m.Atlas, nullptr);

  Obj limit;
  Scattered(&limit, DISSOCIATE_MAX_CHARTS);
  EXPECT_EQ(PrepareDissociateMapping(&limit, &ref, 1.0f, 1, &m), DISSOCIATE_OK);
  EXPECT_EQ(m.Charts, DISSOCIATE_MAX_CHARTS);

  Obj bad, empty;
  Square(&bad);
  bad.Faces[1].v1 = 4;
  DissociatedMapping none;
  EXPECT_EQ(PrepareDissociateMapping(&bad, &ref, 1.0f, 1, &none), DISSOCIATE_BAD_OBJECT);
  EXPECT_EQ(PrepareDissociateMapping(&empty, &ref, 1.0f, 1, &none), DISSOCIATE_BAD_OBJECT);
  Obj sq, badRef;
  Square(&sq);
  Square(&badRef);
  badRef.Faces[0].v2 = 40;
  EXPECT_EQ(PrepareDissociateMapping(&sq, &badRef, 1.0f, 1, &none), DISSOCIATE_BAD_OBJECT);
  EXPECT_EQ(PrepareDissociateMapping(&sq, nullptr, 1.0f, 1, &none), DISSOCIATE_BAD_OBJECT);
  EXPECT_EQ(none.Charts, 0);
}

}  // namespace dissociate_test
