// CMatrix: products, builders, Euler extraction, Jacobi eigenvectors and inverses,
// and the world up vector.
#include "foundation/matrix.h"

#include <math.h>    // Required for: sinf(), cosf(), atan2f(), asinf(), atanf(), sqrtf()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memcpy(), memset()

#include "foundation/quaternion.h"

CVector up = {0.0f, -1.0f, 0.0f};

void Init_WorldUp(float x, float y, float z) { up.Init(x, y, z); }

static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

CMatrix operator*(const CMatrix& A, const CMatrix& B) {
  CMatrix R;
  const float* a = A.m;
  const float* b = B.m;
  for (int i = 0; i < 4; i++) {
    const float* ar = a + 4 * i;
    for (int j = 0; j < 4; j++)
      R.m[4 * i + j] = ar[0] * b[j] + ar[1] * b[4 + j] + ar[2] * b[8 + j] + ar[3] * b[12 + j];
  }
  return R;
}

CVector operator*(const CVector& p, const CMatrix& M) {
  const float* m = M.m;
  return CVector{p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
                 p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                 p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

CVector4 operator*(const CVector4& p, const CMatrix& M) {
  const float* m = M.m;
  return CVector4{p.x * m[0] + p.y * m[4] + p.z * m[8] + p.w * m[12],
                  p.x * m[1] + p.y * m[5] + p.z * m[9] + p.w * m[13],
                  p.x * m[2] + p.y * m[6] + p.z * m[10] + p.w * m[14],
                  p.x * m[3] + p.y * m[7] + p.z * m[11] + p.w * m[15]};
}

void CMatrix::Id() { memcpy(m, kIdentity, sizeof(m)); }

void CMatrix::Egal(const CMatrix& M) { memmove(m, M.m, sizeof(m)); }

void CMatrix::Mul(const CMatrix& B) { *this = *this * B; }

void CMatrix::Transpose(const CMatrix& M) {
  CMatrix src = M;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) m[4 * r + c] = src.m[4 * c + r];
}

CMatrix CMatrix::Transpose() const {
  CMatrix T;
  T.Transpose(*this);
  return T;
}

CMatrix CMatrix::Transform() const {
  CMatrix T = *this;
  T.m[12] = T.m[13] = T.m[14] = 0.0f;
  return T;
}

void CMatrix::Scaling(const CVector& v) { Scaling(v.x, v.y, v.z); }

void CMatrix::Scaling(float x, float y, float z) {
  CMatrix S;
  S.Id();
  S.m[0] = x;
  S.m[5] = y;
  S.m[10] = z;
  Mul(S);
}

void CMatrix::Rotation(float x, float y, float z) {
  float cx = cosf(x), sx = sinf(x);
  float cy = cosf(y), sy = sinf(y);
  float cz = cosf(z), sz = sinf(z);
  CMatrix R;
  memset(R.m, 0, sizeof(R.m));
  R.m[0] = cy * cz;
  R.m[1] = -cy * sz;
  R.m[2] = sy;
  R.m[4] = cx * sz + sx * sy * cz;
  R.m[5] = cx * cz - sx * sy * sz;
  R.m[6] = -sx * cy;
  R.m[8] = sx * sz - cx * sy * cz;
  R.m[9] = sx * cz + cx * sy * sz;
  R.m[10] = cx * cy;
  R.m[15] = 1.0f;
  Mul(R);
}

void CMatrix::Rotation(const CVector& v) { Rotation(v.x, v.y, v.z); }

void CMatrix::RotationDegre(float x, float y, float z) {
  Rotation(x * 0.017453294f, y * 0.017453294f, z * 0.017453294f);
}

void CMatrix::RotationDegre(const CVector& v) { RotationDegre(v.x, v.y, v.z); }

void CMatrix::RotationAngleVecteur(const CVector& axis, float angle) {
  float c = cosf(angle), s = sinf(angle), t = 1.0f - c;
  float x = axis.x, y = axis.y, z = axis.z;
  CMatrix A;
  memset(A.m, 0, sizeof(A.m));
  A.m[0] = x * x * t + c;
  A.m[1] = x * y * t + z * s;
  A.m[2] = x * z * t - y * s;
  A.m[4] = x * y * t - z * s;
  A.m[5] = y * y * t + c;
  A.m[6] = y * z * t + x * s;
  A.m[8] = x * z * t + y * s;
  A.m[9] = y * z * t - x * s;
  A.m[10] = z * z * t + c;
  A.m[15] = 1.0f;
  Mul(A);
}

void CMatrix::RotationAngleVecteurDegre(const CVector& axis, float angle) {
  RotationAngleVecteur(axis, angle * 0.017453294f);
}

// The frame of the orientation builders: d along dir, u toward the up vector, w = d × u.
static void orientation_frame(const CVector& dir, CVector* d, CVector* u, CVector* w) {
  *d = dir;
  d->Normalise();
  CVector u0 = up;
  if (f_abs(d->dot(u0)) > 0.9999f) u0.Init(up.z, up.x, up.y);
  *u = u0 - d->dot(u0) * *d;
  u->Normalise();
  w->cross(*d, *u);
  w->Normalise();
}

static void post_frame(CMatrix* self, const CVector& r0, const CVector& r1, const CVector& r2,
                       const CVector& pos) {
  CMatrix O;
  O.m[0] = r0.x; O.m[1] = r0.y; O.m[2] = r0.z; O.m[3] = 0.0f;
  O.m[4] = r1.x; O.m[5] = r1.y; O.m[6] = r1.z; O.m[7] = 0.0f;
  O.m[8] = r2.x; O.m[9] = r2.y; O.m[10] = r2.z; O.m[11] = 0.0f;
  O.m[12] = pos.x; O.m[13] = pos.y; O.m[14] = pos.z; O.m[15] = 1.0f;
  self->Mul(O);
}

void CMatrix::Orientation_x(const CVector& pos, const CVector& dir) {
  CVector d, u, w;
  orientation_frame(dir, &d, &u, &w);
  post_frame(this, d, u, w, pos);
}

void CMatrix::Orientation_y(const CVector& pos, const CVector& dir) {
  CVector d, u, w;
  orientation_frame(dir, &d, &u, &w);
  post_frame(this, w, d, u, pos);
}

void CMatrix::Orientation_z(const CVector& pos, const CVector& dir) {
  CVector d, u, w;
  orientation_frame(dir, &d, &u, &w);
  post_frame(this, u, w, d, pos);
}

CMatrix QuaternionMatrix(const CQuaternion& q) {
  float s = q.s, x = q.x, y = q.y, z = q.z;
  CMatrix R;
  R.m[0] = 1.0f - 2.0f * (y * y + z * z);
  R.m[1] = 2.0f * (x * y + s * z);
  R.m[2] = 2.0f * (x * z - s * y);
  R.m[3] = 0.0f;
  R.m[4] = 2.0f * (x * y - s * z);
  R.m[5] = 1.0f - 2.0f * (x * x + z * z);
  R.m[6] = 2.0f * (y * z + s * x);
  R.m[7] = 0.0f;
  R.m[8] = 2.0f * (x * z + s * y);
  R.m[9] = 2.0f * (y * z - s * x);
  R.m[10] = 1.0f - 2.0f * (x * x + y * y);
  R.m[11] = 0.0f;
  R.m[12] = R.m[13] = R.m[14] = 0.0f;
  R.m[15] = 1.0f;
  return R;
}

void CMatrix::Mq(const CQuaternion& q) { Mul(QuaternionMatrix(q)); }

void CMatrix::XYZ(const CVector& a, const CVector& b, const CVector& c) {
  m[0] = a.x, m[4] = a.y, m[8] = a.z;
  m[1] = b.x, m[5] = b.y, m[9] = b.z;
  m[2] = c.x, m[6] = c.y, m[10] = c.z;
}

void CMatrix::OrientationQuaternion(const CQuaternion& q) { Mul(QuaternionMatrix(q)); }

void CMatrix::CFrame(const CMatrix& M) {
  for (int i = 0; i < 16; i++) m[i] = ((i & 3) == 1 || (i & 3) == 2) ? -M.m[i] : M.m[i];
}

void CMatrix::Diag(float a, float b, float c, float d) {
  memset(m, 0, sizeof(m));
  m[0] = a;
  m[5] = b;
  m[10] = c;
  m[15] = d;
}

void CMatrix::View(const CVector& eye, const CVector& dir, float roll) {
  CVector d = dir;
  d.Normalise();
  float D = d.dot(up);
  CVector u;
  if (f_abs(D) > 1.0f - SMALLF) {
    if (D > 0.0f)
      u.Init(0.0f, 0.0f, -1.0f);
    else
      u.Init(0.0f, 0.0f, 1.0f);
  } else {
    u = up - D * d;
    u.Normalise();
  }
  CVector r;
  r.cross(d, u);
  r.Normalise();

  CMatrix R;
  memset(R.m, 0, sizeof(R.m));
  R.m[0] = u.x; R.m[4] = u.y; R.m[8] = u.z;
  R.m[1] = r.x; R.m[5] = r.y; R.m[9] = r.z;
  R.m[2] = d.x; R.m[6] = d.y; R.m[10] = d.z;
  R.m[15] = 1.0f;

  CMatrix T;
  T.Id();
  T.m[12] = -eye.x;
  T.m[13] = -eye.y;
  T.m[14] = -eye.z;
  *this = T * R;

  float a = roll * 0.017453294f + 1.5707965f;
  float ca = cosf(a), sa = sinf(a);
  CMatrix Z;
  memset(Z.m, 0, sizeof(Z.m));
  Z.m[0] = ca;
  Z.m[1] = -sa;
  Z.m[4] = sa;
  Z.m[5] = ca;
  Z.m[10] = 1.0f;
  Z.m[15] = 1.0f;
  Mul(Z);
}

void CMatrix::Reflection(float a, float b, float c, float d) {
  m[0] = 1.0f - 2.0f * a * a;
  m[5] = 1.0f - 2.0f * b * b;
  m[10] = 1.0f - 2.0f * c * c;
  m[1] = m[4] = -2.0f * a * b;
  m[2] = m[8] = -2.0f * a * c;
  m[6] = m[9] = -2.0f * b * c;
  m[12] = -2.0f * a * d;
  m[13] = -2.0f * b * d;
  m[14] = -2.0f * c * d;
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
}

void CMatrix::ShadowProjection(const CVector4& L, const CPlane& P) {
  const float p[4] = {P.a, P.b, P.c, P.d};
  const float l[4] = {L.x, L.y, L.z, L.w};
  float k = P.a * L.x + P.b * L.y + P.c * L.z + P.d * L.w;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m[4 * i + j] = (i == j ? k : 0.0f) - p[i] * l[j];
}

void CMatrix::Eulers(float* x, float* y, float* z) const {
  float m2 = m[2];
  if (m2 >= -0.9995f && m2 <= 0.9995f) {
    *x = atan2f(-m[6], m[10]);
    *y = asinf(m2);
    *z = atan2f(-m[1], m[0]);
    return;
  }
  *y = m2 < -0.9995f ? -1.5707964f : 1.5707964f;
  // Turn a quarter about y first so that x and z can be read apart.
  const float k = -1.6292068e-07f;
  CMatrix K;
  memset(K.m, 0, sizeof(K.m));
  K.m[0] = k;
  K.m[2] = 1.0f;
  K.m[5] = 1.0f;
  K.m[8] = -1.0f;
  K.m[10] = k;
  K.m[15] = 1.0f;
  CMatrix Mp = *this * K;
  *x = atan2f(-Mp.m[6], Mp.m[10]);
  *z = atan2f(-Mp.m[1], Mp.m[0]);
}

void CMatrix::EulersDegrees(float* x, float* y, float* z) const {
  float rx, ry, rz;
  Eulers(&rx, &ry, &rz);
  *x = rx * 57.295776f;
  *y = ry * 57.295776f;
  *z = rz * 57.295776f;
}

void ConvertMatrixToEulersVector(const CMatrix& M, CVector* v) {
  if (!v) return;
  M.EulersDegrees(&v->x, &v->y, &v->z);
}

void CMatrix::Jacobi(const CMatrix& M) {
  static const int kPairs[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
  CMatrix A = M;
  CMatrix V;
  V.Id();
  for (int pass = 0; pass < 250; pass++) {
    int p = -1, q = -1;
    float best = 0.0f;
    for (int k = 0; k < 6; k++) {
      float a = f_abs(A.m[4 * kPairs[k][0] + kPairs[k][1]]);
      if (a > best) {
        best = a;
        p = kPairs[k][0];
        q = kPairs[k][1];
      }
    }
    if (p < 0) break;  // already diagonal

    float apq = A.m[4 * p + q];
    float diff = A.m[4 * q + q] - A.m[4 * p + p];
    float theta;
    if (f_abs(diff) > 1e-10f)
      theta = 0.5f * atanf(2.0f * apq / diff);
    else  // equal diagonal values: the limit of the formula, a quarter of a half turn
      theta = apq > 0.0f ? 0.78539819f : -0.78539819f;
    float c = cosf(theta), s = sinf(theta);

    CMatrix Rot;
    Rot.Id();
    Rot.m[4 * p + p] = c;
    Rot.m[4 * q + q] = c;
    Rot.m[4 * p + q] = s;
    Rot.m[4 * q + p] = -s;
    CMatrix RotT = Rot.Transpose();
    V = RotT * V;
    A = RotT * (A * Rot);

    CMatrix W = A;
    W.m[0] = W.m[5] = W.m[10] = 0.0f;
    float off = 0.0f;
    for (int k = 0; k < 12; k++) off += W.m[k] * W.m[k];
    if (off < 1e-10f) break;
  }
  *this = V;
}

float CMatrix::Determinant3x3() const {
  return m[0] * m[5] * m[10] + m[1] * m[6] * m[8] + m[2] * m[4] * m[9] - m[2] * m[5] * m[8] -
         m[1] * m[4] * m[10] - m[0] * m[6] * m[9];
}

void CMatrix::Inverse3x3(const CMatrix& M) {
  const float* a = M.m;
  float det = M.Determinant3x3();
  float c[9] = {
      a[5] * a[10] - a[6] * a[9], a[6] * a[8] - a[4] * a[10], a[4] * a[9] - a[5] * a[8],
      a[2] * a[9] - a[1] * a[10], a[0] * a[10] - a[2] * a[8], a[1] * a[8] - a[0] * a[9],
      a[1] * a[6] - a[2] * a[5], a[2] * a[4] - a[0] * a[6], a[0] * a[5] - a[1] * a[4],
  };
  Id();
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++) m[4 * r + k] = c[3 * r + k] / det;
}

CMatrix CMatrix::Inverse3x3() const {
  CMatrix R;
  R.Inverse3x3(*this);
  return R;
}

void CMatrix::Inverse4x4(const CMatrix& M) {
  float A[4][4];
  float I[4][4];
  memcpy(A, M.m, sizeof(A));
  memcpy(I, kIdentity, sizeof(I));
  for (int i = 0; i < 4; i++) {
    if (i <= 2) {
      int r = i;
      for (int k = i + 1; k < 4; k++)
        if (f_abs(A[k][i]) > f_abs(A[i][i])) r = k;
      if (r != i) {
        for (int j = 0; j < 4; j++) {
          float t = A[i][j]; A[i][j] = A[r][j]; A[r][j] = t;
          t = I[i][j]; I[i][j] = I[r][j]; I[r][j] = t;
        }
      }
    }
    float inv = 1.0f / A[i][i];
    for (int j = 0; j < 4; j++) {
      A[i][j] *= inv;
      I[i][j] *= inv;
    }
    for (int k = 0; k < 4; k++) {
      if (k == i) continue;
      float f = A[k][i];
      for (int j = 0; j < 4; j++) {
        A[k][j] -= f * A[i][j];
        I[k][j] -= f * I[i][j];
      }
    }
  }
  memcpy(m, I, sizeof(m));
}

CMatrix CMatrix::Inverse4x4() const {
  CMatrix R;
  R.Inverse4x4(*this);
  return R;
}

float CMatrix::Norme3x3() const {
  float s = 0.0f;
  for (int k = 0; k < 12; k++) s += m[k] * m[k];
  return s;
}

CVector CMatrix::getScaling() const {
  return CVector{sqrtf(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]),
                 sqrtf(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]),
                 sqrtf(m[2] * m[2] + m[6] * m[6] + m[10] * m[10])};
}

