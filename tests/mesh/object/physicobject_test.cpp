// The physics body's current matrices: orientation from its quaternion, then
// its position.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/object/object3d.h"

namespace {

void ExpectPoint(const CVector& got, float x, float y, float z, const char* what) {
  EXPECT_NEAR(got.x, x, 1e-5f) << what;
  EXPECT_NEAR(got.y, y, 1e-5f) << what;
  EXPECT_NEAR(got.z, z, 1e-5f) << what;
}

TEST(PhysicObjectMatrices, NewBodyIsAtTheOriginUnturned) {
  CObject3D obj;
  const CMatrix m = obj.Physic.ActualMatrix();
  const CMatrix r = obj.Physic.ActualOrientationMatrix();
  for (int i = 0; i < 16; ++i) {
    const float id = (i % 5 == 0) ? 1.0f : 0.0f;
    EXPECT_EQ(m.m[i], id) << i;
    EXPECT_EQ(r.m[i], id) << i;
  }
}

TEST(PhysicObjectMatrices, TurnsThenMoves) {
  CPhysicObject body;
  // Half-angle 45 degrees about z: a quarter turn taking x to y (row vectors).
  const float h = std::sqrt(0.5f);
  body.Q.Init(h, 0, 0, h);
  body.Pos.Init(10, 20, 30);

  ExpectPoint(CVector{1, 0, 0} * body.ActualOrientationMatrix(), 0, 1, 0, "x turns to y");
  ExpectPoint(CVector{0, 1, 0} * body.ActualOrientationMatrix(), -1, 0, 0, "y turns to -x");
  // Turned first, then moved: the position itself is not turned.
  ExpectPoint(CVector{1, 0, 0} * body.ActualMatrix(), 10, 21, 30, "world");
  ExpectPoint(CVector{0, 0, 0} * body.ActualMatrix(), 10, 20, 30, "origin goes to the position");

  // The orientation matrix is the world matrix without its translation.
  const CMatrix m = body.ActualMatrix(), r = body.ActualOrientationMatrix();
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(m.m[i], r.m[i]) << i;
  EXPECT_EQ(r.m[12], 0.0f);
  EXPECT_EQ(r.m[13], 0.0f);
  EXPECT_EQ(r.m[14], 0.0f);
}

}  // namespace
