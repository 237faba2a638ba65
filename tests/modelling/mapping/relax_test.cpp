// Whole-object mapping relaxation and the part layout: the grid table, the
// cells the parts take, the centring of the relaxed mapping, the fit of one
// tag, parts without width and refusals.
#include "modelling/mapping/relax.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh_helpers.h"

namespace relax_test {

// n separate quads side by side along x, two triangles each; quad i is mapped
// over u from i to i + 2 and v from 0 to 3, so that no part starts in a cell.
void RxQuads(CObject3D& o, int n) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < n; ++i) {
    const int b = (int)p.size();
    const float x = 3.0f * i;
    p.insert(p.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}});
    t.push_back({b, b + 2, b + 1});
    t.push_back({b + 1, b + 2, b + 3});
  }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) {
    const CVector& s = o.Vertices[i].Stok;
    const int q = i / 4;
    o.Vertices[i].Map.Init(q + 2 * (s.x - 3.0f * q), 3 * s.y);
  }
}

struct RxBox {
  float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
};

// The mapping box of quad q.
RxBox RxBoxOf(const CObject3D& o, int q) {
  RxBox b;
  for (int i = 4 * q; i < 4 * q + 4; ++i) {
    const CVector2& m = o.Vertices[i].Map;
    b.u0 = fminf(b.u0, m.u), b.u1 = fmaxf(b.u1, m.u);
    b.v0 = fminf(b.v0, m.v), b.v1 = fmaxf(b.v1, m.v);
  }
  return b;
}

void RxExpectCell(const CObject3D& o, int q, int e, int r, int c, int d) {
  const RxBox b = RxBoxOf(o, q);
  EXPECT_NEAR(b.u0, (float)e / c, 1e-5f) << "part " << q + 1;
  EXPECT_NEAR(b.u1, (float)(e + 1) / c, 1e-5f) << "part " << q + 1;
  EXPECT_NEAR(b.v0, (float)r / d, 1e-5f) << "part " << q + 1;
  EXPECT_NEAR(b.v1, (float)(r + 1) / d, 1e-5f) << "part " << q + 1;
}

}  // namespace relax_test

using namespace relax_test;

TEST(MappingRelax, GridTable) {
  const struct {
    int parts, c, d;
  } rows[] = {{0, 1, 1},  {1, 1, 1},  {2, 2, 1},  {3, 2, 2},  {4, 2, 2},  {5, 3, 2},  {6, 3, 2},
              {7, 3, 3},  {9, 3, 3},  {10, 4, 3}, {12, 4, 3}, {13, 4, 4}, {16, 4, 4}, {17, 4, 5},
              {24, 4, 7}, {25, 5, 6}, {100, 10, 11}};
  for (const auto& row : rows) {
    int c = 0, d = 0;
    PartGrid(row.parts, &c, &d);
    EXPECT_EQ(c, row.c) << row.parts;
    EXPECT_EQ(d, row.d) << row.parts;
  }
}

TEST(MappingRelax, PartsFillTheirCellsInRowOrder) {
  // Parts, grid, and the cell (e, r) of each part in turn.
  const struct {
    int parts, c, d;
    std::vector<std::pair<int, int>> cells;
  } rows[] = {
      {2, 2, 1, {{0, 0}, {1, 0}}},
      {3, 2, 2, {{0, 0}, {1, 0}, {0, 1}}},
      {5, 3, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
      {17, 4, 5, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2},
                  {1, 2}, {2, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}}},
  };
  for (const auto& row : rows) {
    Obj o;
    RxQuads(o, row.parts);
    EXPECT_EQ(MappingParts(&o), row.parts + 1);
    EXPECT_EQ(o.Modified, 1);
    for (int q = 0; q < row.parts; ++q)
      RxExpectCell(o, q, row.cells[q].first, row.cells[q].second, row.c, row.d);
  }
}

TEST(MappingRelax, PartsWithoutWidthKeepTheirMapping) {
  Obj o;
  RxQuads(o, 2);
  for (int i = 4; i < 8; ++i) o.Vertices[i].Map.u = 0.3f;
  MappingParts(&o);
  RxExpectCell(o, 0, 0, 0, 2, 1);
  for (int i = 4; i < 8; ++i) {
    EXPECT_EQ(o.Vertices[i].Map.u, 0.3f);
    EXPECT_EQ(o.Vertices[i].Map.v, 3 * o.Vertices[i].Stok.y) << "v is kept too";
  }
}

TEST(MappingRelax, PartsOfNothing) {
  Obj o;
  Build(o, {{0, 0, 0}}, {});
  o.Vertices[0].Map.Init(4, 5);
  EXPECT_EQ(MappingParts(&o), 1);
  EXPECT_EQ(o.Modified, 1);
  EXPECT_EQ(o.Vertices[0].Map.u, 4);
}

TEST(MappingRelax, DoradoveCentresTheRelaxedMapping) {
  Obj o;
  RxQuads(o, 3);
  o.Faces[0].tag = 7;
  o.Vertices[0].tag = 7;
  ASSERT_TRUE(MappingDoradove(&o));
  double su = 0, sv = 0;
  for (int i = 0; i < o.nVertices; ++i) su += o.Vertices[i].Map.u, sv += o.Vertices[i].Map.v;
  EXPECT_NEAR(su / o.nVertices, 0, 1e-5);
  EXPECT_NEAR(sv / o.nVertices, 0, 1e-5);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, 0);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, 0);
  EXPECT_EQ(o.Modified, 1);
}

