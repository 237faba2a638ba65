// CMatrix_MxN: the constraint blocks of joints (links, springs, balls,
// pivots) and of a single contact, one body at a time.
#include "foundation/matrix_mxn.h"

#include "foundation/vector.h"  // Required for: SMALLF, CVector

namespace {

// Lengths as the physics engine takes them: a squared length below the
// smallest normal float is 0, and a zero vector stays zero.
void JacobianNormalise(CVector& v) {
  const float n2 = v.x * v.x + v.y * v.y + v.z * v.z;
  if (n2 < 1.1754944e-38f) {
    v.x = v.y = v.z = 0;
    return;
  }
  const float k = 1.0f / __builtin_sqrtf(n2);
  v.x *= k, v.y *= k, v.z *= k;
}

void JacobianRow(float* row, float a, float b, float c, float d, float e, float f) {
  row[0] = a, row[1] = b, row[2] = c, row[3] = d, row[4] = e, row[5] = f;
}

// Rows 0-2: the anchor point's velocity, with lin on the linear diagonal.
void JacobianPoint(float* m, const CVector& r, float c, float lin) {
  JacobianRow(m, 0, c * r.z, -c * r.y, lin, 0, 0);
  JacobianRow(m + 6, -c * r.z, 0, c * r.x, 0, lin, 0);
  JacobianRow(m + 12, c * r.y, -c * r.x, 0, 0, 0, lin);
}

// The two unit vectors across the hinge axis a: u is minus the world y axis
// with its part along a removed (or +-x when a is along y), w = a x u.
void JacobianHinge(CVector a, CVector& u, CVector& w) {
  JacobianNormalise(a);
  const float limit = 1.0f - SMALLF;
  if (f_abs(a.y) <= limit) {
    u.Init(a.x * a.y, a.y * a.y - 1, a.z * a.y);
    JacobianNormalise(u);
  } else if (a.y >= 0) {
    u.Init(-1, 0, 0);
  } else {
    u.Init(1, 0, 0);
  }
  w.cross(a, u);
  JacobianNormalise(w);
}

int JacobianPivotRows(CMatrix_MxN& J, int rows, const CVector& r, const CVector& a, float c) {
  if (!J.Init(rows, 6)) return 0;
  JacobianPoint(J.m, r, c, c);
  CVector u, w;
  JacobianHinge(a, u, w);
  JacobianRow(J.m + 18, u.x, u.y, u.z, 0, 0, 0);
  JacobianRow(J.m + 24, w.x, w.y, w.z, 0, 0, 0);
  if (rows > 5) JacobianRow(J.m + 30, r.x, r.y, r.z, 0, 0, 0);
  return 1;
}

}  // namespace

int CMatrix_MxN::Jacobian(const CVector& r, float c) { return JacobianSpring(r, c, 1.0f); }

int CMatrix_MxN::JacobianSpring(const CVector& r, float c, float k) {
  if (!Init(4, 6)) return 0;
  JacobianPoint(m, r, c, c * k);
  JacobianRow(m + 18, r.x, r.y, r.z, 0, 0, 0);
  return 1;
}

int CMatrix_MxN::Jacobian3(const CVector& r, float c) {
  if (!Init(3, 6)) return 0;
  JacobianPoint(m, r, c, c);
  return 1;
}

int CMatrix_MxN::JacobianPivot(const CVector& r, const CVector& a, float c) {
  return JacobianPivotRows(*this, 6, r, a, c);
}

int CMatrix_MxN::JacobianPivotFixe(const CVector& r, const CVector& a, float c) {
  return JacobianPivotRows(*this, 5, r, a, c);
}

int CMatrix_MxN::JacobianContact(const CVector& p, const CVector& n, const CVector& q, float c) {
  if (!Init(1, 6)) return 0;
  CVector t;
  t.cross(n, q - p);
  JacobianRow(m, c * n.x, c * n.y, c * n.z, c * t.x, c * t.y, c * t.z);
  return 1;
}
