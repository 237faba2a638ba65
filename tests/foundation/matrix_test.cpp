// Tests of CMatrix: conventions, builders, Euler angles, inverses and Jacobi, with
// products, inverses and eigenvectors checked against numpy (fixtures/maths).
#include "foundation/matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const float kPi = 3.14159265358979f;

// The lines of the maths fixture that start with tag, as lists of floats.
std::vector<std::vector<float>> ReadRows(const char* tag) {
  std::vector<std::vector<float>> rows;
  FILE* f = std::fopen(VELMORA_FIXTURES "/maths/matrices.txt", "r");
  if (!f) return rows;
  char line[8192];
  size_t n = std::strlen(tag);
  while (std::fgets(line, sizeof(line), f)) {
    if (std::strncmp(line, tag, n) != 0 || line[n] != ' ') continue;
    std::vector<float> v;
    char* p = line + n;
    char* end;
    for (float x = std::strtof(p, &end); end != p; x = std::strtof(p, &end)) {
      v.push_back(x);
      p = end;
    }
    rows.push_back(v);
  }
  std::fclose(f);
  return rows;
}

CMatrix Mat(const float* v) {
  CMatrix M;
  std::memcpy(M.m, v, sizeof(M.m));
  return M;
}

CMatrix Identity() {
  CMatrix M;
  M.Id();
  return M;
}

float MaxAbs(const CMatrix& M) {
  float a = 0;
  for (float x : M.m) a = std::max(a, std::fabs(x));
  return a;
}

void ExpectMatrixNear(const CMatrix& a, const CMatrix& b, float tol, const std::string& what) {
  for (int i = 0; i < 16; i++) EXPECT_NEAR(a.m[i], b.m[i], tol) << what << " element " << i;
}

void ExpectVec(const CVector& v, float x, float y, float z, float tol, const std::string& what) {
  EXPECT_NEAR(v.x, x, tol) << what;
  EXPECT_NEAR(v.y, y, tol) << what;
  EXPECT_NEAR(v.z, z, tol) << what;
}

}  // namespace

TEST(MathsMatrix, ProductsAndInversesMatchNumpy) {
  auto mul = ReadRows("mul");
  auto inv4 = ReadRows("inv4");
  auto inv3 = ReadRows("inv3");
  ASSERT_EQ(mul.size(), 6u) << "fixture missing";
  ASSERT_EQ(inv4.size(), 7u);
  ASSERT_EQ(inv3.size(), 4u);
  for (size_t i = 0; i < mul.size(); i++) {
    ASSERT_EQ(mul[i].size(), 48u);
    CMatrix A = Mat(&mul[i][0]), B = Mat(&mul[i][16]), C = Mat(&mul[i][32]);
    float tol = 2e-6f * MaxAbs(C) + 1e-6f;
    ExpectMatrixNear(A * B, C, tol, "A*B row " + std::to_string(i));
    CMatrix D = A;
    D.Mul(B);
    ExpectMatrixNear(D, A * B, 0, "Mul");
    // The point transform is the first three columns of (x, y, z, 1)·M.
    CVector p = CVector{1.5f, -2, 0.25f} * (A * B);
    CVector4 h = CVector4{1.5f, -2, 0.25f, 1} * C;
    ExpectVec(p, h.x, h.y, h.z, 1e-4f * MaxAbs(C), "point transform");
  }
  for (size_t i = 0; i < inv4.size(); i++) {
    ASSERT_EQ(inv4[i].size(), 32u);
    CMatrix M = Mat(&inv4[i][0]), R = Mat(&inv4[i][16]);
    float tol = 2e-5f * MaxAbs(R) + 1e-6f;
    CMatrix I;
    I.Inverse4x4(M);
    ExpectMatrixNear(I, R, tol, "Inverse4x4 row " + std::to_string(i));
    ExpectMatrixNear(M.Inverse4x4(), I, 0, "Inverse4x4()");
    ExpectMatrixNear(M * I, Identity(), 1e-4f, "M * inverse");
    M.Inverse4x4(M);  // the source may be this
    ExpectMatrixNear(M, I, 0, "aliased Inverse4x4");
  }
  for (size_t i = 0; i < inv3.size(); i++) {
    CMatrix M = Mat(&inv3[i][0]), R = Mat(&inv3[i][16]);
    CMatrix I;
    I.Inverse3x3(M);
    ExpectMatrixNear(I, R, 2e-5f * MaxAbs(R) + 1e-6f, "Inverse3x3 row " + std::to_string(i));
    ExpectMatrixNear(M.Inverse3x3(), I, 0, "Inverse3x3()");
    // Transposing first gives the inverse itself.
    CMatrix T = M.Transpose(), J;
    J.Inverse3x3(T);
    CMatrix P = M.Transform();
    P.mul3x3(J);
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) EXPECT_NEAR(P.m[4 * r + c], r == c ? 1 : 0, 1e-5f) << "M3 * inverse";
  }
}

