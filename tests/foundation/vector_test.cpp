// Tests of the fast float functions, CVector, CVector2, CVector4, CPlane and CPlane2.
#include "foundation/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

const float kPi = 3.14159265358979f;

uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

struct FnRow {
  std::string name;
  std::vector<float> values;  // arguments then the result
};

// The "fn" lines of the maths fixture: results replayed in numpy float32.
std::vector<FnRow> ReadFnRows() {
  std::vector<FnRow> rows;
  FILE* f = std::fopen(VELMORA_FIXTURES "/maths/matrices.txt", "r");
  if (!f) return rows;
  char line[4096];
  while (std::fgets(line, sizeof(line), f)) {
    if (std::strncmp(line, "fn ", 3) != 0) continue;
    FnRow row;
    char* p = line + 3;
    char name[32];
    int used = 0;
    if (std::sscanf(p, "%31s%n", name, &used) != 1) continue;
    row.name = name;
    p += used;
    char* end;
    for (float v = std::strtof(p, &end); end != p; v = std::strtof(p, &end)) {
      row.values.push_back(v);
      p = end;
    }
    rows.push_back(row);
  }
  std::fclose(f);
  return rows;
}

void ExpectVec(const CVector& v, float x, float y, float z, float tol, const char* what) {
  EXPECT_NEAR(v.x, x, tol) << what;
  EXPECT_NEAR(v.y, y, tol) << what;
  EXPECT_NEAR(v.z, z, tol) << what;
}

}  // namespace

TEST(MathsVector, FastFunctionsMatchFloat32Replay) {
  std::vector<FnRow> rows = ReadFnRows();
  ASSERT_GE(rows.size(), 60u) << "fixture missing";
  for (const FnRow& r : rows) {
    float got;
    const std::vector<float>& v = r.values;
    if (r.name == "sin") got = _M_sinf(v[0]);
    else if (r.name == "cos") got = _M_cosf(v[0]);
    else if (r.name == "rand") got = random_double_01(v[0]);
    else if (r.name == "atan") got = _M_atanf(v[0]);
    else if (r.name == "invsqrt") got = _M_invsqrtf(v[0]);
    else if (r.name == "acos") got = _M_acosf(v[0]);
    else if (r.name == "atan2") got = _M_atan2f(v[0], v[1]);
    else {
      ADD_FAILURE() << "unknown function " << r.name;
      continue;
    }
    EXPECT_EQ(bits(got), bits(v.back())) << r.name << "(" << v[0] << ") = " << got << ", want " << v.back();
  }
}

