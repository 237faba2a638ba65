// The mapping relaxer: its copy of the object, the vertex groups, the shift,
// the two relaxation steps and the fit of a group into a rectangle.
#include "modelling/mapping/mp.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "foundation/vector.h"
#include "mesh_helpers.h"
#include "mp_literal.h"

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
  // From (0, 0) to (2, 0): the low corner is (0, 0); every u and every v of
  // group 2 beyond it by SMALLF takes the whole amount, whatever the edge's
  // direction.
  mp.decal(CVector2{{2}, {0}}, CVector2{{0}, {0}}, 0.5f, 2);
  EXPECT_FLOAT_EQ(mp.u(1), 1.5f);
  EXPECT_FLOAT_EQ(mp.u(3), 2.5f);
  EXPECT_FLOAT_EQ(mp.u(2), 0) << "at the low corner";
  EXPECT_FLOAT_EQ(mp.v(2), 1.5f) << "v moves by the same amount";
  EXPECT_FLOAT_EQ(mp.v(1), 0) << "v at the low corner";
  EXPECT_FLOAT_EQ(mp.u(0), 0) << "group 1";
  EXPECT_FLOAT_EQ(mp.u(4), 0.5f) << "group 0";
}

TEST(MpRelaxer, DecalTestsEachAxisAgainstTheLowCorner) {
  // a (0.2, 0.6), b (0.4, 0.1): the low corner is (0.2, 0.1).
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {3, 3, 3}});
  const float map[4][2] = {{0.3f, 0.05f}, {0.2f, 0.5f}, {0.5f, 0.5f}, {0.3f, 0.05f}};
  for (int i = 0; i < 4; ++i) o.Vertices[i].Map.Init(map[i][0], map[i][1]);
  o.Faces[0].tag = 1;
  o.Faces[1].tag = 2;
  MP mp;
  ASSERT_TRUE(mp.init(&o));
  mp.decal(CVector2{{0.2f}, {0.6f}}, CVector2{{0.4f}, {0.1f}}, 0.25f, 1);
  const struct {
    int vertex;
    float u, v;
    const char* what;
  } rows[] = {
      {0, 0.55f, 0.05f, "u only"},
      {1, 0.2f, 0.75f, "v only"},
      {2, 0.75f, 0.75f, "both"},
      {3, 0.3f, 0.05f, "another group"},
  };
  for (const auto& r : rows) {
    EXPECT_FLOAT_EQ(mp.u(r.vertex), r.u) << r.what;
    EXPECT_FLOAT_EQ(mp.v(r.vertex), r.v) << r.what;
  }
}

TEST(MpRelaxer, LinearShiftsByTheMissingLengthTimesTheFactor) {
  // Edge 0-1 of length 0.5 is the only one below 0.9: one shift of
  // (0.9 - 0.5) x 0.002 = 0.0008 beyond (0, 0).
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  o.Vertices[0].Map.Init(0, 0);
  o.Vertices[1].Map.Init(0.5f, 0);
  o.Vertices[2].Map.Init(3, 4);
  o.Faces[0].tag = 1;
  MP mp;
  ASSERT_TRUE(mp.init(&o));
  mp.linear(0.9f, 0.002f, 1);
  EXPECT_FLOAT_EQ(mp.u(1), 0.5008f);
  EXPECT_EQ(mp.v(1), 0);
  EXPECT_FLOAT_EQ(mp.u(2), 3.0008f);
  EXPECT_FLOAT_EQ(mp.v(2), 4.0008f);
  EXPECT_EQ(mp.u(0), 0);

  // Edges of 0.9 and more call nothing.
  Obj p;
  Build(p, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  p.Vertices[1].Map.Init(0.9f, 0);
  p.Vertices[2].Map.Init(0.45f, 2);
  p.Faces[0].tag = 1;
  MP q;
  ASSERT_TRUE(q.init(&p));
  q.linear(0.9f, 0.002f, 1);
  EXPECT_EQ(q.u(1), 0.9f);
  EXPECT_EQ(q.u(2), 0.45f);
  EXPECT_EQ(q.v(2), 2);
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

TEST(MpRelaxer, IterrelaxKnownEdges) {
  const struct {
    float a[2], b[2], c[2];
    float maxLength;
    float wantA[2], wantB[2];
    const char* what;
  } rows[] = {
      {{2, 0}, {0, 0}, {1.25f, 0.1f}, 1, {1.75f, 0}, {0.75f, 0}, "length 2 pulled to 1"},
      {{1, 0}, {0, 0}, {0.5f, 0.1f}, 1, {1, 0}, {0, 0}, "exactly maxLength stays"},
  };
  for (const auto& r : rows) {
    Obj o;
    Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    o.Vertices[0].Map.Init(r.a[0], r.a[1]);
    o.Vertices[1].Map.Init(r.b[0], r.b[1]);
    o.Vertices[2].Map.Init(r.c[0], r.c[1]);
    o.Faces[0].tag = 1;
    MP mp;
    ASSERT_TRUE(mp.init(&o));
    mp.iterrelax(r.maxLength, 1, 1);
    EXPECT_FLOAT_EQ(mp.u(0), r.wantA[0]) << r.what;
    EXPECT_FLOAT_EQ(mp.v(0), r.wantA[1]) << r.what;
    EXPECT_FLOAT_EQ(mp.u(1), r.wantB[0]) << r.what;
    EXPECT_FLOAT_EQ(mp.v(1), r.wantB[1]) << r.what;
    EXPECT_EQ(mp.u(2), r.c[0]) << r.what;
  }
}

TEST(MpRelaxer, StepsOnAGroupWithoutFacesChangeNothing) {
  Obj o;
  MpTwo(o);
  MP mp;
  ASSERT_TRUE(mp.init(&o));
  mp.linear(100, 1, 7);
  mp.iterrelax(0.01f, 1, 7);
  mp.decal(CVector2{{-5}, {-5}}, CVector2{{-5}, {-5}}, 1, 7);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mp.u(i), o.Vertices[i].Map.u) << i;
    EXPECT_EQ(mp.v(i), o.Vertices[i].Map.v) << i;
  }
}

