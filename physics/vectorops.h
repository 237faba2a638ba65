// The small vector steps every part of the engine shares.
#pragma once

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "foundation/vector.h"
#include "mesh/object/physicobject.h"

// a x b.
inline CVector PhysicCross(const CVector& a, const CVector& b) {
  return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v as a row vector times the 3 x 3 part of M: a direction carried by M.
inline CVector PhysicTurn(const CVector& v, const CMatrix& M) {
  const float* m = M.m;
  return CVector{v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                 v.x * m[2] + v.y * m[6] + v.z * m[10]};
}

// p placed by M (row vector times M), inline: the same sums as p * M.
inline CVector PhysicPlace(const CVector& p, const CMatrix& M) {
  const float* m = M.m;
  return CVector{p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                 p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

// v at unit length; zero stays zero.
inline CVector PhysicUnit(CVector v) {
  PhysicNormalise(v);
  return v;
}

// q at unit length unless it is (nearly) zero, which stays as it is.
inline void PhysicNormaliseQuaternion(CQuaternion& q) {
  const float n2 = q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z;
  if (!(n2 >= 1.1754944e-38f)) return;
  const float k = 1.0f / __builtin_sqrtf(n2);
  q.s *= k, q.x *= k, q.y *= k, q.z *= k;
}

// q = normalise(q + h (0, w) q): q turned at the rate w for 2 h.
inline void PhysicSpin(CQuaternion& q, const CVector& w, float h) {
  CQuaternion spin;
  spin.Init(0, w.x, w.y, w.z);
  const CQuaternion d = HamiltonProduct(spin, q);
  q.s += h * d.s;
  q.x += h * d.x;
  q.y += h * d.y;
  q.z += h * d.z;
  PhysicNormaliseQuaternion(q);
}