TEST(MathsMatrix, JacobiMatchesNumpy) {
  auto rows = ReadRows("jacobi");
  ASSERT_EQ(rows.size(), 6u) << "fixture missing";
  for (size_t i = 0; i < rows.size(); i++) {
    ASSERT_EQ(rows[i].size(), 28u);
    CMatrix M = Mat(&rows[i][0]);
    const float* w = &rows[i][16];
    const float* ev = &rows[i][19];
    float scale = std::max({std::fabs(w[0]), std::fabs(w[1]), std::fabs(w[2])});
    CMatrix V;
    V.Jacobi(M);
    // Each row of V is a unit vector equal to ± one numpy eigenvector, each used once.
    bool used[3] = {false, false, false};
    for (int r = 0; r < 3; r++) {
      CVector v = V.row(r);
      EXPECT_NEAR(v.Norme(), 1, 1e-5f);
      int best = -1;
      float bestDot = 0;
      for (int k = 0; k < 3; k++) {
        float d = std::fabs(v.x * ev[3 * k] + v.y * ev[3 * k + 1] + v.z * ev[3 * k + 2]);
        if (d > bestDot) bestDot = d, best = k;
      }
      EXPECT_GT(bestDot, 1 - 1e-5f) << "row " << r << " of case " << i;
      ASSERT_GE(best, 0);
      EXPECT_FALSE(used[best]);
      used[best] = true;
    }
    // V·M·Vᵀ is diagonal with numpy's eigenvalues.
    CMatrix D = V * M * V.Transpose();
    std::vector<float> diag = {D.m[0], D.m[5], D.m[10]};
    std::sort(diag.begin(), diag.end());
    for (int k = 0; k < 3; k++) EXPECT_NEAR(diag[k], w[k], 1e-5f * scale) << "eigenvalue " << k;
    EXPECT_NEAR(D.m[1], 0, 1e-5f * scale);
    EXPECT_NEAR(D.m[2], 0, 1e-5f * scale);
    EXPECT_NEAR(D.m[6], 0, 1e-5f * scale);
  }
}

