// Small geometry value types (CVector, CVector2, CVector4, CPlane, CPlane2), the fast
// approximate float functions (_M_*), the shared tolerances and the maths log buffer.
#pragma once

#include <stdint.h>  // Required for: int32_t, uint32_t (bit tricks)

// Tolerances read at every use; the precision switches of the scene rewrite them.
extern float SMALLF;   // 0.00001 at start
extern float SMALLF2;  // 0.001 at start
extern float SMALLF3;  // 0.01 at start
// Scale the tolerances of the polygon clean-up and of coplanar face tagging.
extern float COEF_MUL_OPTIMIZEFROM;        // 1.0 at start
extern float COEF_MUL_OPTIMIZEFROM_LOCAL;  // 1.0 at start

// Every strlog/strlogf of the maths types formats into this buffer and returns it.
extern char str_tmp_log_representation[1024];

// ---------------------------------------------------------------------------
// Scalar helpers

inline float f_abs(float x) { return x < 0 ? -x : x; }
inline double d_abs(double x) { return x < 0 ? -x : x; }
// Computed without signed overflow: the most negative int comes back unchanged.
inline int i_abs(int x) { return x < 0 ? (int)(0u - (unsigned)x) : x; }
inline float f_sat(float x) {
  if (x > 1.0f) x = 1.0f;
  if (x < 0.0f) x = 0.0f;
  return x;
}
inline double d_sat(double x) {
  if (x > 1.0) x = 1.0;
  if (x < 0.0) x = 0.0;
  return x;
}
// True for NaN only (infinities give false).
inline bool is_nan(float x) {
  uint32_t i;
  __builtin_memcpy(&i, &x, 4);
  return (i & 0x7FFFFFFFu) > 0x7F800000u;
}
inline bool Nanouk(float x) { return is_nan(x); }

// Approximate 1/sqrt(x): the 0x5F3759DF estimate and two Newton steps. x = 0 gives NaN
// (y*y overflows in the second step and meets 0.5*x = 0).
inline float _M_invsqrtf(float x) {
  int32_t i;
  __builtin_memcpy(&i, &x, 4);
  uint32_t b = 0x5F3759DFu - (uint32_t)(i >> 1);
  float y;
  __builtin_memcpy(&y, &b, 4);
  const float x2 = 0.5f * x;
  y = y * (1.5f - x2 * (y * y));
  y = y * (1.5f - x2 * (y * y));
  return y;
}
inline float _M_sqrtf(float x) { return 1.0f / _M_invsqrtf(x); }

float _M_sinf(float x);
float _M_cosf(float x);
float _M_tanf(float x);
float _M_acosf(float x);
float _M_asinf(float x);
float _M_atanf(float x);
float _M_atan2f(float y, float x);
float _M_copysignf(float a, float b);

// Hash of a float to a reproducible value in [-1, 1].
float random_double_01(float v);

// ---------------------------------------------------------------------------
// CVector: points, directions, normals.

struct CVector {
  float x, y, z;

  void Init(float a, float b, float c) { x = a; y = b; z = c; }
  float Norme() const { return __builtin_sqrtf(x * x + y * y + z * z); }
  float Norme2() const { return x * x + y * y + z * z; }
  float NormeCarree() const { return x * x + y * y + z * z; }
  // Unit length; a vector of length 0 stays unchanged.
  void Normalise() {
    float n = Norme();
    if (n > 0) {
      float k = 1.0f / n;
      x *= k; y *= k; z *= k;
    }
  }
  // The same, returning the length it had (0 for a zero vector).
  float Normalise2() {
    float n = Norme();
    if (n > 0) {
      float k = 1.0f / n;
      x *= k; y *= k; z *= k;
    }
    return n;
  }
  void neg() { x = -x; y = -y; z = -z; }
  void permut(int k);
  float dot(const CVector& v) const { return x * v.x + y * v.y + z * v.z; }
  void cross(const CVector& a, const CVector& b) {
    float cx = a.y * b.z - a.z * b.y;
    float cy = a.z * b.x - a.x * b.z;
    float cz = a.x * b.y - a.y * b.x;
    x = cx; y = cy; z = cz;
  }
  void rot_x(float t);
  void rot_y(float t);
  void rot_z(float t);
  void clamp(float lo, float hi);
  CVector integer() const;
  CVector frac() const;
  float angle(const CVector& v) const;
  float angle2(const CVector& v, const CVector& ref) const;
  // Sets this to one of two unit vectors across n (which 0 or not) and returns it.
  CVector Base(CVector n, int which);
  void random();
  bool nanish() const { return is_nan(x) || is_nan(y) || is_nan(z); }
  // True when no component is infinite or NaN.
  bool finite() const { return __builtin_isfinite(x) && __builtin_isfinite(y) && __builtin_isfinite(z); }
  char* strlog() const;
  char* strlogf() const;

