// Tests of CQuaternion: Euler and axis-angle conversions, matrices and slerp.
#include "foundation/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/matrix.h"

namespace {

const float kPi = 3.14159265358979f;

CQuaternion Q(float s, float x, float y, float z) { return CQuaternion{s, x, y, z}; }

void ExpectQuat(const CQuaternion& q, const CQuaternion& want, float tol, const char* what) {
  EXPECT_NEAR(q.s, want.s, tol) << what;
  EXPECT_NEAR(q.x, want.x, tol) << what;
  EXPECT_NEAR(q.y, want.y, tol) << what;
  EXPECT_NEAR(q.z, want.z, tol) << what;
}

// q or -q: both are the same rotation.
void ExpectSameRotation(const CQuaternion& q, const CQuaternion& want, float tol, const char* what) {
  float sign = q.Dot(want) < 0 ? -1.0f : 1.0f;
  ExpectQuat(Q(sign * q.s, sign * q.x, sign * q.y, sign * q.z), want, tol, what);
}

void ExpectMatrixNear(const CMatrix& a, const CMatrix& b, float tol, const char* what) {
  for (int i = 0; i < 16; i++) EXPECT_NEAR(a.m[i], b.m[i], tol) << what << " element " << i;
}

}  // namespace

TEST(MathsQuaternion, EulerAngles) {
  CQuaternion q;
  q.SetEuler(10, 20, 30);
  float x, y, z;
  q.GetEulersDeg(x, y, z);
  EXPECT_NEAR(x, -10, 1e-4f);
  EXPECT_NEAR(y, -20, 1e-4f);
  EXPECT_NEAR(z, -30, 1e-4f);
  q.GetEulers(x, y, z);
  EXPECT_NEAR(y, -20 * kPi / 180, 1e-6f);

  // The middle angle is clamped at the poles.
  q.SetEuler(0, 90, 0);
  q.GetEulersDeg(x, y, z);
  EXPECT_NEAR(std::fabs(y), 90, 0.05f);  // asin is steep near 1
  CQuaternion pole = Q(0.70710678f, 0, -0.70710678f, 0);  // t = -1 (within rounding)
  pole.GetEulers(x, y, z);
  EXPECT_FALSE(std::isnan(y));
  EXPECT_NEAR(y, -1.5707964f, 1e-3f);

  // M of SetEuler(x, y, z) is the matrix RotationDegre(x, y, z) multiplies by.
  const float angles[][3] = {{10, 20, 30}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {-45, 120, 200}, {33, -71, 5}};
  for (const auto& a : angles) {
    CQuaternion e;
    e.SetEuler(a[0], a[1], a[2]);
    CMatrix r;
    r.Id();
    r.RotationDegre(a[0], a[1], a[2]);
    ExpectMatrixNear(e.Transform(), r, 2e-6f, "SetEuler vs RotationDegre");
  }
}

TEST(MathsQuaternion, AxisAngle) {
  CQuaternion q;
  q.AxisAngle(CVector{2, 0, 0}, kPi / 2);  // the axis is normalised
  ExpectQuat(q, Q(0.70710678f, 0.70710678f, 0, 0), 1e-6f, "AxisAngle");
  // Its matrix turns +y onto +z, the opposite sense of RotationDegre(90, 0, 0).
  CVector p = CVector{0, 1, 0} * q.Transform();
  EXPECT_NEAR(p.x, 0, 1e-6f);
  EXPECT_NEAR(p.y, 0, 1e-6f);
  EXPECT_NEAR(p.z, 1, 1e-6f);
  CMatrix r;
  r.Id();
  r.RotationDegre(90, 0, 0);
  EXPECT_NEAR((CVector{0, 1, 0} * r).z, -1, 1e-6f);

  q.AxisAngle(CVector{0, 0, 0}, 1.0f);  // zero axis used as is
  ExpectQuat(q, Q(std::cos(0.5f), 0, 0, 0), 1e-7f, "zero axis");
  q.AxisAngleSC(CVector{0, 0, 3}, 1.0f);
  ExpectQuat(q, Q(std::sin(0.5f), 0, 0, std::cos(0.5f)), 1e-7f, "AxisAngleSC");

  struct Row {
    const char* name;
    CQuaternion q;
    CVector axis;
    float angle;
  } rows[] = {
      {"half turn about z", Q(std::cos(kPi / 2), 0, 0, 1), {0, 0, 1}, kPi},
      {"identity", Q(1, 0, 0, 0), {1, 0, 0}, 0},
      {"s < 0: angle above pi, axis kept", Q(-0.5f, 0, 0.8660254f, 0), {0, 1, 0}, 2 * std::acos(-0.5f)},
      {"unnormalised vector part", Q(0.5f, 0.3f, 0.4f, 0), {0.6f, 0.8f, 0}, 2 * std::acos(0.5f)},
  };
  for (const Row& r2 : rows) {
    CVector axis;
    float angle;
    r2.q.GetAxisAngle(axis, angle);
    EXPECT_NEAR(angle, r2.angle, 1e-5f) << r2.name;
    EXPECT_NEAR(axis.x, r2.axis.x, 1e-5f) << r2.name;
    EXPECT_NEAR(axis.y, r2.axis.y, 1e-5f) << r2.name;
    EXPECT_NEAR(axis.z, r2.axis.z, 1e-5f) << r2.name;
  }
}

