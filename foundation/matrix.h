// CMatrix: the 4x4 float matrix of placements, bones, cameras and projections, with the
// world up vector used by the view and orientation builders.
// Elements are stored row by row (element (r, c) is m[4r + c]); points are row vectors
// multiplied on the left (p' = p·M, translation in m12, m13, m14); builders post-multiply.
#pragma once

#include "foundation/vector.h"

struct CQuaternion;

struct CMatrix {
  float m[16];

  void Id();
  void Egal(const CMatrix& M);
  // this = this·B (B may be this).
  void Mul(const CMatrix& B);
  void Transpose(const CMatrix& M);
  CMatrix Transpose() const;
  // A copy without the translation.
  CMatrix Transform() const;

  // Adds to m12, m13, m14 (no multiplication).
  void Translation(const CVector& v) { m[12] += v.x; m[13] += v.y; m[14] += v.z; }
  void Translation(float x, float y, float z) { m[12] += x; m[13] += y; m[14] += z; }
  CVector Translation() const { return CVector{m[12], m[13], m[14]}; }
  CVector getTranslation() const { return CVector{m[12], m[13], m[14]}; }

  // Post-multiplying builders.
  void Scaling(const CVector& v);
  void Scaling(float x, float y, float z);
  void Rotation(float x, float y, float z);  // radians, Rx·Ry·Rz
  void Rotation(const CVector& v);
  void RotationDegre(float x, float y, float z);
  void RotationDegre(const CVector& v);
  void RotationAngleVecteur(const CVector& axis, float angle);  // unit axis, radians
  void RotationAngleVecteurDegre(const CVector& axis, float angle);
  void Orientation_x(const CVector& pos, const CVector& dir);
  void Orientation_y(const CVector& pos, const CVector& dir);
  void Orientation_z(const CVector& pos, const CVector& dir);
  void Mq(const CQuaternion& q);
  // The 3x3 part takes a, b and c as its three columns; the rest stays.
  void XYZ(const CVector& a, const CVector& b, const CVector& c);
  void OrientationQuaternion(const CQuaternion& q);
  // this = M with its second and third columns negated (elements 1 and 2 of every row):
  // the frame change between a y-down, z-in system and a y-up, z-out one.
  void CFrame(const CMatrix& M);
  // this = diag(a, b, c, d), every other element 0.
  void Diag(float a, float b, float c, float d);

  // Builders that replace the whole matrix.
  void View(const CVector& eye, const CVector& dir, float roll);  // roll in degrees
  void Reflection(float a, float b, float c, float d);
  void ShadowProjection(const CVector4& L, const CPlane& P);

  void Eulers(float* x, float* y, float* z) const;
  void EulersDegrees(float* x, float* y, float* z) const;
  // Rows of this = eigenvectors of the symmetric 3x3 part of M.
  void Jacobi(const CMatrix& M);
  // Cofactors of M's 3x3 part over its determinant: the transpose of its inverse.
  void Inverse3x3(const CMatrix& M);
  CMatrix Inverse3x3() const;
  void Inverse4x4(const CMatrix& M);
  CMatrix Inverse4x4() const;
  float Determinant3x3() const;
  float Trace3x3() const { return m[0] + m[5] + m[10]; }
  float Norme3x3() const;
  CVector getScaling() const;
  CMatrix unScale() const;
  // Columns and rows 0..3; any other index gives the zero vector.
  CVector column(int i) const;
  CVector row(int i) const;
  CVector4 column4(int i) const;
  CVector4 row4(int i) const;
  void mul3x3(const CMatrix& B);
  char* strlog() const;
};

// A·B: A applies first to a row vector.
CMatrix operator*(const CMatrix& A, const CMatrix& B);
// Point transform, translation included.
CVector operator*(const CVector& p, const CMatrix& M);
// Full homogeneous product of a row vector (x, y, z, w).
CVector4 operator*(const CVector4& p, const CMatrix& M);

// World up vector of View and the orientation builders; (0, -1, 0) at start.
extern CVector up;
void Init_WorldUp(float x, float y, float z);
// M(q), the rotation matrix of a quaternion for row vectors.
CMatrix QuaternionMatrix(const CQuaternion& q);
// v = the Euler angles of M in degrees.
void ConvertMatrixToEulersVector(const CMatrix& M, CVector* v);