  CVector& operator+=(const CVector& v) { x += v.x; y += v.y; z += v.z; return *this; }
  CVector& operator-=(const CVector& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  CVector& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
  CVector& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
};

// Widens the box mn..mx to hold p.
inline void GrowBox(CVector* mn, CVector* mx, const CVector& p) {
  if (p.x < mn->x) mn->x = p.x;
  if (p.y < mn->y) mn->y = p.y;
  if (p.z < mn->z) mn->z = p.z;
  if (p.x > mx->x) mx->x = p.x;
  if (p.y > mx->y) mx->y = p.y;
  if (p.z > mx->z) mx->z = p.z;
}

inline CVector operator+(const CVector& a, const CVector& b) { return CVector{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline CVector operator-(const CVector& a, const CVector& b) { return CVector{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline CVector operator-(const CVector& a) { return CVector{-a.x, -a.y, -a.z}; }
inline CVector operator*(const CVector& a, float f) { return CVector{a.x * f, a.y * f, a.z * f}; }
inline CVector operator*(float f, const CVector& a) { return CVector{f * a.x, f * a.y, f * a.z}; }
inline CVector operator/(const CVector& a, float f) { return CVector{a.x / f, a.y / f, a.z / f}; }

// ---------------------------------------------------------------------------
// CVector2: 2D points and mapping coordinates (x, y also read as u, v).

struct CVector2 {
  union { float x; float u; };
  union { float y; float v; };

  void Init(float a, float b) { x = a; y = b; }
  float Norme() const { return __builtin_sqrtf(x * x + y * y); }
  void Normalise() {
    float n = Norme();
    if (n > 0) {
      float k = 1.0f / n;
      x *= k; y *= k;
    }
  }
  void Mod1(float a, float b) { x -= a; y -= b; }
  void Rotate(float t);
  void RotateDeg(float t);

  CVector2& operator+=(const CVector2& p) { x += p.x; y += p.y; return *this; }
  CVector2& operator-=(const CVector2& p) { x -= p.x; y -= p.y; return *this; }
  CVector2& operator*=(float f) { x *= f; y *= f; return *this; }
  CVector2& operator/=(float f) { x /= f; y /= f; return *this; }
};

inline CVector2 operator+(const CVector2& a, const CVector2& b) { return CVector2{{a.x + b.x}, {a.y + b.y}}; }
inline CVector2 operator-(const CVector2& a, const CVector2& b) { return CVector2{{a.x - b.x}, {a.y - b.y}}; }
inline CVector2 operator-(const CVector2& a) { return CVector2{{-a.x}, {-a.y}}; }
inline CVector2 operator*(const CVector2& a, float f) { return CVector2{{a.x * f}, {a.y * f}}; }
inline CVector2 operator*(float f, const CVector2& a) { return CVector2{{f * a.x}, {f * a.y}}; }
inline CVector2 operator/(const CVector2& a, float f) { return CVector2{{a.x / f}, {a.y / f}}; }

// ---------------------------------------------------------------------------
// CVector4: homogeneous points and shader constants.

struct CVector4 {
  float x, y, z, w;

  void Init(float a, float b, float c, float d) { x = a; y = b; z = c; w = d; }
  void Init(const CVector& p) { x = p.x; y = p.y; z = p.z; w = 1.0f; }
};

// ---------------------------------------------------------------------------
// Planes a·x + b·y + c·z + d = 0; (a, b, c) is the normal.

struct CPlane {
  float a, b, c, d;

  void Init(float pa, float pb, float pc, float pd) { a = pa; b = pb; c = pc; d = pd; }
  // Unit normal; a zero normal leaves the plane unchanged.
  void Normalise() {
    float n = __builtin_sqrtf(a * a + b * b + c * c);
    if (n > 0) {
      float k = 1.0f / n;
      a *= k; b *= k; c *= k; d *= k;
    }
  }
  float Distance(const CVector& p) const { return a * p.x + b * p.y + c * p.z + d; }
  float Distance_xyz(float px, float py, float pz) const { return a * px + b * py + c * pz + d; }
};

// The same in double precision.
struct CPlane2 {
  double a, b, c, d;

  void Init(double pa, double pb, double pc, double pd) { a = pa; b = pb; c = pc; d = pd; }
  // No test for a zero normal: it gives non-finite coefficients.
  void Normalise() {
    double n = __builtin_sqrt(a * a + b * b + c * c);
    a /= n; b /= n; c /= n; d /= n;
  }
  double Distance(const CVector& p) const {
    return a * (double)p.x + b * (double)p.y + c * (double)p.z + d;
  }
  double Distance_xyz(float px, float py, float pz) const {
    return a * (double)px + b * (double)py + c * (double)pz + d;
  }
};