TEST(MpRelaxer, Init2GroupsBySelection) {
  // Face 0 unselected, face 1 selected (any non-zero mark): the vertices they
  // share take face 1's group; vertex 0 only face 0's.
  Obj o;
  MpTwo(o);
  o.Faces[0].tag2 = 0;
  o.Faces[1].tag2 = 5;
  MP mp;
  ASSERT_TRUE(mp.init2(&o));
  const int groups[5] = {0, 1, 1, 1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mp.groups[i], groups[i]) << i;
  EXPECT_EQ(mp.faces[3], 0);
  EXPECT_EQ(mp.faces[4 + 3], 1);
  // Reversed: face 1 unselected comes later and wins the shared vertices.
  o.Faces[0].tag2 = 1;
  o.Faces[1].tag2 = 0;
  ASSERT_TRUE(mp.init2(&o));
  const int back[5] = {1, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mp.groups[i], back[i]) << i;
  o.Faces[1].v0 = -1;
  EXPECT_FALSE(mp.init2(&o));
  EXPECT_EQ(mp.nv, 0);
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

  // Group 1 is one vertex (0, 0): no u or v range, so it takes the
  // rectangle's low end.
  Obj p;
  MpTwo(p);
  MP flat;
  ASSERT_TRUE(flat.init(&p));
  flat.act(0, 0, 1, 0.5f, 0.25f, 1, 1);
  EXPECT_EQ(flat.u(0), 0.5f);
  EXPECT_EQ(flat.v(0), 0.25f);

  // Only v without range: u is fitted, v takes the low end.
  Obj q;
  Build(q, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  const float map[3] = {2, 4, 3};
  for (int i = 0; i < 3; ++i) q.Vertices[i].Map.Init(map[i], 7);
  q.Faces[0].tag = 1;
  MP line;
  ASSERT_TRUE(line.init(&q));
  line.act(0, 0, 1, 0, 0.5f, 1, 1);
  const float want[3] = {0, 1, 0.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(line.u(i), want[i]) << i;
    EXPECT_EQ(line.v(i), 0.5f) << i;
  }
}

TEST(MpRelaxer, LinearOnLargeGroupsEqualsTheShiftsOneByOne) {
  // A 5,000-face grid with a jittered mapping. Faces of the first half are in
  // group 1, the rest in group 2; the grid's middle row of vertices ends in
  // group 2 although group 1's faces use it. Sixteen linear steps with the
  // act's lengths, then the same by the literal decals: the same bits.
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(50, p, t, 0.02f);
  Obj o;
  Build(o, p, t);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> jitter(-0.004f, 0.004f);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(p[i].x + jitter(rng), p[i].z * 1.5f + jitter(rng));
  o.Vertices[3].Map.Init(o.Vertices[4].Map.u, o.Vertices[4].Map.v);  // a tie
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = i < o.nFaces / 2 ? 1 : 2;
  for (int group : {1, 2}) {
    SCOPED_TRACE(group);
    MP fast, slow;
    ASSERT_TRUE(fast.init(&o));
    ASSERT_TRUE(slow.init(&o));
    for (int r = 0; r < 16; ++r) {
      fast.linear(0.034f, 0.002f, group);
      mp_literal::Linear(slow, 0.034f, 0.002f, group);
    }
    int moved = 0;
    for (int i = 0; i < o.nVertices; ++i) {
      ASSERT_EQ(memcmp(fast.vertices + 6 * i, slow.vertices + 6 * i, 6 * sizeof(float)), 0) << "vertex " << i;
      moved += slow.u(i) != o.Vertices[i].Map.u;
    }
    EXPECT_GT(moved, 1000);
  }
}
