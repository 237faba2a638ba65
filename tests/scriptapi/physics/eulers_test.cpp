// The matrix and Euler built-ins called directly: translations in the script
// matrix's elements 3, 7 and 11, rotations in degrees against the foundation's,
// two rotations combined in degrees and radians, matrices back to angles over
// seeded angles, directions to angles, and records that cannot be written.
#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "physics_fixture.h"
#include "scriptapi/physics/eulers.h"

namespace physics_test {
namespace {

using Eulers = PhysicsTest;

std::vector<float> Matrix(Args& a, int k) { return std::vector<float>(a.Floats(k), a.Floats(k) + 16); }
std::vector<float> Vector(Args& a, int k) { return std::vector<float>(a.Floats(k), a.Floats(k) + 3); }

void ExpectNear(const std::vector<float>& a, const std::vector<float>& b, float tolerance, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], tolerance) << what << " element " << k;
}

// The script matrix of rotation (x, y, z) in degrees.
std::vector<float> Turned(float x, float y, float z) {
  Args a;
  a.Mat().F(x).F(y).F(z);
  EXPECT_EQ(script_matrix_eulers(a.get()), 0);
  return Matrix(a, 0);
}

TEST_F(Eulers, TranslationsSitInElementsThreeSevenAndEleven) {
  Args t;
  t.Mat().F(1).F(2).F(3);
  EXPECT_EQ(script_matrix_translate(t.get()), 0);
  const std::vector<float> m = Matrix(t, 0);
  EXPECT_EQ(m, (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}));
  Args same;
  same.Mat().F(0).F(0).F(0).F(1).F(2).F(3);
  EXPECT_EQ(script_matrix_transform(same.get()), 0);
  EXPECT_EQ(Matrix(same, 0), m) << "zero angles: the translation alone";
  Args p;
  p.Mat(m.data()).Vec();
  EXPECT_EQ(script_convertmatrix_to_position(p.get()), 0);
  EXPECT_EQ(Vector(p, 1), (std::vector<float>{1, 2, 3}));
}

TEST_F(Eulers, RotationsFollowTheFoundationsAndCombine) {
  // A quarter turn about z: script element 1 holds 1 and element 4 holds -1.
  const std::vector<float> z90 = Turned(0, 0, 90);
  EXPECT_NEAR(z90[1], 1, 1e-6f);
  EXPECT_NEAR(z90[4], -1, 1e-6f);
  // Turns and a translation together; two turns; a turn about y then another.
  Args both;
  both.Mat().F(10).F(20).F(30).F(4).F(5).F(6);
  EXPECT_EQ(script_matrix_transform(both.get()), 0);
  std::vector<float> turned = Turned(10, 20, 30);
  turned[3] = 4, turned[7] = 5, turned[11] = 6;
  ExpectNear(Matrix(both, 0), turned, 1e-6f, "transform");
  Args two;
  two.Mat().F(10).F(0).F(0).F(0).F(0).F(30);
  EXPECT_EQ(script_matrix_eulers_two(two.get()), 0);
  Args perso;
  perso.Mat().F(15).Vec(10, 0, 30);
  EXPECT_EQ(script_matrix_eulers_perso(perso.get()), 0);
  Args reference;
  reference.Mat().F(0).F(15).F(0).F(10).F(0).F(30);
  EXPECT_EQ(script_matrix_eulers_two(reference.get()), 0);
  ExpectNear(Matrix(perso, 0), Matrix(reference, 0), 1e-6f, "perso");
  // Combined angles: 30 and 40 degrees about z make 70; both degree names agree;
  // radians give the same turn.
  struct Case {
    std::vector<float> a, b;
  } cases[] = {{{0, 0, 30}, {0, 0, 40}}, {{10, 0, 0}, {0, 0, 30}}, {{5, 25, -40}, {-15, 10, 60}}};
  for (const Case& c : cases) {
    Args deg;
    deg.Vec(c.a[0], c.a[1], c.a[2]).Vec(c.b[0], c.b[1], c.b[2]).Vec();
    EXPECT_EQ(script_combine_eulers(deg.get()), 0);
    const std::vector<float> e = Vector(deg, 2);
    // The combined angles turn as the two turns one after the other.
    Args pair;
    pair.Mat().F(c.a[0]).F(c.a[1]).F(c.a[2]).F(c.b[0]).F(c.b[1]).F(c.b[2]);
    EXPECT_EQ(script_matrix_eulers_two(pair.get()), 0);
    ExpectNear(Turned(e[0], e[1], e[2]), Matrix(pair, 0), 1e-4f, "combined");
    const float r = 1 / 57.295776f;
    Args rad;
    rad.Vec(c.a[0] * r, c.a[1] * r, c.a[2] * r).Vec(c.b[0] * r, c.b[1] * r, c.b[2] * r).Vec();
    EXPECT_EQ(script_combine_eulers_rad(rad.get()), 0);
    ExpectNear(Vector(rad, 2), {e[0] * r, e[1] * r, e[2] * r}, 1e-4f, "radians");
  }
  Args z;
  z.Vec(0, 0, 30).Vec(0, 0, 40).Vec();
  script_combine_eulers(z.get());
  ExpectNear(Vector(z, 2), {0, 0, 70}, 1e-4f, "30 + 40");
}