TEST(MathsMatrix, JacobiSpecialCases) {
  CMatrix M = Identity();
  M.m[0] = 3;
  M.m[5] = -1;
  M.m[10] = 7;
  CMatrix V;
  V.Jacobi(M);
  ExpectMatrixNear(V, Identity(), 0, "diagonal gives the identity");
  // Equal diagonal values with an off-diagonal pair are reduced too.
  float e[16] = {2, 1, 0, 0, 1, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
  M = Mat(e);
  V.Jacobi(M);
  CMatrix D = V * M * V.Transpose();
  EXPECT_NEAR(D.m[1], 0, 1e-6f);
  std::vector<float> diag = {D.m[0], D.m[5], D.m[10]};
  std::sort(diag.begin(), diag.end());
  EXPECT_NEAR(diag[0], 1, 1e-6f);
  EXPECT_NEAR(diag[1], 3, 1e-6f);
  EXPECT_NEAR(diag[2], 3, 1e-6f);
  V.Jacobi(V);  // the source may be this
}

TEST(MathsMatrix, BuilderConventions) {
  struct Row {
    const char* name;
    CMatrix M;
    CVector in, want;
  };
  auto rot = [](float x, float y, float z) {
    CMatrix M;
    M.Id();
    M.RotationDegre(x, y, z);
    return M;
  };
  CMatrix zt = rot(0, 0, 90);
  zt.Translation(1, 2, 3);
  CMatrix st = Identity();
  st.Scaling(2, 3, 4);
  st.Translation(CVector{1, 1, 1});
  CMatrix ts = Identity();
  ts.Translation(1, 1, 1);
  ts.Scaling(CVector{2, 3, 4});
  CMatrix aa = Identity();
  aa.RotationAngleVecteurDegre(CVector{0, 0, 1}, 90);
  CMatrix rr = Identity();
  rr.Rotation(CVector{kPi / 2, 0, 0});
  CMatrix rv = Identity();
  rv.RotationDegre(CVector{0, 90, 0});
  const Row rows[] = {
      {"RotationDegre(90, 0, 0): +y to -z", rot(90, 0, 0), {0, 1, 0}, {0, 0, -1}},
      {"RotationDegre(0, 90, 0): +x to +z", rot(0, 90, 0), {1, 0, 0}, {0, 0, 1}},
      {"RotationDegre(0, 0, 90): +x to -y", rot(0, 0, 90), {1, 0, 0}, {0, -1, 0}},
      {"RotationDegre(90, 90, 0): x first, then y", rot(90, 90, 0), {0, 1, 0}, {1, 0, 0}},
      {"rotation then translation", zt, {1, 0, 0}, {1, 1, 3}},
      {"scaling then translation", st, {1, 1, 1}, {3, 4, 5}},
      {"translation is then scaled", ts, {0, 0, 0}, {2, 3, 4}},
      {"axis rotation about z", aa, {1, 0, 0}, {0, 1, 0}},
      {"Rotation in radians", rr, {0, 1, 0}, {0, 0, -1}},
      {"RotationDegre of a vector", rv, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Row& r : rows) {
    CVector p = r.in * r.M;
    ExpectVec(p, r.want.x, r.want.y, r.want.z, 1e-6f, r.name);
  }
  // RotationDegre converts with 0.017453294 and post-multiplies.
  CMatrix a = zt, b = zt, c = Identity();
  a.RotationDegre(10, 20, 30);
  b.Rotation(10 * 0.017453294f, 20 * 0.017453294f, 30 * 0.017453294f);
  ExpectMatrixNear(a, b, 0, "degrees");
  c.RotationDegre(10, 20, 30);
  ExpectMatrixNear(a, zt * c, 0, "post-multiplied");
  // The Euler matrix's table entries.
  float sx = std::sin(0.3f), cx = std::cos(0.3f), sy = std::sin(-0.7f), cy = std::cos(-0.7f);
  float sz = std::sin(1.1f), cz = std::cos(1.1f);
  CMatrix e = Identity();
  e.Rotation(0.3f, -0.7f, 1.1f);
  const float want[16] = {cy * cz, -cy * sz, sy, 0, cx * sz + sx * sy * cz, cx * cz - sx * sy * sz, -sx * cy, 0,
                          sx * sz - cx * sy * cz, sx * cz + cx * sy * sz, cx * cy, 0, 0, 0, 0, 1};
  ExpectMatrixNear(e, Mat(want), 1e-6f, "R(x, y, z)");
  EXPECT_EQ(e.getTranslation().x, 0.0f);
  ExpectVec(zt.Translation(), 1, 2, 3, 0, "Translation()");
  ExpectVec(zt.getTranslation(), 1, 2, 3, 0, "getTranslation()");
}

TEST(MathsMatrix, EulerAngles) {
  const float cases[][3] = {{10, 20, 30}, {-45, 60, 170}, {0, 0, 0}, {5, -80, -120}};
  for (const auto& a : cases) {
    CMatrix M = Identity();
    M.RotationDegre(a[0], a[1], a[2]);
    float x, y, z;
    M.EulersDegrees(&x, &y, &z);
    EXPECT_NEAR(x, a[0], 2e-3f);
    EXPECT_NEAR(y, a[1], 2e-3f);
    EXPECT_NEAR(z, a[2], 2e-3f);
    CVector v;
    ConvertMatrixToEulersVector(M, &v);
    ExpectVec(v, x, y, z, 0, "ConvertMatrixToEulersVector");
  }
  // m2 beyond 0.9995: y is ±pi/2 and x, z come from M·K.
  for (float sign : {1.0f, -1.0f}) {
    CMatrix M = Identity();
    M.RotationDegre(30, sign * 90, 0);
    float x, y, z;
    M.Eulers(&x, &y, &z);
    EXPECT_EQ(y, sign * 1.5707964f);
    CMatrix K = Identity();
    K.m[0] = K.m[10] = -1.6292068e-07f;
    K.m[2] = 1;
    K.m[8] = -1;
    CMatrix Mk = M * K;
    EXPECT_EQ(x, std::atan2(-Mk.m[6], Mk.m[10]));
    EXPECT_EQ(z, std::atan2(-Mk.m[1], Mk.m[0]));
    // The angles rebuild the rotation.
    CMatrix R = Identity();
    R.Rotation(x, y, z);
    ExpectMatrixNear(R, M, 1e-3f, "gimbal rebuild");
  }
  CMatrix N = Identity();
  N.m[2] = std::nanf("");
  float x, y, z;
  N.Eulers(&x, &y, &z);
  EXPECT_EQ(y, 1.5707964f) << "NaN takes the +pi/2 branch";
}

TEST(MathsMatrix, InverseSpecialCases) {
  CMatrix R = Identity();
  R.RotationDegre(25, -40, 70);
  ExpectMatrixNear(R.Inverse3x3(), R, 1e-6f, "Inverse3x3 of a rotation is itself");
  // m0 = 0 needs a row exchange.
  float v[16] = {0, 2, 0, 0, 3, 0, 1, 0, 0, 1, 4, 0, 5, 6, 7, 1};
  CMatrix M = Mat(v);
  ExpectMatrixNear(M * M.Inverse4x4(), Identity(), 1e-6f, "pivoting");
  ExpectMatrixNear(M.Inverse4x4() * M, Identity(), 1e-6f, "pivoting, other side");
  // Placement matrices: the inverse takes world points back.
  CMatrix P = Identity();
  P.RotationDegre(10, 20, 30);
  P.Translation(4, -5, 6);
  CVector q = CVector{1, 2, 3} * P * P.Inverse4x4();
  ExpectVec(q, 1, 2, 3, 1e-5f, "round trip");
  CMatrix S = Identity();
  S.m[0] = 0;
  EXPECT_FALSE(std::isfinite(S.Inverse4x4().m[0])) << "singular: not detected";
  EXPECT_EQ(M.Determinant3x3(), 0 * 0 * 4 + 2 * 1 * 0 + 0 * 3 * 1 - 0 * 0 * 0 - 2 * 3 * 4 - 0 * 1 * 1);
}

TEST(MathsMatrix, ViewAndOrientation) {
  ASSERT_EQ(up.y, -1.0f);
  struct Row {
    const char* name;
    CVector dir, in, want;
  } rows[] = {
      // dir (0, -1, 0) parallel to up: u = (0, 0, -1), r = (1, 0, 0).
      {"down: x axis", {0, -1, 0}, {1, 0, 0}, {1, 0, 0}},
      {"down: y axis is -u", {0, -1, 0}, {0, 0, 1}, {0, 1, 0}},
      {"down: z axis is dir", {0, -3, 0}, {0, -1, 0}, {0, 0, 1}},
      // dir (0, 1, 0): u = (0, 0, 1).
      {"up: y axis is -u", {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
      // dir across up: the view's y axis points to world +y.
      {"across: +y stays up", {0, 0, 1}, {0, 1, 0}, {0, 1, 0}},
      {"across: +x is x", {0, 0, 1}, {1, 0, 0}, {1, 0, 0}},
  };
  const CVector origin = {0, 0, 0};
  for (const Row& r : rows) {
    CMatrix V;
    V.View(origin, r.dir, 0);
    ExpectVec(r.in * V, r.want.x, r.want.y, r.want.z, 1e-6f, r.name);
  }
  CMatrix V;
  V.View(CVector{1, 2, 3}, CVector{0, 0, 2}, 90);
  ExpectVec(CVector{1, 2, 3} * V, 0, 0, 0, 1e-6f, "eye to the origin");
  ExpectVec(CVector{1, 2, 4} * V, 0, 0, 1, 1e-6f, "along dir");
  ExpectVec(CVector{1, 3, 3} * V, 1, 0, 0, 1e-6f, "rolled a quarter turn: up goes to +x");

  // Orientation_y(0, (0, -1, 0)) with the default up takes u0 = (0, 0, -1).
  CMatrix O = Identity();
  O.Orientation_y(origin, CVector{0, -1, 0});
  const float want[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  ExpectMatrixNear(O, Mat(want), 1e-6f, "Orientation_y down");
  // The named axis goes onto dir, the next one toward up, pos is the translation.
  const CVector pos = {1, 2, 3}, dir = {1, -2, 0.5f};
  CVector d = dir;
  d.Normalise();
  for (int axis = 0; axis < 3; axis++) {
    CMatrix A = Identity();
    if (axis == 0) A.Orientation_x(pos, dir);
    if (axis == 1) A.Orientation_y(pos, dir);
    if (axis == 2) A.Orientation_z(pos, dir);
    ExpectVec(A.row(axis), d.x, d.y, d.z, 1e-6f, "axis onto dir");
    CVector next = A.row((axis + 1) % 3);
    EXPECT_NEAR(next.dot(d), 0, 1e-6f);
    EXPECT_GT(next.dot(up), 0.0f) << "next axis toward up";
    ExpectVec(A.getTranslation(), 1, 2, 3, 0, "position");
    EXPECT_NEAR(A.Determinant3x3(), 1, 1e-5f) << "a rotation";
  }
  Init_WorldUp(0, 0, 1);
  CMatrix Z = Identity();
  Z.Orientation_x(origin, CVector{1, 0, 0});
  ExpectVec(Z.row(1), 0, 0, 1, 1e-6f, "changed up");
  Init_WorldUp(0, -1, 0);
}

TEST(MathsMatrix, MirrorsAndProjections) {
  CMatrix R;
  R.Reflection(0, 1, 0, -2);  // the plane y = 2
  ExpectVec(CVector{1, 5, 3} * R, 1, -1, 3, 1e-6f, "mirror");
  CPlane ground;
  ground.Init(0, 1, 0, 0);
  CVector4 light = {0, 10, 0, 1};
  CMatrix S;
  S.ShadowProjection(light, ground);
  CVector4 p = CVector4{2, 5, 4, 1} * S;
  EXPECT_NEAR(p.x / p.w, 4, 1e-6f);
  EXPECT_NEAR(p.y / p.w, 0, 1e-6f);
  EXPECT_NEAR(p.z / p.w, 8, 1e-6f);
  CVector4 sun = {0, 1, 1, 0};  // a direction: parallel shadows
  S.ShadowProjection(sun, ground);
  p = CVector4{3, 2, 0, 1} * S;
  EXPECT_NEAR(p.x / p.w, 3, 1e-6f);
  EXPECT_NEAR(p.z / p.w, -2, 1e-6f);
}

TEST(MathsMatrix, PartsAndHelpers) {
  float v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  CMatrix M = Mat(v), T = M.Transpose();
  EXPECT_EQ(M.m[1], 2.0f) << "Transpose() leaves this unchanged";
  EXPECT_EQ(T.m[1], 5.0f);
  EXPECT_EQ(T.m[12], 4.0f);
  CMatrix U = M;
  U.Transpose(U);
  ExpectMatrixNear(U, T, 0, "Transpose(M) sets this, also when M is this");
  CMatrix sq = M;
  sq.Mul(sq);
  ExpectMatrixNear(sq, M * M, 0, "Mul(this) squares");
  CMatrix E;
  E.Egal(M);
  ExpectMatrixNear(E, M, 0, "Egal");
  CMatrix Tr = M.Transform();
  EXPECT_EQ(Tr.m[12], 0.0f);
  EXPECT_EQ(Tr.m[15], 16.0f);
  EXPECT_EQ(M.Trace3x3(), 1.0f + 6 + 11);
  EXPECT_EQ(M.Norme3x3(), 650.0f);  // 1² + ... + 12²
  ExpectVec(M.column(1), 2, 6, 10, 0, "column");
  ExpectVec(M.row(2), 9, 10, 11, 0, "row");
  CVector4 c4 = M.column4(3), r4 = M.row4(3);
  EXPECT_EQ(c4.w, 16.0f);
  EXPECT_EQ(r4.x, 13.0f);
  ExpectVec(M.row(4), 0, 0, 0, 0, "out of range");
  ExpectVec(M.column(-1), 0, 0, 0, 0, "out of range");
  EXPECT_EQ(M.row4(9).w, 0.0f);

  CMatrix S = Identity();
  S.RotationDegre(10, 20, 30);
  S.Scaling(2, 3, 4);
  S.Translation(7, 8, 9);
  ExpectVec(S.getScaling(), 2, 3, 4, 1e-5f, "getScaling");
  CMatrix N = S.unScale();
  ExpectVec(N.getScaling(), 1, 1, 1, 1e-6f, "unScale");
  ExpectVec(N.getTranslation(), 7, 8, 9, 0, "unScale keeps the translation");

  CMatrix A = Mat(v), B = S;
  A.mul3x3(B);
  CMatrix full = Mat(v) * B;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(A.m[4 * r + c], full.m[4 * r + c] - v[4 * r + 3] * B.m[12 + c], 1e-4f);
  EXPECT_EQ(A.m[3], 4.0f);
  EXPECT_EQ(A.m[12], 13.0f);
}

TEST(MathsMatrix, XYZSetsTheColumns) {
  float v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  CMatrix M = Mat(v);
  M.XYZ(CVector{0, 1, 0}, CVector{-1, 0, 0}, CVector{0, 0, 1});
  ExpectVec(M.column(0), 0, 1, 0, 0, "column a");
  ExpectVec(M.column(1), -1, 0, 0, 0, "column b");
  ExpectVec(M.column(2), 0, 0, 1, 0, "column c");
  ExpectVec(M.row(3), 13, 14, 15, 0, "the translation row stays");
  EXPECT_EQ(M.m[3], 4.0f);
  EXPECT_EQ(M.m[7], 8.0f);
  EXPECT_EQ(M.m[11], 12.0f);
  // The columns of a rotation about z by 90 degrees give its matrix.
  CMatrix R = Identity(), X = Identity();
  R.RotationDegre(0, 0, 90);
  X.XYZ(R.column(0), R.column(1), R.column(2));
  ExpectMatrixNear(X, R, 0, "columns of a rotation");
}

TEST(MathsMatrix, FrameChangeAndDiagonal) {
  CMatrix F;
  F.CFrame(Identity());
  float d[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  ExpectMatrixNear(F, Mat(d), 0, "CFrame of the identity");
  float v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  float w[16] = {1, -2, -3, 4, 5, -6, -7, 8, 9, -10, -11, 12, 13, -14, -15, 16};
  F.CFrame(Mat(v));
  ExpectMatrixNear(F, Mat(w), 0, "second and third columns negated");
  F.CFrame(F);
  ExpectMatrixNear(F, Mat(v), 0, "in place, twice is the identity change");
  F.Diag(2, -3, 0.5f, 7);
  float g[16] = {2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 7};
  ExpectMatrixNear(F, Mat(g), 0, "Diag");
}

TEST(MathsMatrix, LogText) {
  CMatrix M = Identity();
  M.m[14] = -2.5f;
  EXPECT_STREQ(M.strlog(),
               "1.00000 0.00000 0.00000 0.00000\n0.00000 1.00000 0.00000 0.00000\n"
               "0.00000 0.00000 1.00000 0.00000\n0.00000 0.00000 -2.50000 1.00000\n");
  for (float& x : M.m) x = -3.4e38f;
  size_t n = std::strlen(M.strlog());
  EXPECT_GT(n, 500u);
  EXPECT_LT(n, 1024u);
}