TEST(MappingRelax, PartialWithEveryFaceSelectedSpansOneAroundZero) {
  Obj o;
  RxQuads(o, 3);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag2 = 1, o.Faces[i].tag = 4;
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag = 9;
  ASSERT_TRUE(MappingDoradovePartial(&o));
  double su = 0, sv = 0;
  float u0 = 1e9f, u1 = -1e9f, v0 = 1e9f, v1 = -1e9f;
  for (int i = 0; i < o.nVertices; ++i) {
    const CVector2& m = o.Vertices[i].Map;
    su += m.u, sv += m.v;
    u0 = fminf(u0, m.u), u1 = fmaxf(u1, m.u), v0 = fminf(v0, m.v), v1 = fmaxf(v1, m.v);
  }
  EXPECT_NEAR(su / o.nVertices, 0, 1e-5);
  EXPECT_NEAR(sv / o.nVertices, 0, 1e-5);
  EXPECT_NEAR(u1 - u0, 1, 1e-5);
  EXPECT_NEAR(v1 - v0, 1, 1e-5);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, 0);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, 0);
  EXPECT_EQ(o.Modified, 1);
}

TEST(MappingRelax, PartialMovesOnlyTheSelectedFacesVertices) {
  // Quad 0 selected, quads 1 and 2 not: their vertices keep their mapping
  // exactly; quad 0 spans 1 and is shifted by the mean over all vertices.
  Obj o;
  RxQuads(o, 3);
  o.Faces[0].tag2 = 1;
  o.Faces[1].tag2 = -2;
  std::vector<CVector2> before;
  for (int i = 0; i < o.nVertices; ++i) before.push_back(o.Vertices[i].Map);
  ASSERT_TRUE(MappingDoradovePartial(&o));
  for (int i = 4; i < o.nVertices; ++i) {
    EXPECT_EQ(o.Vertices[i].Map.u, before[i].u) << i;
    EXPECT_EQ(o.Vertices[i].Map.v, before[i].v) << i;
  }
  // Quad 0 was fitted into the unit square, then every selected vertex moved
  // by minus the mean m over all twelve: its low corner is -m, and the sum of
  // the relaxed values (the results plus 4 m) and the others is 12 m.
  const RxBox b = RxBoxOf(o, 0);
  EXPECT_NEAR(b.u1 - b.u0, 1, 1e-5);
  EXPECT_NEAR(b.v1 - b.v0, 1, 1e-5);
  double su = 0, sv = 0;
  for (int i = 0; i < o.nVertices; ++i) su += o.Vertices[i].Map.u, sv += o.Vertices[i].Map.v;
  const int others = o.nVertices - 4;
  EXPECT_NEAR(b.u0, -su / others, 1e-5);
  EXPECT_NEAR(b.v0, -sv / others, 1e-5);
}

TEST(MappingRelax, Doradove2RelaxesEachPartIntoItsCell) {
  Obj o;
  RxQuads(o, 5);
  o.Faces[3].tag2 = 1;
  ASSERT_TRUE(MappingDoradove2(&o));
  for (int q = 0; q < 5; ++q) RxExpectCell(o, q, q % 3, q / 3, 3, 2);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag2, 0) << "selection cleared";
  EXPECT_EQ(o.Vertices[5].tag, 2) << "vertex tags hold the parts";
}

TEST(MappingRelax, DecalMappingFitsOneTag) {
  Obj o;
  RxQuads(o, 2);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag = i < 4 ? 3 : 0;
  DecalMapping(&o, 3, 0.25f, 0.5f, 0.75f, 1);
  const RxBox b = RxBoxOf(o, 0);
  EXPECT_FLOAT_EQ(b.u0, 0.25f);
  EXPECT_FLOAT_EQ(b.u1, 0.75f);
  EXPECT_FLOAT_EQ(b.v0, 0.5f);
  EXPECT_FLOAT_EQ(b.v1, 1);
  EXPECT_FLOAT_EQ(RxBoxOf(o, 1).u0, 1) << "other tags keep their mapping";

  // One v for the whole tag: nothing is fitted.
  for (int i = 0; i < 4; ++i) o.Vertices[i].Map.v = 2;
  DecalMapping(&o, 3, 0, 0, 1, 1);
  EXPECT_FLOAT_EQ(RxBoxOf(o, 0).u0, 0.25f);
  EXPECT_FLOAT_EQ(o.Vertices[0].Map.v, 2);
  DecalMapping(&o, 9, 0, 0, 1, 1);
  EXPECT_FLOAT_EQ(RxBoxOf(o, 1).u0, 1) << "no vertex with the tag";

  Obj empty;
  DecalMapping(&empty, 0, 0, 0, 1, 1);
  DecalMapping(nullptr, 0, 0, 0, 1, 1);
}

TEST(MappingRelax, BadCornersAreRefused) {
  Obj o;
  RxQuads(o, 2);
  o.Faces[1].v1 = 99;
  o.Modified = 0;
  EXPECT_FALSE(MappingDoradove(&o));
  EXPECT_FALSE(MappingDoradove2(&o));
  EXPECT_EQ(MappingParts(&o), 0);
  EXPECT_EQ(o.Vertices[0].Map.u, 0);
  EXPECT_EQ(o.Vertices[1].Map.u, 2);
  EXPECT_EQ(o.Modified, 0);
  EXPECT_FALSE(MappingDoradovePartial(&o));
  EXPECT_FALSE(MappingDoradovePartial(nullptr));
  EXPECT_EQ(o.Vertices[0].Map.u, 0);
  EXPECT_FALSE(MappingDoradove(nullptr));
  EXPECT_FALSE(MappingDoradove2(nullptr));
  EXPECT_EQ(MappingParts(nullptr), 0);
}
