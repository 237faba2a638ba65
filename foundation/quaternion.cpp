// CQuaternion: Euler and axis-angle conversions, matrix conversions and slerp.
#include "foundation/quaternion.h"

#include <math.h>   // Required for: sinf(), cosf(), atan2f(), asinf(), acosf(), sqrtf(), sin(), acos()
#include <stdio.h>  // Required for: snprintf()

#include "foundation/matrix.h"

void CQuaternion::SetEuler(float ax, float ay, float az) {
  float a = -ax * 0.008726647f;
  float b = -ay * 0.008726647f;
  float c = -az * 0.008726647f;
  float sX = sinf(a), cX = cosf(a);
  float sY = sinf(b), cY = cosf(b);
  float sZ = sinf(c), cZ = cosf(c);
  s = cX * cY * cZ + sX * sY * sZ;
  x = sX * cY * cZ - cX * sY * sZ;
  y = cX * sY * cZ + sX * cY * sZ;
  z = cX * cY * sZ - sX * sY * cZ;
}

namespace {

// s and the vector part of a unit axis scaled by the sine and cosine of the half
// angle, one way round or the other.
void SetAxisAngle(CQuaternion& q, const CVector& axis, float angle, bool sineScalar) {
  CVector n = axis;
  n.Normalise();
  const float h = angle * 0.5f;
  const float sn = sinf(h), cs = cosf(h);
  const float v = sineScalar ? cs : sn;
  q.s = sineScalar ? sn : cs;
  q.x = n.x * v;
  q.y = n.y * v;
  q.z = n.z * v;
}

}  // namespace

void CQuaternion::AxisAngle(const CVector& axis, float angle) { SetAxisAngle(*this, axis, angle, false); }

void CQuaternion::AxisAngleSC(const CVector& axis, float angle) { SetAxisAngle(*this, axis, angle, true); }

void CQuaternion::GetEulers(float& ax, float& ay, float& az) const {
  float rx = atan2f(2.0f * (s * x + y * z), 1.0f - 2.0f * (x * x + y * y));
  float t = 2.0f * (s * y - x * z);
  float ry;
  if (t >= 1.0f)
    ry = 1.5707964f;
  else if (t <= -1.0f)
    ry = -1.5707964f;
  else
    ry = asinf(t);
  float rz = atan2f(2.0f * (s * z + x * y), 1.0f - 2.0f * (y * y + z * z));
  ax = rx;
  ay = ry;
  az = rz;
}

void CQuaternion::GetEulersDeg(float& ax, float& ay, float& az) const {
  float rx, ry, rz;
  GetEulers(rx, ry, rz);
  ax = rx * 57.295776f;
  ay = ry * 57.295776f;
  az = rz * 57.295776f;
}

void CQuaternion::GetAxisAngle(CVector& axis, float& angle) const {
  float h = acosf(s);
  float k = sinf(h);
  if (f_abs(k) > SMALLF) {
    CVector a{x / k, y / k, z / k};
    a.Normalise();
    axis = a;
    angle = 2.0f * h;
  } else {
    axis.Init(1.0f, 0.0f, 0.0f);
    angle = 0.0f;
  }
}

CQuaternion CQuaternion::Conjugate() const { return CQuaternion{s, -x, -y, -z}; }

CQuaternion CQuaternion::Inverse() const {
  float n = Norme();
  return CQuaternion{s / n, -x / n, -y / n, -z / n};
}

void CQuaternion::From(const CMatrix& M) {
  const float* m = M.m;
  float qs, qx, qy, qz;
  float T = (m[10] + m[5]) + (1.0f + m[0]);
  if (T > 1e-7f) {
    float r = sqrtf(T), k = 0.5f / r;
    qs = 0.5f * r;
    qx = (m[6] - m[9]) * k;
    qy = (m[8] - m[2]) * k;
    qz = (m[1] - m[4]) * k;
  } else if (m[0] > m[5] && m[0] > m[10]) {
    float r = sqrtf((1.0f + m[0]) - (m[10] + m[5])), k = 0.5f / r;
    qx = 0.5f * r;
    qs = (m[6] - m[9]) * k;
    qy = (m[1] + m[4]) * k;
    qz = (m[2] + m[8]) * k;
  } else if (m[5] > m[10]) {
    float r = sqrtf((m[5] + 1.0f) - (m[0] + m[10])), k = 0.5f / r;
    qy = 0.5f * r;
    qs = (m[8] - m[2]) * k;
    qx = (m[1] + m[4]) * k;
    qz = (m[6] + m[9]) * k;
  } else {
    float r = sqrtf((1.0f - (m[0] + m[5])) + m[10]), k = 0.5f / r;
    qz = 0.5f * r;
    qs = (m[1] - m[4]) * k;
    qx = (m[2] + m[8]) * k;
    qy = (m[6] + m[9]) * k;
  }
  float k = 1.0f / sqrtf(qs * qs + qx * qx + qy * qy + qz * qz);
  s = qs * k;
  x = qx * k;
  y = qy * k;
  z = qz * k;
}

void CQuaternion::Slerp(const CQuaternion* a, const CQuaternion* b, float t) {
  const CQuaternion A = *a, B = *b;
  double d = (double)A.Dot(B);
  double wa, wb;
  CQuaternion r;
  if (d >= 0.0 || 1.0 + d > 0.0) {
    if (1.0 - d > 0.0 && 1.0 + d > 0.0) {
      double w = acos(d), sw = sin(w);
      wa = sin((1.0 - (double)t) * w) / sw;
      wb = sin((double)t * w) / sw;
    } else {
      wa = 1.0 - (double)t;
      wb = (double)t;
    }
    // For d < 0 the path ends at -b, the same rotation as b.
    if (d < 0.0) wb = -wb;
    r.s = (float)(wa * A.s + wb * B.s);
    r.x = (float)(wa * A.x + wb * B.x);
    r.y = (float)(wa * A.y + wb * B.y);
    r.z = (float)(wa * A.z + wb * B.z);
  } else {
    // Opposite quaternions: turn through p, orthogonal to b.
    CQuaternion p{B.z, -B.y, B.x, -B.s};
    float u = t * 1.5707964f;
    float ka = sinf(1.5707964f - u), kp = sinf(u);
    r.s = ka * A.s - kp * p.s;
    r.x = ka * A.x - kp * p.x;
    r.y = ka * A.y - kp * p.y;
    r.z = ka * A.z - kp * p.z;
  }
  float k = 1.0f / sqrtf(r.s * r.s + r.x * r.x + r.y * r.y + r.z * r.z);
  s = r.s * k;
  x = r.x * k;
  y = r.y * k;
  z = r.z * k;
}

CMatrix CQuaternion::Transform() const {
  CMatrix M;
  M.Id();
  M.Mq(*this);
  return M;
}

char* CQuaternion::strlog() const {
  snprintf(str_tmp_log_representation, sizeof(str_tmp_log_representation), "s:%3.5f n:%3.5f %3.5f %3.5f",
           (double)s, (double)x, (double)y, (double)z);
  return str_tmp_log_representation;
}

char* CQuaternion::strlogf() const {
  snprintf(str_tmp_log_representation, sizeof(str_tmp_log_representation), "%3.5f %3.5f %3.5f %3.5f",
           (double)s, (double)x, (double)y, (double)z);
  return str_tmp_log_representation;
}
