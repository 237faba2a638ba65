// CQuaternion: rotations as (s, x, y, z), their Euler, axis-angle and matrix
// conversions and spherical interpolation.
#pragma once

#include "foundation/vector.h"

struct CMatrix;

struct CQuaternion {
  float s, x, y, z;

  void Id() { s = 1.0f; x = 0.0f; y = 0.0f; z = 0.0f; }
  void Init(float ps, float px, float py, float pz) { s = ps; x = px; y = py; z = pz; }
  // Three Euler angles in degrees, the convention of CMatrix::RotationDegre.
  void SetEuler(float ax, float ay, float az);
  // Angle in radians about the axis (normalised here unless it has length 0).
  void AxisAngle(const CVector& axis, float angle);
  // The same with sine and cosine exchanged.
  void AxisAngleSC(const CVector& axis, float angle);
  // Euler angles in radians of Qz(z)·Qy(y)·Qx(x).
  void GetEulers(float& ax, float& ay, float& az) const;
  void GetEulersDeg(float& ax, float& ay, float& az) const;
  void GetAxisAngle(CVector& axis, float& angle) const;
  CQuaternion Conjugate() const;
  // The conjugate divided by the length (the inverse of the normalised quaternion).
  CQuaternion Inverse() const;
  float Norme() const { return __builtin_sqrtf(s * s + x * x + y * y + z * z); }
  // No test for a zero length.
  void Normalise() {
    float k = 1.0f / Norme();
    s *= k; x *= k; y *= k; z *= k;
  }
  float Dot(const CQuaternion& q) const { return s * q.s + x * q.x + y * q.y + z * q.z; }
  // From the rotation part of a matrix.
  void From(const CMatrix& M);
  // this = the interpolation from *a (t = 0) to *b (t = 1).
  void Slerp(const CQuaternion* a, const CQuaternion* b, float t);
  // The rotation matrix M(q).
  CMatrix Transform() const;
  char* strlog() const;
  char* strlogf() const;
};

// The Hamilton product a·b, components (s, x, y, z).
inline CQuaternion HamiltonProduct(const CQuaternion& a, const CQuaternion& b) {
  CQuaternion r;
  r.s = a.s * b.s - a.x * b.x - a.y * b.y - a.z * b.z;
  r.x = a.s * b.x + a.x * b.s + a.y * b.z - a.z * b.y;
  r.y = a.s * b.y - a.x * b.z + a.y * b.s + a.z * b.x;
  r.z = a.s * b.z + a.x * b.y - a.y * b.x + a.z * b.s;
  return r;
}
