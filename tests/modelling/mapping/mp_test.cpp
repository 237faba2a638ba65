// The mapping relaxer: its copy of the object, the vertex groups, the shift,
// the two relaxation steps and the fit of a group into a rectangle.
#include "modelling/mapping/mp.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/vector.h"
#include "mesh_helpers.h"

namespace mp_test {

// Two triangles sharing vertex 1 (tags 1, then 2) and an unused vertex 4.
void MpTwo(CObject3D& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {5, 5, 5}}, {{0, 2, 1}, {1, 2, 3}});
  const float map[5][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0.5f, 0.5f}};
  for (int i = 0; i < 5; ++i) o.Vertices[i].Map.Init(map[i][0], map[i][1]);
  o.Faces[0].tag = 1;
  o.Faces[1].tag = 2;
}

}  // namespace mp_test

using namespace mp_test;

TEST(MpRelaxer, InitCopiesPositionsMappingAndGroups) {
  Obj o;
  MpTwo(o);
  MP mp;
  ASSERT_TRUE(mp.init(&o));
  ASSERT_EQ(mp.nv, 5);
  ASSERT_EQ(mp.nf, 2);
  EXPECT_EQ(mp.vertices[6 * 3 + 0], 2);
  EXPECT_EQ(mp.u(3), 2);
  EXPECT_EQ(mp.v(2), 1);
  // Vertex 1 and 2 belong to both faces: the later one's group wins.
  const int groups[5] = {1, 2, 2, 2, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mp.groups[i], groups[i]) << i;
  EXPECT_EQ(mp.faces[4 + 3], 2);
  EXPECT_EQ(mp.faces[4 + 2], 3);
  mp.Free();
  EXPECT_EQ(mp.vertices, nullptr);
  EXPECT_EQ(mp.nv, 0);
}

TEST(MpRelaxer, InitRefusesBadObjects) {
  MP mp;
  EXPECT_FALSE(mp.init(nullptr));
  Obj o;
  MpTwo(o);
  o.Faces[1].v2 = 5;
  EXPECT_FALSE(mp.init(&o));
  EXPECT_EQ(mp.nv, 0);
  EXPECT_EQ(mp.vertices, nullptr);
}

TEST(MpRelaxer, DecalShiftsTheGroupBeyondTheLowCorner) {
  Obj o;
  MpTwo(o);
  MP mp;
  ASSERT_TRUE(mp.init(&o));
  // From (0, 0) to (2, 0): the direction is (1, 0); only u beyond 0 + SMALLF moves.
  mp.decal(CVector2{{2}, {0}}, CVector2{{0}, {0}}, 0.5f, 2);
  EXPECT_FLOAT_EQ(mp.u(1), 1.5f);
  EXPECT_FLOAT_EQ(mp.u(3), 2.5f);
  EXPECT_FLOAT_EQ(mp.u(2), 0) << "at the low corner";
  EXPECT_FLOAT_EQ(mp.v(2), 1) << "no v component";
  EXPECT_FLOAT_EQ(mp.u(0), 0) << "group 1";
  EXPECT_FLOAT_EQ(mp.u(4), 0.5f) << "group 0";
}

TEST(MpRelaxer, LinearPushesShortEdgesApart) {
  Obj o;
  MpTwo(o);
  MP mp;
  ASSERT_TRUE(mp.init(&o));
  // Face 0 (group 1) has edges 0-2 of length 1, 2-1 of sqrt 2, 1-0 of 1; only
  // vertex 0 is in group 1, at the low corner of every edge: nothing moves.
  mp.linear(10, 0.1f, 1);
  EXPECT_FLOAT_EQ(mp.u(0), 0);
  EXPECT_FLOAT_EQ(mp.v(0), 0);
  // Group 2 (vertices 1, 2, 3), face 1: edge 1-2 from (1, 0) to (0, 1), length
  // sqrt 2 < 2: low corner (0, 0), direction (1, 1)/sqrt 2, amount
  // (2 - sqrt 2) x 0.5; vertex 1's u and vertex 2's v lie beyond it.
  mp.linear(2, 0.5f, 2);
  EXPECT_GT(mp.u(1), 1);
  EXPECT_GT(mp.v(2), 1);
  EXPECT_FLOAT_EQ(mp.u(4), 0.5f) << "unused vertex, group 0";
}

TEST(MpRelaxer, IterrelaxPullsLongEdgesIn) {
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {1, 0.1f, 0}}, {{0, 1, 2}});
  o.Vertices[1].Map.Init(2, 0);
  o.Vertices[2].Map.Init(1, 0.1f);
  o.Faces[0].tag = 1;
  MP mp;
  ASSERT_TRUE(mp.init(&o));
  // Edge 0-1 of length 2 > 1.5: dir (-1, 0), middle (1, 0): a = (1 + 0 - 0.75) / 2,
  // b = a + 1.5. The other two edges are shorter than 1.5.
  mp.iterrelax(1.5f, 1, 1);
  EXPECT_FLOAT_EQ(mp.u(0), 0.125f);
  EXPECT_FLOAT_EQ(mp.u(1), 1.625f);
  EXPECT_FLOAT_EQ(mp.v(0), 0);
  EXPECT_FLOAT_EQ(mp.u(2), 1);
}

TEST(MpRelaxer, ActFitsGroupsIntoTheirRectangle) {
  Obj o;
  MpTwo(o);
  MP mp;
  ASSERT_TRUE(mp.init(&o));
  mp.act(8, 4, 2, 0.5f, 0.25f, 1, 0.75f);
  EXPECT_FLOAT_EQ(mp.longest, sqrtf(5)) << "edge 2-3 of face 1";
  float lo[2] = {10, 10}, hi[2] = {-10, -10};
  for (int i : {1, 2, 3}) {
    lo[0] = fminf(lo[0], mp.u(i)), hi[0] = fmaxf(hi[0], mp.u(i));
    lo[1] = fminf(lo[1], mp.v(i)), hi[1] = fmaxf(hi[1], mp.v(i));
  }
  EXPECT_FLOAT_EQ(lo[0], 0.5f);
  EXPECT_FLOAT_EQ(hi[0], 1);
  EXPECT_FLOAT_EQ(lo[1], 0.25f);
  EXPECT_FLOAT_EQ(hi[1], 0.75f);
  EXPECT_EQ(mp.u(0), 0) << "group 1 untouched";
  EXPECT_EQ(mp.u(4), 0.5f) << "group 0 untouched";
}

TEST(MpRelaxer, ActLeavesGroupZeroAndFlatGroupsUnfitted) {
  Obj o;
  MpTwo(o);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 0;
  MP mp;
  ASSERT_TRUE(mp.init(&o));
  mp.act(0, 0, 0, 5, 5, 6, 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mp.u(i), o.Vertices[i].Map.u) << "group 0 is never fitted";

  // Group 1 is one vertex (0, 0): no u or v range, so it keeps its mapping.
  Obj p;
  MpTwo(p);
  MP flat;
  ASSERT_TRUE(flat.init(&p));
  flat.act(0, 0, 1, 0.5f, 0.5f, 1, 1);
  EXPECT_EQ(flat.u(0), 0);
  EXPECT_EQ(flat.v(0), 0);
}
