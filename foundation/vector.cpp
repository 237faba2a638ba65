// Fast float functions, vectors and planes: the out-of-line members of vector.h,
// the tolerances and the shared maths log buffer.
#include "foundation/vector.h"

#include <math.h>   // Required for: sinf(), cosf(), acosf(), truncf()
#include <stdio.h>  // Required for: snprintf()

float SMALLF = 0.00001f;
float SMALLF2 = 0.001f;
float SMALLF3 = 0.01f;
float COEF_MUL_OPTIMIZEFROM = 1.0f;
float COEF_MUL_OPTIMIZEFROM_LOCAL = 1.0f;

char str_tmp_log_representation[1024];

// Float to int32 the way the processor's truncating conversion does it: values outside
// the int range (and NaN) give the most negative int.
static int32_t trunc_to_int(float t) {
  if (t >= -2147483648.0f && t < 2147483648.0f) return (int32_t)t;
  return (int32_t)0x80000000u;
}

// Shared by the sine and the cosine: t is the angle over pi (plus a half for the cosine).
static float parabolic_sin(float t) {
  int32_t n = trunc_to_int(t);
  float f = (t - truncf(t)) * 3.1415927f;
  float r = (f_abs(f) * -0.4052847f + 1.2732395f) * f;
  return (n & 1) ? -r : r;
}

float _M_sinf(float x) { return parabolic_sin(x * 0.31830987f); }

float _M_cosf(float x) { return parabolic_sin(x * 0.31830987f + 0.5f); }

float _M_tanf(float x) { return _M_sinf(x) / _M_cosf(x); }

float _M_acosf(float x) {
  float m = 1.0f - x;
  // At x = 1 the square root is 0; the reciprocal estimate would give NaN there.
  float s = m == 0.0f ? 0.0f : 1.0f / _M_invsqrtf(m);
  float p = ((-0.02164095f * x + 0.07798048f) * x - 0.21330099f) * x + 1.5707964f;
  return p * s;
}

float _M_asinf(float x) { return 1.5707964f - _M_acosf(x); }

static float atan_poly(float t) {
  float t2 = t * t;
  return t + t2 * t * (-0.32762277f + t2 * (0.15931422f - 0.046496473f * t2));
}

float _M_atan2f(float y, float x) {
  float a = f_abs(y);
  float b = f_abs(x);
  float t = (a < b ? a : b) / (a < b ? b : a);
  float r = atan_poly(t);
  if (b < a) r = 1.5707964f - r;
  if (!(x >= 0.0f)) r = 3.1415927f - r;
  return y < 0.0f ? -r : r;
}

float _M_atanf(float x) {
  float a = f_abs(x);
  float t = (a < 1.0f ? a : 1.0f) / (a < 1.0f ? 1.0f : a);
  float r = atan_poly(t);
  if (a > 1.0f) r = 1.5707964f - r;
  return x >= 0.0f ? r : -r;
}

float _M_copysignf(float a, float b) {
  bool pa = a >= 0.0f;
  bool pb = b >= 0.0f;
  return pa == pb ? a : -a;
}

float random_double_01(float v) {
  float s = v * 223715616.0f + 23453.424f;
  int32_t n = trunc_to_int(s);
  n = n % 100000;
  return (float)n * 0.0000100001f;
}

// ---------------------------------------------------------------------------
// CVector

void CVector::permut(int k) {
  float a = x, b = y, c = z;
  if (k == 1) {
    x = b; y = c; z = a;
  } else if (k == 2) {
    x = c; y = a; z = b;
  }
}

void CVector::rot_x(float t) {
  float c = cosf(t), s = sinf(t);
  float ny = y * c + z * s;
  float nz = z * c - y * s;
  y = ny; z = nz;
}

void CVector::rot_y(float t) {
  float c = cosf(t), s = sinf(t);
  float nx = x * c - z * s;
  float nz = x * s + z * c;
  x = nx; z = nz;
}

void CVector::rot_z(float t) {
  float c = cosf(t), s = sinf(t);
  float nx = x * c - y * s;
  float ny = x * s + y * c;
  x = nx; y = ny;
}

void CVector::clamp(float lo, float hi) {
  if (x < lo) x = lo;
  if (y < lo) y = lo;
  if (z < lo) z = lo;
  if (x > hi) x = hi;
  if (y > hi) y = hi;
  if (z > hi) z = hi;
}

CVector CVector::integer() const { return CVector{truncf(x), truncf(y), truncf(z)}; }

CVector CVector::frac() const { return CVector{x - truncf(x), y - truncf(y), z - truncf(z)}; }

float CVector::angle(const CVector& v) const {
  float r = sqrtf(Norme2() * v.Norme2());
  if (r == 0.0f) r = 0.00001f;
  float d = dot(v) / r;
  if (d < -1.0f) d = -1.0f;
  if (d > 1.0f) d = 1.0f;
  return acosf(d);
}

float CVector::angle2(const CVector& v, const CVector& ref) const {
  float r = sqrtf(Norme2() * v.Norme2());
  if (r == 0.0f) r = 1.0f;
  float d = dot(v) / r;
  // Rounding can put the cosine of (anti)parallel vectors just past 1; keep acos defined.
  if (d < -1.0f) d = -1.0f;
  if (d > 1.0f) d = 1.0f;
  float theta = acosf(d);
  CVector c;
  c.cross(*this, ref);
  return c.dot(v) > 0.0f ? -theta : theta;
}

CVector CVector::Base(CVector n, int which) {
  n.Normalise();
  CVector u;
  if (f_abs(n.y) > 1.0f - SMALLF) {
    if (n.y >= 0.0f)
      u.Init(-1.0f, 0.0f, 0.0f);
    else
      u.Init(1.0f, 0.0f, 0.0f);
  } else {
    u.Init(n.x * n.y, n.y * n.y - 1.0f, n.y * n.z);
    u.Normalise();
  }
  if (which == 0) {
    *this = u;
  } else {
    CVector w;
    w.cross(n, u);
    w.Normalise();
    *this = w;
  }
  return *this;
}

void CVector::random() {
  x = random_double_01(x);
  y = random_double_01(y);
  z = random_double_01(z);
}

char* CVector::strlog() const {
  snprintf(str_tmp_log_representation, sizeof(str_tmp_log_representation), "xyz: %3.5f %3.5f %3.5f",
           (double)x, (double)y, (double)z);
  return str_tmp_log_representation;
}

char* CVector::strlogf() const {
  snprintf(str_tmp_log_representation, sizeof(str_tmp_log_representation), "%3.5f %3.5f %3.5f",
           (double)x, (double)y, (double)z);
  return str_tmp_log_representation;
}

// ---------------------------------------------------------------------------
// CVector2

void CVector2::Rotate(float t) {
  float c = cosf(t), s = sinf(t);
  float nx = x * c + y * s;
  float ny = y * c - x * s;
  x = nx; y = ny;
}

void CVector2::RotateDeg(float t) { Rotate(t * 0.017453294f); }
