// The closed-path queries and the warp along the path: which segment a share
// of the length falls on, where vertices go, and the paths that change nothing.
#include "modelling/deform/warp.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace warp_test {

// Sides 3, 4 and 5 (the closing one): closed length 12, mean point (2, 4/3, 0).
const std::vector<CVector> kTriangle = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
const CVector kMean{2, 4.0f / 3, 0};

void ExpectNear(const CVector& got, const CVector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

void Points(CObject3D& o, const std::vector<CVector>& p) {
  o.Init((int)p.size(), 0);
  for (size_t i = 0; i < p.size(); ++i) o.Vertices[i].Stok = p[i];
}

TEST(WarpPathTest, ASharePicksTheSegmentWhoseRunningLengthPassesIt) {
  const CVector* p = kTriangle.data();
  EXPECT_FLOAT_EQ(getShapinglen(p, 3), 12);
  struct Case {
    float t;
    CVector start, end;
    float weight;
  } cases[] = {
      {0.0f, {0, 0, 0}, {3, 0, 0}, 0},
      {0.2f, {0, 0, 0}, {3, 0, 0}, 0},
      {0.25f, {3, 0, 0}, {3, 4, 0}, 0.25f},  // strictly greater: the end of side 0 is side 1's
      {0.5f, {3, 0, 0}, {3, 4, 0}, 0.25f},
      {0.9f, {3, 4, 0}, {0, 0, 0}, 7.0f / 12},  // the closing side ends on point 0
      {1.0f, {0, 0, 0}, {0, 0, 0}, 0},          // no segment
  };
  for (const Case& c : cases) {
    ExpectNear(getMiddle(p, 3, c.t), c.start, "start");
    ExpectNear(getMiddleNext(p, 3, c.t), c.end, "end");
    EXPECT_FLOAT_EQ(getMiddleWeight(p, 3, c.t), c.weight) << c.t;
  }
  EXPECT_EQ(getShapinglen(nullptr, 3), 0);
  EXPECT_EQ(getShapinglen(p, 0), 0);
  ExpectNear(getMiddle(p, 0, 0.5f), {0, 0, 0}, "empty path");
  EXPECT_EQ(getMiddleWeight(p, 1, 0.5f), 0);
}

// Each variant's axis runs 0.01 .. 11.99 (so c = 0, d = 12) and a probe vertex
// sits at 6 on it: share 0.5, side 1 from (3, 0, 0) along D = (0, 1, 0), weight
// 0.25, so y' = y - 3; E0 = (-1, 0, 0) and E1 = (0, 0, 1) across D.
TEST(WarpTest, TheMiddleGoesToTheSideHoldingHalfThePerimeter) {
  struct Case {
    int axis;
    CVector probe, want;
  } cases[] = {
      // x E0 + y' E1 + z D
      {0, {6, 1, 2}, CVector{1, -4.0f / 3, 0} + CVector{-6, 0, 0} + CVector{0, 0, -2} + CVector{0, 2, 0}},
      // x E1 + y' D + z E0
      {1, {1, 6, 2}, CVector{1, -4.0f / 3, 0} + CVector{0, 0, 1} + CVector{0, 3, 0} + CVector{-2, 0, 0}},
      // x D + y' E0 + z E1
      {2, {1, 2, 6}, CVector{1, -4.0f / 3, 0} + CVector{0, 1, 0} + CVector{1, 0, 0} + CVector{0, 0, 6}},
  };
  for (const Case& c : cases) {
    CVector lo{0, 0, 0}, hi{0, 0, 0};
    (&lo.x)[c.axis] = 0.01f;
    (&hi.x)[c.axis] = 11.99f;
    Obj o;
    Points(o, {lo, hi, c.probe});
    ASSERT_EQ(TransformWarpObject(&o, kTriangle.data(), 3, c.axis), 1);
    EXPECT_NEAR(o.Vertices[2].coef, 0.5f, 1e-6f) << c.axis;
    ExpectNear(o.Vertices[2].Stok, c.want, "probe");
  }
}

// Along y with x = z = 0 a vertex lands on the path point at arc length y,
// less the mean point: the ends find the first and the closing side.
TEST(WarpTest, EveryVertexFindsASegmentUpToBothEnds) {
  Obj o;
  Points(o, {{0, 0.01f, 0}, {0, 11.99f, 0}, {0, 9, 0}});
  ASSERT_EQ(TransformWarpObject(&o, kTriangle.data(), 3, 1), 1);
  ExpectNear(o.Vertices[0].Stok, CVector{0.01f, 0, 0} - kMean, "first side");
  ExpectNear(o.Vertices[1].Stok, CVector{3, 4, 0} + CVector{-0.6f, -0.8f, 0} * 4.99f - kMean, "closing side");
  ExpectNear(o.Vertices[2].Stok, CVector{3, 4, 0} + CVector{-0.6f, -0.8f, 0} * 2 - kMean, "closing side");
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(o.Vertices[i].coef, 0) << i;
    EXPECT_LT(o.Vertices[i].coef, 1) << i;
  }
}

TEST(WarpTest, AFlatObjectTakesShareOneHalf) {
  Obj o;
  Points(o, {{0, 7, 0}, {1, 7, 2}, {-3, 7, 5}});
  ASSERT_EQ(TransformWarpObject(&o, kTriangle.data(), 3, 1), 1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(o.Vertices[i].coef, 0.5f, 1e-5f) << i;
}

TEST(WarpTest, NormalsAreRecomputedAndTheObjectMarked) {
  Obj o;
  Build(o, {{0, 0.5f, 0}, {1, 2, 0}, {0, 3, 1}}, {{0, 1, 2}});
  o.Modified = 0;
  ASSERT_EQ(TransformWarpObject(&o, kTriangle.data(), 3, 1), 1);
  EXPECT_EQ(o.Modified, 1);
  const CVector n = WindingNormal(o, o.Faces[0]);
  for (int i = 0; i < 3; ++i) ExpectNear(o.Vertices[i].Norm, n, "vertex normal");
}

TEST(WarpTest, ShortOrZeroLengthPathsLeaveTheObject) {
  const std::vector<CVector> one = {{1, 2, 3}}, same = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  struct Case {
    const char* name;
    const std::vector<CVector>* path;
    int n, axis;
  } cases[] = {
      {"no points", &kTriangle, 0, 1},      {"one point", &one, 1, 1},
      {"zero length", &same, 3, 1},         {"null path", nullptr, 3, 1},
      {"axis outside 0..2", &kTriangle, 3, 3},
  };
  for (const Case& c : cases) {
    Obj o, ref;
    Build(o, {{0, 0, 0}, {1, 2, 0}, {0, 3, 1}}, {{0, 1, 2}});
    Build(ref, {{0, 0, 0}, {1, 2, 0}, {0, 3, 1}}, {{0, 1, 2}});
    o.Modified = 0;
    EXPECT_EQ(TransformWarpObject(&o, c.path ? c.path->data() : nullptr, c.n, c.axis), 0) << c.name;
    EXPECT_EQ(memcmp(o.Vertices, ref.Vertices, sizeof(CVertex) * 3), 0) << c.name;
    EXPECT_EQ(o.Modified, 0) << c.name;
  }
  EXPECT_EQ(TransformWarpObject(nullptr, kTriangle.data(), 3, 1), 0);
}

}  // namespace warp_test
