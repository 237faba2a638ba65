// Face area, distance from an axis, box overlap, the tag-1-first rebuild and
// the welded face adjacency.
#include "modelling/bones/floods.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

TEST(FloodsSArea, UnitRightTriangleAndDegenerateFaces) {
  const struct {
    V3 a, b, c;
    float want;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.5f},
      {{0, 0, 0}, {4, 0, 0}, {0, 0, 3}, 6.0f},
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0.0f},  // corners in line
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 0.0f},  // one point
  };
  for (const auto& c : cases) {
    HeapObj o;
    Build(*o.o, {{c.a.x, c.a.y, c.a.z}, {c.b.x, c.b.y, c.b.z}, {c.c.x, c.c.y, c.c.z}}, {{0, 1, 2}});
    EXPECT_NEAR(SArea(&o->Faces[0]), c.want, 2e-6f * c.want) << c.want;
  }
}

TEST(FloodsDistancePlan, OnlyStrictlyBetweenTheEndsOfTheAxis) {
  const struct {
    V3 a, b, n;
    float want;
  } cases[] = {
      {{3, 0, 1}, {0, 0, 0}, {0, 0, 2}, 3.0f},
      {{3, 0, 2}, {0, 0, 0}, {0, 0, 2}, 0.0f},  // projection on b + n
      {{3, 4, -1.9f}, {0, 0, 0}, {0, 0, 2}, 5.0f},
      {{3, 0, -2}, {0, 0, 0}, {0, 0, 2}, 0.0f},  // projection on b - n
      {{3, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f},   // zero axis
      {{1, 5, 1}, {1, 1, 1}, {1, 0, 0}, 4.0f},   // projection on b itself
  };
  for (const auto& c : cases) {
    CVector a{c.a.x, c.a.y, c.a.z}, b{c.b.x, c.b.y, c.b.z}, n{c.n.x, c.n.y, c.n.z};
    EXPECT_NEAR(DistancePlan(a, b, n), c.want, 1e-5f) << c.a.x << " " << c.a.y << " " << c.a.z;
  }
}

TEST(FloodsMarkerBoxBox, CornersInAnyOrderClosedIntervals) {
  const struct {
    V3 p, q;
    bool want;
  } cases[] = {
      {{2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, false},   // both beyond x = 1
      {{3, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, true},   // spanning the box
      {{1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},    // touching at x = 1
      {{0.5f, -2, 0.5f}, {0.5f, -1, 0.5f}, false}, // both below y = 0
      {{0.5f, 0.5f, 5}, {0.5f, 0.5f, 1}, true},    // touching at z = 1, reversed
      {{0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}, true},
  };
  CVector mn{0, 0, 0}, mx{1, 1, 1};
  for (const auto& c : cases) {
    CVector p{c.p.x, c.p.y, c.p.z}, q{c.q.x, c.q.y, c.q.z};
    EXPECT_EQ(MarkerBoxBox(mn, mx, p, q), c.want) << c.p.x << " " << c.p.y << " " << c.p.z;
  }
}

namespace floods_test {

// Two triangles sharing the edge 1-2 of the square (0, 0), (1, 0), (0, 1), (1, 1).
void FloodsTwoTriangles(CObject3D& o, int tag0, int tag1) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
  o.Faces[0].tag = tag0;
  o.Faces[1].tag = tag1;
}

CVector FloodsCorner(const CObject3D& o, int f, int k) {
  const CFace& t = o.Faces[f];
  return o.Vertices[k == 0 ? t.v0 : k == 1 ? t.v1 : t.v2].Stok;
}

}  // namespace floods_test

using namespace floods_test;

TEST(FloodsReorderTag10, TheTagOneFaceFirstWithItsOwnVertices) {
  HeapObj o;
  FloodsTwoTriangles(*o.o, 0, 1);
  ReorderTag10(o.o);
  ASSERT_EQ(o->nFaces, 2);
  EXPECT_EQ(o->nVertices, 6);
  EXPECT_EQ(o->Faces[0].tag, 1);
  EXPECT_EQ(o->Faces[1].tag, 0);
  const V3 want[2][3] = {{{0, 1, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  for (int f = 0; f < 2; ++f)
    for (int k = 0; k < 3; ++k) ExpectEq(FloodsCorner(*o.o, f, k), want[f][k], "corner");
  // The two parts share no vertex.
  ExpectFace(o->Faces[0], 1, 0, 2);  // its vertices renumbered in source order
  ExpectFace(o->Faces[1], 3, 4, 5);
  EXPECT_EQ(o->Faces[1].v[0], o->Vertices + 3);
}

TEST(FloodsReorderTag10, AMissingTagLeavesTheObjectAndOtherTagsAreDropped) {
  const struct {
    int tag0, tag1, faces, vertices;
  } cases[] = {{1, 1, 2, 4}, {0, 0, 2, 4}, {5, 1, 2, 4}, {0, 1, 2, 6}};
  for (const auto& c : cases) {
    HeapObj o;
    FloodsTwoTriangles(*o.o, c.tag0, c.tag1);
    ReorderTag10(o.o);
    EXPECT_EQ(o->nFaces, c.faces) << c.tag0 << " " << c.tag1;
    EXPECT_EQ(o->nVertices, c.vertices) << c.tag0 << " " << c.tag1;
  }
  // A third face of tag 7 and its own vertex are dropped.
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}}, {{0, 1, 2}, {2, 1, 3}, {3, 1, 4}});
  o->Faces[0].tag = 0, o->Faces[1].tag = 1, o->Faces[2].tag = 7;
  ReorderTag10(o.o);
  EXPECT_EQ(o->nFaces, 2);
  EXPECT_EQ(o->nVertices, 6);
  // An object with key frames: refused.
  HeapObj keyed;
  FloodsTwoTriangles(*keyed.o, 0, 1);
  keyed->nKeys = 1;
  keyed->Keys[0] = new CShortVertex[4]();
  ReorderTag10(keyed.o);
  EXPECT_EQ(keyed->nVertices, 4);
  // A corner outside the vertex array: refused.
  HeapObj bad;
  FloodsTwoTriangles(*bad.o, 0, 1);
  bad->Faces[0].v2 = 9;
  ReorderTag10(bad.o);
  EXPECT_EQ(bad->nVertices, 4);
  EXPECT_EQ(bad->Faces[0].v2, 9);
}

TEST(FloodsSetF012Near, FacesMeetingAtCoincidentCornersBecomeNeighbours) {
  HeapObj o;
  // Two triangles over the same edge with vertices of their own, and a third apart.
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
        {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
  for (int i = 0; i < 3; ++i) o->Faces[i].tag = 4;
  SetF012Near(o.o);
  const int want[3][3] = {{-1, 1, -1}, {0, -1, -1}, {-1, -1, -1}};
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(o->Faces[f].f01, want[f][0]) << f;
    EXPECT_EQ(o->Faces[f].f12, want[f][1]) << f;
    EXPECT_EQ(o->Faces[f].f20, want[f][2]) << f;
    EXPECT_EQ(o->Faces[f].tag, 0) << f;
  }
  EXPECT_EQ(o->nVertices, 9);
}