TEST(MathsQuaternion, NormsAndInverses) {
  CQuaternion q = Q(2, 0, 0, 0);
  ExpectQuat(q.Inverse(), Q(1, 0, 0, 0), 0, "Inverse of (2, 0, 0, 0)");
  q = Q(1, 2, -2, 4);
  EXPECT_EQ(q.Norme(), 5.0f);
  ExpectQuat(q.Conjugate(), Q(1, -2, 2, -4), 0, "Conjugate");
  ExpectQuat(q.Inverse(), Q(0.2f, -0.4f, 0.4f, -0.8f), 1e-7f, "Inverse divides by the length");
  ExpectQuat(q, Q(1, 2, -2, 4), 0, "this unchanged");
  EXPECT_EQ(q.Dot(Q(1, 1, 1, 1)), 5.0f);
  q.Normalise();
  ExpectQuat(q, Q(0.2f, 0.4f, -0.4f, 0.8f), 1e-7f, "Normalise");
  CQuaternion id;
  id.Init(5, 6, 7, 8);
  id.Id();
  ExpectQuat(id, Q(1, 0, 0, 0), 0, "Id");
}

TEST(MathsQuaternion, FromMatrix) {
  // Each branch of the trace test: s, x, y and z dominant; half turns have T near 0.
  const CQuaternion qs[] = {
      Q(0.9f, 0.1f, -0.3f, 0.2f), Q(0.1f, 0.9f, 0.3f, -0.2f), Q(0.05f, -0.2f, 0.95f, 0.1f),
      Q(0.02f, 0.1f, -0.2f, -0.97f), Q(0, 0.6f, 0.8f, 0), Q(0, 0, 0, 1), Q(-0.3f, 0.5f, 0.5f, 0.6f),
  };
  for (CQuaternion q : qs) {
    q.Normalise();
    CQuaternion back;
    back.From(q.Transform());
    ExpectSameRotation(back, q, 1e-5f, "From(M(q))");
    EXPECT_NEAR(back.Norme(), 1, 1e-6f);
  }
  CQuaternion half;
  half.From(Q(0, 0.6f, 0.8f, 0).Transform());
  ExpectSameRotation(half, Q(0, 0.6f, 0.8f, 0), 1e-6f, "half turn");

  // Mq and OrientationQuaternion post-multiply by M(q).
  CQuaternion q = Q(0.9f, 0.1f, -0.3f, 0.2f);
  q.Normalise();
  CMatrix a, b;
  a.Id();
  a.Translation(1, 2, 3);
  b = a;
  a.Mq(q);
  b.OrientationQuaternion(q);
  ExpectMatrixNear(a, b, 0, "Mq == OrientationQuaternion");
  CMatrix t;
  t.Id();
  t.Translation(1, 2, 3);
  ExpectMatrixNear(a, t * q.Transform(), 0, "this = this * M(q)");
}

TEST(MathsQuaternion, Slerp) {
  CQuaternion a = Q(1, 0, 0, 0), b, r;
  b.AxisAngle(CVector{0, 0, 1}, 1.0f);
  r.Slerp(&a, &b, 0);
  ExpectQuat(r, a, 1e-6f, "t = 0");
  r.Slerp(&a, &b, 1);
  ExpectQuat(r, b, 1e-6f, "t = 1");
  CQuaternion half;
  half.AxisAngle(CVector{0, 0, 1}, 0.5f);
  r.Slerp(&a, &b, 0.5f);
  ExpectQuat(r, half, 1e-6f, "half way");
  r.Slerp(&a, &b, 0.25f);
  half.AxisAngle(CVector{0, 0, 1}, 0.25f);
  ExpectQuat(r, half, 1e-6f, "quarter way");

  // Negative dot: the path ends at -b.
  CQuaternion nb = Q(-b.s, -b.x, -b.y, -b.z);
  r.Slerp(&a, &nb, 1);
  ExpectQuat(r, b, 1e-6f, "t = 1 gives -(-b)");
  r.Slerp(&a, &nb, 0);
  ExpectQuat(r, a, 1e-6f, "t = 0 with negative dot");
  r.Slerp(&a, &nb, 0.5f);
  EXPECT_NEAR(r.Norme(), 1, 1e-6f);

  for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
    r.Slerp(&b, &b, t);
    ExpectQuat(r, b, 1e-6f, "a = b");
  }

  // Opposite quaternions turn through p = (0, 0, 0, 1).
  CQuaternion m = Q(-1, 0, 0, 0);
  r.Slerp(&a, &m, 0.5f);
  ExpectQuat(r, Q(0.70710678f, 0, 0, -0.70710678f), 1e-6f, "opposite");

  // The result may be one of the inputs.
  r = a;
  r.Slerp(&r, &b, 1);
  ExpectQuat(r, b, 1e-6f, "aliased");
}

TEST(MathsQuaternion, LogText) {
  CQuaternion q = Q(1, 0.5f, -0.25f, 2);
  EXPECT_STREQ(q.strlog(), "s:1.00000 n:0.50000 -0.25000 2.00000");
  EXPECT_STREQ(q.strlogf(), "1.00000 0.50000 -0.25000 2.00000");
}
