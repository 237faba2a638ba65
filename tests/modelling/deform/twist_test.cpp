// Twisting about an axis: the lower half blended from the first turn, the upper
// half towards the second, flat objects and key frames.
#include "modelling/deform/twist.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace twist_test {

// A column of points (1, y, 0) for y = 0 .. 4, one face per three in a row.
void Column(CObject3D& o) {
  std::vector<CVector> p;
  for (int i = 0; i <= 8; ++i) p.push_back({1, 0.5f * i, 0});
  std::vector<Tri> t;
  for (int i = 0; i + 2 < (int)p.size(); ++i) t.push_back({i, i + 1, i + 2});
  Build(o, p, t);
}

CVector Turn(const CVector& p, const CVector& axis, float degrees) {
  CMatrix R;
  R.Id();
  R.RotationAngleVecteurDegre(axis, degrees);
  return p * R;
}

void ExpectNear(const CVector& got, const CVector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}


// 90/0 about y on a column from y 0 to 4: the bottom turns by 90 degrees, a
// quarter up is half-way between turned and unturned (nearer the axis), the
// middle and everything above stay.
TEST(Twist, NinetyThenNothing) {
  Obj o;
  Column(o);
  const CVector y{0, 1, 0};
  Twist(&o, 90, 0, y);
  EXPECT_EQ(o.Modified, 1);
  const CVector p0{1, 0, 0}, p1{1, 1, 0};
  ExpectNear(o.Vertices[0].Stok, Turn(p0, y, 90), "bottom");
  EXPECT_NEAR(o.Vertices[0].Stok.dot(p0), 0, 1e-6f) << "a quarter turn";
  ExpectNear(o.Vertices[2].Stok, (Turn(p1, y, 90) + p1) * 0.5f, "a quarter up");
  const CVector q = o.Vertices[2].Stok;
  EXPECT_NEAR(sqrtf(q.x * q.x + q.z * q.z), sqrtf(0.5f), 1e-6f) << "nearer the axis";
  ExpectNear(o.Vertices[4].Stok, CVector{1, 2, 0}, "middle");
  for (int i = 5; i <= 8; ++i) ExpectEq(o.Vertices[i].Stok, {1, 0.5f * i, 0}, "above the middle");
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(o.Vertices[i].coef, 0.5f * i) << "position along the axis";
}

// 20/20: both ends turned alike, the middle not.
TEST(Twist, BothEndsAlike) {
  Obj o;
  Column(o);
  const CVector y{0, 1, 0};
  Twist(&o, 20, 20, y);
  ExpectNear(o.Vertices[0].Stok, Turn(CVector{1, 0, 0}, y, 20), "bottom");
  ExpectNear(o.Vertices[8].Stok, Turn(CVector{1, 4, 0}, y, 20), "top");
  ExpectNear(o.Vertices[4].Stok, CVector{1, 2, 0}, "middle");
  EXPECT_NEAR(o.Vertices[0].Stok.x, o.Vertices[8].Stok.x, 1e-6f);
  EXPECT_NEAR(o.Vertices[0].Stok.z, o.Vertices[8].Stok.z, 1e-6f);
}

// An axis where every vertex has one coordinate moves nothing, exactly; so do a
// zero axis and an object without vertices, all setting Modified.
TEST(Twist, NothingToBlend) {
  struct Case {
    const char* name;
    std::vector<CVector> points;
    CVector axis;
  } cases[] = {
      {"flat about its normal", {{0, 3, 0}, {5, 3, 0}, {0, 3, 5}, {5, 3, 5}}, {0, 1, 0}},
      {"tilted plane about its normal", {{1, -1, 0}, {2.3f, -2.3f, 0.7f}, {-7.1f, 7.1f, 3.3f}, {4.9f, -4.9f, -11}}, {1, 1, 0}},
      {"zero axis", {{0, 0, 0}, {1, 2, 3}, {3, 1, 2}}, {0, 0, 0}},
      {"axis not a number", {{0, 0, 0}, {1, 2, 3}, {3, 1, 2}}, {NAN, 1, 0}},
      {"no vertices", {}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    std::vector<Tri> t;
    for (int i = 0; i + 2 < (int)c.points.size(); ++i) t.push_back({i, i + 1, i + 2});
    Build(o, c.points, t);
    o.Modified = 0;
    Twist(&o, 90, 45, c.axis);
    EXPECT_EQ(o.Modified, 1);
    for (int i = 0; i < o.nVertices; ++i)
      ExpectEq(o.Vertices[i].Stok, {c.points[i].x, c.points[i].y, c.points[i].z}, "unmoved");
  }
  Twist(nullptr, 90, 0, CVector{0, 1, 0});
}

// Key frames take the blend of their own positions: one equal to the rest pose
// ends equal to the twisted vertices.
TEST(Twist, KeyFramesFollow) {
  Obj o;
  Column(o);
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[o.nVertices]();
  for (int i = 0; i < o.nVertices; ++i) o.Keys[0][i].Stok = o.Vertices[i].Stok;
  Twist(&o, 45, 10, CVector{0, 2, 0});  // the axis need not be unit
  for (int i = 0; i < o.nVertices; ++i)
    ExpectEq(o.Keys[0][i].Stok, {o.Vertices[i].Stok.x, o.Vertices[i].Stok.y, o.Vertices[i].Stok.z}, "key");
  ExpectNear(o.Vertices[0].Stok, Turn(CVector{1, 0, 0}, CVector{0, 1, 0}, 45), "unit axis turn");
}

}  // namespace twist_test
