// Sphere, ball and cylinder contact tests: limits, normals, points and the
// contact lists they leave.
#include <gtest/gtest.h>

#include <memory>

#include "physics/physic.h"
#include "physics/spheretests.h"

namespace {

struct BallsScene {
  std::unique_ptr<CPhysic> env{new CPhysic};
  CPhysicObject bodies[4];

  int Sphere(int i, CVector p, float r) {
    bodies[i].IsASphere();
    bodies[i].position = p;
    bodies[i].radius = r;
    return env->NewObject(&bodies[i]);
  }
  int Cylinder(int i, CVector p, float r, float len, CVector axis, const CMatrix& turn) {
    bodies[i].InitCylinder(r, len, axis);
    bodies[i].IsACylinder();
    bodies[i].position = p;
    bodies[i].radius = r;
    bodies[i].length = len;
    bodies[i].orientationMatrix = turn;
    return env->NewObject(&bodies[i]);
  }
  CContactList& List() { return env->contacts[0]; }
};

void BallsExpectNear(const CVector& a, const CVector& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(PhysicBalls, SphereAgainstSphere) {
  struct Case {
    const char* what;
    CVector p1;
    float r1;
    CVector p2;
    float r2;
    int hit;
    CVector normal, point;
  };
  const Case cases[] = {
      {"exactly r1 + r2 apart", {0, 0, 0}, 1, {3, 0, 0}, 2, 0, {}, {}},
      {"apart", {0, 0, 0}, 1, {0, 0, 3.5f}, 2, 0, {}, {}},
      {"overlapping", {0, 0, 0}, 1, {2.5f, 0, 0}, 2, 1, {-1, 0, 0}, {1, 0, 0}},
      {"body 2 above", {1, 2, 3}, 0.5f, {1, 1, 3}, 1, 1, {0, 1, 0}, {1, 1.5f, 3}},
      {"one centre", {1, 2, 3}, 1, {1, 2, 3}, 2, 1, {0, 0, 0}, {1, 2, 3}},
  };
  for (const Case& k : cases) {
    BallsScene s;
    const int a = s.Sphere(0, k.p1, k.r1), b = s.Sphere(1, k.p2, k.r2);
    EXPECT_EQ(s.env->IsSphere1CollidingSphere2(a, b, 0, 0), k.hit) << k.what;
    EXPECT_EQ(s.List().Count(), 0) << k.what;
    EXPECT_EQ(s.env->IsSphere1CollidingSphere2(a, b, 1, 0), k.hit) << k.what;
    ASSERT_EQ(s.List().Count(), k.hit) << k.what;
    if (!k.hit) continue;
    const CContact& c = s.List()[0];
    EXPECT_EQ(c.kind, CONTACT_BODY) << k.what;
    EXPECT_EQ(c.other, b) << k.what;
    EXPECT_EQ(c.depth, 0.0f) << k.what;
    BallsExpectNear(c.normal, k.normal, k.what);
    BallsExpectNear(c.point, k.point, k.what);
  }
}

TEST(PhysicBalls, BallFormsAgainstSpheresAndBalls) {
  // Spheres: body 0 at the origin (radius 1), body 1 at (5, 0, 0) (radius 3).
  enum { kBallSphere, kSphereBall, kBallBall };
  struct Case {
    const char* what;
    int form;
    CVector c1;
    float r1;
    CVector c2;
    float r2;
    int hit;
    CVector normal, point;
  };
  const Case cases[] = {
      {"balls 1 then 3", kBallBall, {0, 0, 0}, 1, {5, 0, 0}, 3, 1, {-1, 0, 0}, {1, 0, 0}},
      {"balls 3 then 1", kBallBall, {0, 0, 0}, 3, {5, 0, 0}, 1, 0, {}, {}},
      {"balls at twice r2", kBallBall, {0, 0, 0}, 9, {0, 2, 0}, 1, 0, {}, {}},
      {"balls at one centre", kBallBall, {1, 1, 1}, 2, {1, 1, 1}, 1, 1, {0, 0, 0}, {1, 1, 1}},
      {"ball reaching sphere 1", kBallSphere, {0, 0, 1.5f}, 1, {}, 0, 1, {0, 0, 1}, {0, 0, 0.5f}},
      {"ball at r + 1", kBallSphere, {0, 0, 2}, 1, {}, 0, 0, {}, {}},
      {"ball on sphere 1's centre", kBallSphere, {0, 0, 0}, 1, {}, 0, 1, {0, 0, 0}, {0, 0, 0}},
      {"sphere 0 reaching a ball", kSphereBall, {}, 0, {0, -1.5f, 0}, 1, 1, {0, 1, 0}, {0, -1, 0}},
      {"sphere 0 at r + 1 of a ball", kSphereBall, {}, 0, {0, -2, 0}, 1, 0, {}, {}},
  };
  for (const Case& k : cases) {
    BallsScene s;
    const int a = s.Sphere(0, {0, 0, 0}, 1), b = s.Sphere(1, {5, 0, 0}, 3);
    auto run = [&](int mode) {
      switch (k.form) {
        case kBallSphere:
          return s.env->IsBall1CollidingSphere2(b, a, k.c1, k.r1, mode, 3);
        case kSphereBall:
          return s.env->IsSphere1CollidingBall2(a, b, k.c2, k.r2, mode, 3);
        default:
          return s.env->IsBall1CollidingBall2(a, b, k.c1, k.r1, k.c2, k.r2, mode, 3);
      }
    };
    const int other = k.form == kBallSphere ? a : b;
    EXPECT_EQ(run(0), k.hit) << k.what;
    EXPECT_EQ(s.env->contacts[3].Count(), 0) << k.what;
    EXPECT_EQ(run(1), k.hit) << k.what;
    ASSERT_EQ(s.env->contacts[3].Count(), k.hit) << k.what;
    if (!k.hit) continue;
    const CContact& c = s.env->contacts[3][0];
    EXPECT_EQ(c.kind, CONTACT_BODY) << k.what;
    EXPECT_EQ(c.other, other) << k.what;
    BallsExpectNear(c.normal, k.normal, k.what);
    BallsExpectNear(c.point, k.point, k.what);
  }
}

TEST(PhysicBalls, CylinderAgainstBall) {
  // Radius 1 and length 4 along z, at the origin.
  struct Case {
    const char* what;
    CVector centre;
    float r;
    int hit;
  };
  const Case cases[] = {
      {"beside the side", {1.5f, 0, 0}, 0.6f, 1},
      {"at the radial limit", {0, 1.6f, 0}, 0.6f, 0},
      {"over an end", {0, 0, 2.5f}, 0.6f, 1},
      {"at the axial limit", {0, 0, -2.6f}, 0.6f, 0},
      // 0.71 from the rim but inside both limits.
      {"past the rim", {1.5f, 0, 2.5f}, 0.6f, 1},
      {"far", {4, 4, 0}, 0.6f, 0},
  };
  CMatrix id;
  id.Id();
  for (const Case& k : cases) {
    BallsScene s;
    const int c = s.Cylinder(0, {0, 0, 0}, 1, 4, {0, 0, 1}, id);
    const int b = s.Sphere(1, {9, 9, 9}, 1);
    EXPECT_EQ(s.env->IsCylinder1CollidingBall2(c, b, k.centre, k.r, 0, 0), k.hit) << k.what;
    EXPECT_EQ(s.env->IsCylinder1CollidingBall2(c, b, k.centre, k.r, 1, 0), k.hit) << k.what;
    ASSERT_EQ(s.List().Count(), k.hit) << k.what;
    if (!k.hit) continue;
    // Towards the cylinder's centre, the point on the ball's surface.
    CVector n = CVector{0, 0, 0} - k.centre;
    PhysicNormalise(n);
    BallsExpectNear(s.List()[0].normal, n, k.what);
    BallsExpectNear(s.List()[0].point, k.centre + n * k.r, k.what);
    EXPECT_EQ(s.List()[0].other, b) << k.what;
    EXPECT_EQ(s.List()[0].kind, CONTACT_BODY) << k.what;
  }
}

TEST(PhysicBalls, CylinderAxisFollowsTheOrientation) {
  CMatrix turn;
  turn.Id();
  turn.RotationDegre(0, 90, 0);
  CVector u = CVector{0, 0, 1} * turn;
  ASSERT_NEAR(PhysicLength(u), 1.0f, 1e-5f);
  BallsScene s;
  const CVector p{1, 2, 3};
  const int c = s.Cylinder(0, p, 1, 4, {0, 0, 1}, turn);
  const int b = s.Sphere(1, {9, 9, 9}, 1);
  EXPECT_EQ(s.env->IsCylinder1CollidingBall2(c, b, p + u * 2.5f, 0.6f, 0, 0), 1);
  // Along the unturned axis the ball is 2.5 from the turned one.
  EXPECT_EQ(s.env->IsCylinder1CollidingBall2(c, b, p + CVector{0, 0, 2.5f}, 0.6f, 0, 0), 0);
  // No axis: no solid.
  s.bodies[0].cylinderAxis = {0, 0, 0};
  EXPECT_EQ(s.env->IsCylinder1CollidingBall2(c, b, p, 0.6f, 1, 0), 0);
  EXPECT_EQ(s.List().Count(), 0);
  // A ball on the cylinder's centre is caught; its contact has no direction.
  s.bodies[0].cylinderAxis = {0, 0, 1};
  EXPECT_EQ(s.env->IsCylinder1CollidingBall2(c, b, p, 0.6f, 1, 0), 1);
  ASSERT_EQ(s.List().Count(), 1);
  BallsExpectNear(s.List()[0].normal, {0, 0, 0}, "one centre");
  BallsExpectNear(s.List()[0].point, p, "one centre");
}

TEST(PhysicBalls, BallAgainstCylinderReadsFromTheBall) {
  CMatrix id;
  id.Id();
  BallsScene s;
  const int c = s.Cylinder(0, {0, 0, 0}, 1, 4, {0, 0, 1}, id);
  const int b = s.Sphere(1, {9, 9, 9}, 1);
  // An earlier entry stays as it was, with or without a hit.
  CContact* first = s.List().Append();
  first->normal = {0, 0, 1};
  first->other = 7;
  EXPECT_EQ(s.env->IsBall1CollidingCylinder2(b, c, {3, 0, 0}, 0.6f, 1, 0), 0);
  EXPECT_EQ(s.env->IsBall1CollidingCylinder2(b, c, {1.5f, 0, 0}, 0.6f, 0, 0), 1);
  ASSERT_EQ(s.List().Count(), 1);
  EXPECT_EQ(s.env->IsBall1CollidingCylinder2(b, c, {1.5f, 0, 0}, 0.6f, 1, 0), 1);
  ASSERT_EQ(s.List().Count(), 2);
  BallsExpectNear(s.List()[0].normal, {0, 0, 1}, "earlier entry");
  EXPECT_EQ(s.List()[0].other, 7);
  // Towards the ball, naming the cylinder.
  BallsExpectNear(s.List()[1].normal, {1, 0, 0}, "swapped");
  BallsExpectNear(s.List()[1].point, {0.9f, 0, 0}, "swapped");
  EXPECT_EQ(s.List()[1].other, c);
}

TEST(PhysicBalls, OutOfRangeBodiesAndSlotsAnswerZero) {
  BallsScene s;
  const int a = s.Sphere(0, {0, 0, 0}, 1), b = s.Sphere(1, {0.5f, 0, 0}, 1);
  const int pairs[][3] = {{a, b, PHYSIC_SLOTS}, {a, b, -1}, {a, 2, 0}, {-1, b, 0}};
  for (const auto& p : pairs) {
    EXPECT_EQ(s.env->IsSphere1CollidingSphere2(p[0], p[1], 1, p[2]), 0);
    EXPECT_EQ(s.env->IsBall1CollidingBall2(p[0], p[1], {0, 0, 0}, 1, {0, 0, 0}, 1, 1, p[2]), 0);
    EXPECT_EQ(s.env->IsSphere1CollidingBall2(p[0], p[1], {0, 0, 0}, 1, 1, p[2]), 0);
    EXPECT_EQ(s.env->IsBall1CollidingCylinder2(p[0], p[1], {0, 0, 0}, 1, 1, p[2]), 0);
  }
  EXPECT_EQ(s.List().Count(), 0);
}

TEST(PhysicBalls, ProjectionAndQuadratic) {
  struct Proj {
    CVector p, a, u, foot;
  };
  const Proj projections[] = {
      {{1, 2, 3}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}},
      {{4, 0, 0}, {1, 1, 0}, {0.6f, 0.8f, 0}, {1.6f, 1.8f, 0}},
      {{1, 2, 3}, {5, 5, 5}, {0, 0, 0}, {5, 5, 5}},
  };
  for (const Proj& k : projections) BallsExpectNear(ProjectionPointSurAxe(k.p, k.a, k.u), k.foot, "foot");
  struct Quad {
    float a, b, c, x1, x2, delta;
  };
  // x1, x2 stay at 9 when there is no root to give.
  const Quad quads[] = {
      {1, -3, 2, 2, 1, 1},
      {2, 0, -8, 2, -2, 64},
      {1, 0, 1, 9, 9, -4},
      {0, 2, -4, 2, 2, 4},
      {0, 0, 1, 9, 9, 0},
  };
  for (const Quad& k : quads) {
    float x1 = 9, x2 = 9, d = 0;
    ResoudAttBtC(k.a, k.b, k.c, &x1, &x2, &d);
    EXPECT_FLOAT_EQ(x1, k.x1) << k.a << " " << k.b << " " << k.c;
    EXPECT_FLOAT_EQ(x2, k.x2) << k.a << " " << k.b << " " << k.c;
    EXPECT_FLOAT_EQ(d, k.delta) << k.a << " " << k.b << " " << k.c;
  }
}

}  // namespace