CMatrix CMatrix::unScale() const {
  CVector s = getScaling();
  const float len[3] = {s.x, s.y, s.z};
  CMatrix R = *this;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) R.m[4 * r + c] /= len[c];
  return R;
}

CVector CMatrix::column(int i) const {
  if (i < 0 || i > 3) return CVector{0.0f, 0.0f, 0.0f};
  return CVector{m[i], m[4 + i], m[8 + i]};
}

CVector CMatrix::row(int i) const {
  if (i < 0 || i > 3) return CVector{0.0f, 0.0f, 0.0f};
  return CVector{m[4 * i], m[4 * i + 1], m[4 * i + 2]};
}

CVector4 CMatrix::column4(int i) const {
  if (i < 0 || i > 3) return CVector4{0.0f, 0.0f, 0.0f, 0.0f};
  return CVector4{m[i], m[4 + i], m[8 + i], m[12 + i]};
}

CVector4 CMatrix::row4(int i) const {
  if (i < 0 || i > 3) return CVector4{0.0f, 0.0f, 0.0f, 0.0f};
  return CVector4{m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]};
}

void CMatrix::mul3x3(const CMatrix& B) {
  float r[9];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      r[3 * i + j] = m[4 * i] * B.m[j] + m[4 * i + 1] * B.m[4 + j] + m[4 * i + 2] * B.m[8 + j];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[4 * i + j] = r[3 * i + j];
}

char* CMatrix::strlog() const {
  char* out = str_tmp_log_representation;
  const int size = (int)sizeof(str_tmp_log_representation);
  int pos = 0;
  out[0] = 0;
  for (int r = 0; r < 4 && pos < size; r++) {
    int n = snprintf(out + pos, (size_t)(size - pos), "%3.5f %3.5f %3.5f %3.5f\n", (double)m[4 * r],
                     (double)m[4 * r + 1], (double)m[4 * r + 2], (double)m[4 * r + 3]);
    if (n < 0 || n >= size - pos) break;  // full: what fitted stays
    pos += n;
  }
  return out;
}