TEST(MathsVector, FastFunctionEdgeCases) {
  struct Row {
    const char* name;
    float got, want, tol;
  } rows[] = {
      {"sin(pi/2) is 1", _M_sinf(kPi / 2), 1.0f, 1e-6f},
      {"sin(-pi/2) is -1", _M_sinf(-kPi / 2), -1.0f, 1e-6f},
      {"sin(0) is exactly 0", _M_sinf(0.0f), 0.0f, 0.0f},
      {"cos(0) is 1", _M_cosf(0.0f), 1.0f, 1e-6f},
      {"cos(pi) is -1", _M_cosf(kPi), -1.0f, 1e-6f},
      {"tan(pi/4) is about 1", _M_tanf(kPi / 4), 1.0f, 0.08f},
      {"atan2(1, -1)", _M_atan2f(1.0f, -1.0f), 2.356f, 1e-3f},
      {"atan2(-1, -1)", _M_atan2f(-1.0f, -1.0f), -2.356f, 1e-3f},
      {"atan(-1)", _M_atanf(-1.0f), -0.7854f, 3e-4f},
      {"acos(0.5)", _M_acosf(0.5f), 1.0471976f, 1e-4f},
      {"acos(1) is 0, not NaN", _M_acosf(1.0f), 0.0f, 0.0f},
      {"asin(1) is pi/2", _M_asinf(1.0f), 1.5707964f, 0.0f},
      {"asin(0.5)", _M_asinf(0.5f), 0.5235988f, 1e-4f},
      {"random(0)", random_double_01(0.0f), 0.23453f, 1e-5f},
      {"random(100)", random_double_01(100.0f), -0.83649f, 1e-5f},
      {"random(-100) saturates too", random_double_01(-100.0f), -0.83649f, 1e-5f},
      {"sqrt(2)", _M_sqrtf(2.0f), 1.4142135f, 2e-5f},
      {"copysign(2, -1)", _M_copysignf(2.0f, -1.0f), -2.0f, 0.0f},
      {"copysign(-2, -1)", _M_copysignf(-2.0f, -1.0f), -2.0f, 0.0f},
      {"copysign(-2, -0) (-0 counts as non-negative)", _M_copysignf(-2.0f, -0.0f), 2.0f, 0.0f},
      {"f_sat(1.5)", f_sat(1.5f), 1.0f, 0.0f},
      {"f_sat(-0.5)", f_sat(-0.5f), 0.0f, 0.0f},
      {"d_sat(0.25)", (float)d_sat(0.25), 0.25f, 0.0f},
      {"d_abs(-3)", (float)d_abs(-3.0), 3.0f, 0.0f},
  };
  for (const Row& r : rows) EXPECT_NEAR(r.got, r.want, r.tol) << r.name;

  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(is_nan(inf));
  EXPECT_FALSE(is_nan(-inf));
  EXPECT_FALSE(Nanouk(inf));
  EXPECT_TRUE(is_nan(nan));
  EXPECT_TRUE(Nanouk(-nan));
  EXPECT_FALSE(is_nan(0.0f));
  EXPECT_TRUE(std::isnan(_M_invsqrtf(0.0f)));
  EXPECT_TRUE(std::isnan(_M_sqrtf(0.0f)));
  EXPECT_TRUE(std::signbit(f_abs(-0.0f))) << "-0 is returned unchanged";
  EXPECT_TRUE(std::isnan(f_abs(nan)));
  EXPECT_EQ(i_abs(-7), 7);
  EXPECT_EQ(i_abs(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
  EXPECT_TRUE(std::isnan(_M_sinf(nan)));
}

TEST(MathsVector, FastFunctionAccuracy) {
  float worst_sin = 0, worst_inv = 0, worst_acos = 0, worst_atan = 0;
  for (int i = -2000; i <= 2000; i++) {
    float x = i * 0.005f;  // -10 .. 10
    worst_sin = std::fmax(worst_sin, std::fabs(_M_sinf(x) - std::sin(x)));
    worst_sin = std::fmax(worst_sin, std::fabs(_M_cosf(x) - std::cos(x)));
    worst_atan = std::fmax(worst_atan, std::fabs(_M_atanf(x) - std::atan(x)));
    float p = std::fabs(x) * 100.0f + 1e-3f;
    worst_inv = std::fmax(worst_inv, std::fabs(_M_invsqrtf(p) * std::sqrt(p) - 1.0f));
    if (i >= 0 && i <= 200) {
      float a = i * 0.005f;  // 0 .. 1
      worst_acos = std::fmax(worst_acos, std::fabs(_M_acosf(a) - std::acos(a)));
    }
  }
  EXPECT_LT(worst_sin, 0.057f);
  EXPECT_LT(worst_inv, 1e-5f);
  EXPECT_LT(worst_acos, 1e-4f);
  EXPECT_LT(worst_atan, 3e-4f);
  // Same input, same hash, always inside [-1, 1].
  for (int i = -500; i < 500; i++) {
    float v = i * 0.037f;
    float r = random_double_01(v);
    EXPECT_EQ(bits(r), bits(random_double_01(v)));
    EXPECT_LE(std::fabs(r), 1.0f);
  }
}

TEST(MathsVector, ComponentOperations) {
  struct Row {
    const char* name;
    CVector in;
    int op;  // 0..3 permut(k), 4 clamp(2, 1), 5 frac, 6 integer, 7 neg
    CVector want;
  } rows[] = {
      {"permut(0) unchanged", {1, 2, 3}, 0, {1, 2, 3}},
      {"permut(1) rotates left", {1, 2, 3}, 1, {2, 3, 1}},
      {"permut(2) rotates right", {1, 2, 3}, 2, {3, 1, 2}},
      {"permut(3) unchanged", {1, 2, 3}, 3, {1, 2, 3}},
      {"clamp(2, 1): the upper bound wins", {0, 5, 1.5f}, 4, {1, 1, 1}},
      {"frac keeps the sign", {-1.25f, 0, 2.5f}, 5, {-0.25f, 0, 0.5f}},
      {"integer rounds toward zero", {-1.25f, 0, 2.5f}, 6, {-1, 0, 2}},
      {"neg", {1, -2, 0}, 7, {-1, 2, 0}},
  };
  for (const Row& r : rows) {
    CVector v = r.in;
    if (r.op <= 3) v.permut(r.op);
    else if (r.op == 4) v.clamp(2.0f, 1.0f);
    else if (r.op == 5) v = v.frac();
    else if (r.op == 6) v = v.integer();
    else v.neg();
    ExpectVec(v, r.want.x, r.want.y, r.want.z, 0.0f, r.name);
  }
  CVector z = {0, 0, 0};
  z.neg();
  EXPECT_TRUE(std::signbit(z.x) && std::signbit(z.y) && std::signbit(z.z)) << "0 becomes -0";
  CVector n = {std::nanf(""), 5, -5};
  n.clamp(0, 1);
  EXPECT_TRUE(std::isnan(n.x)) << "NaN stays";
  EXPECT_EQ(n.y, 1.0f);
  EXPECT_EQ(n.z, 0.0f);
  EXPECT_TRUE(n.nanish());
  EXPECT_FALSE(CVector({1, 2, 3}).nanish());
}

TEST(MathsVector, ProductsRotationsAndOperators) {
  CVector a = {1, 2, 3}, b = {-4, 5, 0.5f}, c;
  EXPECT_EQ(a.dot(b), 1 * -4 + 2 * 5 + 3 * 0.5f);
  c.cross(a, b);
  ExpectVec(c, 2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4, 0.0f, "cross");
  a.cross(a, b);  // the arguments may alias this
  ExpectVec(a, c.x, c.y, c.z, 0.0f, "aliased cross");
  EXPECT_EQ(CVector({3, 4, 12}).Norme(), 13.0f);
  EXPECT_EQ(CVector({3, 4, 12}).Norme2(), 169.0f);
  EXPECT_EQ(CVector({3, 4, 12}).NormeCarree(), 169.0f);

  CVector r = {0, 1, 0};
  r.rot_x(kPi / 2);
  ExpectVec(r, 0, 0, -1, 1e-6f, "rot_x");
  r.Init(1, 0, 0);
  r.rot_y(kPi / 2);
  ExpectVec(r, 0, 0, 1, 1e-6f, "rot_y");
  r.Init(1, 0, 0);
  r.rot_z(kPi / 2);
  ExpectVec(r, 0, 1, 0, 1e-6f, "rot_z");

  CVector2 p = {{1}, {0}};
  p.Rotate(kPi / 2);
  EXPECT_NEAR(p.x, 0, 1e-6f);
  EXPECT_NEAR(p.y, -1, 1e-6f);
  p.Init(0, 2);
  p.RotateDeg(90);
  EXPECT_NEAR(p.x, 2, 1e-6f);
  EXPECT_NEAR(p.y, 0, 1e-6f);
  p.Init(5, 7);
  p.Mod1(1, 2);
  EXPECT_EQ(p.u, 4.0f);
  EXPECT_EQ(p.v, 5.0f);

  CVector s = CVector{1, 2, 3} + CVector{4, 5, 6} * 2.0f - 0.5f * CVector{2, 2, 2};
  ExpectVec(s, 8, 11, 14, 0.0f, "sum");
  ExpectVec(-s / 2.0f, -4, -5.5f, -7, 0.0f, "negate and divide");
  s += CVector{1, 1, 1};
  s -= CVector{0, 1, 2};
  s *= 2.0f;
  s /= 4.0f;
  ExpectVec(s, 4.5f, 5.5f, 6.5f, 0.0f, "compound");
  CVector2 q = (CVector2{{1}, {2}} + CVector2{{3}, {4}}) * 0.5f - -CVector2{{1}, {1}} / 2.0f;
  EXPECT_EQ(q.x, 2.5f);
  EXPECT_EQ(q.y, 3.5f);
}

TEST(MathsVector, Angles) {
  const CVector x = {1, 0, 0}, y = {0, 1, 0}, ny = {0, -1, 0}, zero = {0, 0, 0}, zref = {0, 0, 1};
  EXPECT_NEAR(x.angle(zero), kPi / 2, 1e-6f) << "with the zero vector";
  EXPECT_NEAR(x.angle(y), kPi / 2, 1e-6f);
  EXPECT_NEAR(x.angle(CVector{-2, 0, 0}), kPi, 1e-6f);
  // Parallel vectors whose computed cosine is 1.00000012.
  const CVector v = {4.40576172f, -0.08203125f, 0.118164062f}, v3 = v * 3.0f;
  EXPECT_EQ(v.angle(v3), 0.0f);
  EXPECT_EQ(v.angle2(v3, zref), 0.0f);
  EXPECT_NEAR(x.angle2(y, zref), kPi / 2, 1e-6f);
  EXPECT_NEAR(x.angle2(ny, zref), -kPi / 2, 1e-6f);
  EXPECT_NEAR(x.angle2(zero, zref), kPi / 2, 1e-6f) << "divisor 1 for a zero length";
}

TEST(MathsVector, BaseFrames) {
  struct Row {
    const char* name;
    CVector n;
    int which;
    CVector want;
  } rows[] = {
      {"up gives -x", {0, 1, 0}, 0, {-1, 0, 0}},
      {"down gives +x", {0, -1, 0}, 0, {1, 0, 0}},
      {"nearly up counts as up", {0, 3, 1e-3f}, 0, {-1, 0, 0}},
      {"x gives -y", {1, 0, 0}, 0, {0, -1, 0}},
      {"x, second vector -z", {1, 0, 0}, 1, {0, 0, -1}},
      {"unnormalised x", {5, 0, 0}, 1, {0, 0, -1}},
  };
  for (const Row& r : rows) {
    CVector b;
    CVector ret = b.Base(r.n, r.which);
    ExpectVec(b, r.want.x, r.want.y, r.want.z, 1e-6f, r.name);
    ExpectVec(ret, b.x, b.y, b.z, 0.0f, r.name);
  }
  // Any direction: an orthonormal frame, the first vector pointing down.
  for (int i = 0; i < 50; i++) {
    CVector n = {std::sin(i * 1.3f) * 3, std::cos(i * 0.7f), std::sin(i * 2.1f + 1)};
    CVector u, w;
    u.Base(n, 0);
    w.Base(n, 1);
    n.Normalise();
    EXPECT_NEAR(u.Norme(), 1, 1e-5f);
    EXPECT_NEAR(w.Norme(), 1, 1e-5f);
    EXPECT_NEAR(u.dot(n), 0, 1e-5f);
    EXPECT_NEAR(w.dot(n), 0, 1e-5f);
    EXPECT_NEAR(u.dot(w), 0, 1e-5f);
    EXPECT_LE(u.y, 1e-6f);
  }
  CVector self = {0, 0, 2};
  self.Base(self, 0);  // the direction may be this
  ExpectVec(self, 0, -1, 0, 1e-6f, "aliased");
}

TEST(MathsVector, NormalisingAndPlanes) {
  CVector v = {0, 3, 4};
  EXPECT_EQ(v.Normalise2(), 5.0f);
  ExpectVec(v, 0, 0.6f, 0.8f, 1e-7f, "Normalise2");
  CVector z = {0, 0, 0};
  z.Normalise();
  ExpectVec(z, 0, 0, 0, 0.0f, "zero stays");
  EXPECT_EQ(z.Normalise2(), 0.0f);
  CVector tiny = {1e-30f, 0, 0};  // its square underflows: left as it is
  tiny.Normalise();
  EXPECT_EQ(tiny.x, 1e-30f);

  CVector2 p = {{3}, {4}}, p0 = {{0}, {0}};
  EXPECT_EQ(p.Norme(), 5.0f);
  p.Normalise();
  EXPECT_NEAR(p.x, 0.6f, 1e-7f);
  p0.Normalise();
  EXPECT_EQ(p0.x, 0.0f);
  EXPECT_EQ(p0.y, 0.0f);

  CVector4 h;
  h.Init(CVector{1, 2, 3});
  EXPECT_EQ(h.w, 1.0f);
  h.Init(1, 2, 3, 4);
  EXPECT_EQ(h.w, 4.0f);

  CPlane pl;
  pl.Init(0, 0, 2, -4);  // z = 2
  pl.Normalise();
  EXPECT_EQ(pl.c, 1.0f);
  EXPECT_EQ(pl.d, -2.0f);
  EXPECT_EQ(pl.Distance(CVector{7, 8, 5}), 3.0f);
  EXPECT_EQ(pl.Distance_xyz(0, 0, -1), -3.0f);
  CPlane flat;
  flat.Init(0, 0, 0, 3);
  flat.Normalise();
  EXPECT_EQ(flat.d, 3.0f) << "zero normal left unchanged";

  CPlane2 pd;
  pd.Init(0, 3, 4, 10);
  pd.Normalise();
  EXPECT_DOUBLE_EQ(pd.b, 0.6);
  EXPECT_DOUBLE_EQ(pd.d, 2.0);
  EXPECT_DOUBLE_EQ(pd.Distance(CVector{0, 1, 0}), 2.6);
  EXPECT_DOUBLE_EQ(pd.Distance_xyz(0, 0, 0.5f), 2.4);
  CPlane2 pz;
  pz.Init(0, 0, 0, 1);
  pz.Normalise();
  EXPECT_FALSE(std::isfinite(pz.d)) << "no zero test in double";
}

TEST(MathsVector, RandomAndLogText) {
  CVector v = {0, 100, -0.5f};
  v.random();
  ExpectVec(v, random_double_01(0), random_double_01(100), random_double_01(-0.5f), 0.0f, "random");

  CVector a = {1, -2.5f, 0};
  EXPECT_STREQ(a.strlog(), "xyz: 1.00000 -2.50000 0.00000");
  EXPECT_EQ(a.strlog(), str_tmp_log_representation);
  EXPECT_STREQ(a.strlogf(), "1.00000 -2.50000 0.00000");
  CVector big = {-3e38f, 3e38f, -3e38f};
  size_t n = std::strlen(big.strlog());
  EXPECT_GT(n, 100u);
  EXPECT_LT(n, sizeof(str_tmp_log_representation));
}

TEST(MathsVector, PlainValueTypesAndTolerances) {
  static_assert(std::is_trivial<CVector>::value && std::is_standard_layout<CVector>::value, "");
  static_assert(std::is_trivial<CVector2>::value && std::is_standard_layout<CVector2>::value, "");
  static_assert(std::is_trivial<CVector4>::value && std::is_trivial<CPlane>::value, "");
  static_assert(std::is_trivial<CPlane2>::value, "");
  static_assert(sizeof(CVector) == 12 && sizeof(CVector2) == 8 && sizeof(CVector4) == 16, "");
  static_assert(sizeof(CPlane) == 16 && sizeof(CPlane2) == 32, "");
  CVector2 uv = {1.5f, 2.5f};  // brace elision through the u/v names
  EXPECT_EQ(uv.u, 1.5f);
  EXPECT_EQ(uv.v, 2.5f);
  EXPECT_EQ(SMALLF, 0.00001f);
  EXPECT_EQ(SMALLF2, 0.001f);
  EXPECT_EQ(SMALLF3, 0.01f);
  EXPECT_EQ(COEF_MUL_OPTIMIZEFROM, 1.0f);
  EXPECT_EQ(COEF_MUL_OPTIMIZEFROM_LOCAL, 1.0f);
}