TEST_F(Eulers, MatricesGiveBackTheirAngles) {
  std::mt19937 rng(85);
  std::uniform_real_distribution<float> any(-170, 170), tilt(-87, 87);
  for (int k = 0; k < 200; ++k) {
    const float x = any(rng), y = tilt(rng), z = any(rng);
    Args a;
    a.Mat(Turned(x, y, z).data()).Vec();
    EXPECT_EQ(script_convertmatrix_to_eulers(a.get()), 0);
    ExpectNear(Vector(a, 1), {x, y, z}, 1e-3f, std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
  }
}

TEST_F(Eulers, DirectionsGiveTheAnglesThatTurnTheirAxisOntoThem) {
  const CVector dirs[] = {{1, 2, 3}, {0, 0, -4}, {-1, 0.5f, 0}, {0.2f, -1, 0.3f}};
  for (const CVector& d : dirs)
    for (int axis = 0; axis < 3; ++axis) {
      Args a;
      a.Vec(d.x, d.y, d.z).I(axis).Vec();
      EXPECT_EQ(script_convertvector_to_eulers(a.get()), 0);
      const std::vector<float> e = Vector(a, 2);
      const std::vector<float> m = Turned(e[0], e[1], e[2]);
      CVector u = d;
      u.Normalise();
      // The axis's image under the turn: column `axis` of the script matrix.
      ExpectNear({m[size_t(axis)], m[size_t(4 + axis)], m[size_t(8 + axis)]}, {u.x, u.y, u.z}, 1e-3f,
                 "axis " + std::to_string(axis));
    }
  // Another orientation, or no direction at all: the identity's angles.
  for (auto c : {std::vector<float>{1, 2, 3, 3}, {1, 2, 3, -1}, {0, 0, 0, 0}, {0, 0, 0, 2}}) {
    Args a;
    a.Vec(c[0], c[1], c[2]).I(int(c[3])).Vec(9, 9, 9);
    EXPECT_EQ(script_convertvector_to_eulers(a.get()), 0);
    EXPECT_EQ(Vector(a, 2), (std::vector<float>{0, 0, 0})) << c[3];
  }
}

TEST_F(Eulers, RecordsThatCannotBeWrittenAreRefused) {
  struct Case {
    int (*call)(Variable*);
    const char* name;
  } cases[] = {{script_matrix_translate, "matrixTranslate"},
               {script_matrix_eulers, "matrixEulers"},
               {script_convertmatrix_to_position, "convertMatrixToPosition"},
               {script_convertmatrix_to_eulers, "convertMatrixToEulers"}};
  for (const Case& c : cases) {
    ClearErrors();
    Args a;
    a.V(std::vector<float>(16, 0.0f), 12).Vec().F(0);  // a matrix record of a vector's size
    EXPECT_EQ(c.call(a.get()), 0);
    EXPECT_EQ(Error(), "Pointer is invalid.") << c.name;
    EXPECT_EQ(ErrorFn(), c.name);
  }
}

}  // namespace
}  // namespace physics_test
