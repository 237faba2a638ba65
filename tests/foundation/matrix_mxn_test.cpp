// Tests of CMatrix_MxN: shapes, identity, patching, transposes, products, inverses,
// determinant and log text.
#include "foundation/matrix_mxn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/vector.h"

namespace {

void Fill(CMatrix_MxN& M, int rows, int cols, float first) {
  M.Init(rows, cols);
  for (int i = 0; i < rows * cols; i++) M.m[i] = first + i;
}

std::vector<float> Elements(const CMatrix_MxN& M) { return std::vector<float>(M.m, M.m + M.rows * M.columns); }

}  // namespace

TEST(MathsMatrixMxN, InitShapesAndStorage) {
  CMatrix_MxN M;
  EXPECT_EQ(M.m, nullptr);
  EXPECT_EQ(M.rows, 0);
  EXPECT_EQ(M.columns, 0);
  EXPECT_EQ(M.Init(3, 4), 1);
  EXPECT_EQ(Elements(M), std::vector<float>(12, 0.0f));
  float* array = M.m;
  M.m[5] = 7;
  EXPECT_EQ(M.Init(3, 4), 1);
  EXPECT_EQ(M.m, array) << "same count: the array stays";
  EXPECT_EQ(M.m[5], 0.0f) << "and is zeroed";
  EXPECT_EQ(M.Init(6, 2), 1);
  EXPECT_EQ(M.m, array) << "same count, new shape";
  EXPECT_EQ(M.rows, 6);
  EXPECT_EQ(M.columns, 2);
  EXPECT_EQ(M.Init(5, 5), 1);
  EXPECT_EQ(Elements(M), std::vector<float>(25, 0.0f));

  struct Bad {
    const char* name;
    int rows, cols;
  } bad[] = {{"zero rows", 0, 3}, {"negative columns", 2, -1}, {"count overflows int", 65536, 65536}};
  for (const Bad& b : bad) {
    EXPECT_EQ(M.Init(b.rows, b.cols), 0) << b.name;
    EXPECT_EQ(M.m, nullptr) << b.name;
    EXPECT_EQ(M.rows, 0) << b.name;
    EXPECT_EQ(M.columns, 0) << b.name;
    M.Init(2, 2);
  }
  Fill(M, 2, 2, 1);
  M.Zero();
  EXPECT_EQ(Elements(M), std::vector<float>(4, 0.0f));
  M.Free();
  EXPECT_EQ(M.m, nullptr);
  EXPECT_EQ(M.rows, 0);
  M.Zero();  // harmless when empty
  M.Id();
  M.Mul(2);
  M.Free();
}

TEST(MathsMatrixMxN, IdentityScaleAndTransposes) {
  CMatrix_MxN M;
  M.Init(2, 3);
  M.Id();
  EXPECT_EQ(Elements(M), (std::vector<float>{1, 0, 0, 0, 1, 0}));
  Fill(M, 2, 3, 1);  // rows (1, 2, 3), (4, 5, 6)
  M.Mul(0.5f);
  EXPECT_EQ(Elements(M), (std::vector<float>{0.5f, 1, 1.5f, 2, 2.5f, 3}));
  CMatrix_MxN* T = M.Transpose();
  EXPECT_EQ(T->rows, 3);
  EXPECT_EQ(T->columns, 2);
  EXPECT_EQ(Elements(*T), (std::vector<float>{0.5f, 2, 1, 2.5f, 1.5f, 3}));
  EXPECT_EQ(M.rows, 2) << "this unchanged";
  EXPECT_EQ(M.m[1], 1.0f);
  CMatrix_MxN* N = M.TransposeSign();
  EXPECT_EQ(Elements(*N), (std::vector<float>{-0.5f, -2, -1, -2.5f, -1.5f, -3}));
  delete T;
  delete N;
  CMatrix_MxN E;
  CMatrix_MxN* TE = E.Transpose();
  EXPECT_EQ(TE->m, nullptr);
  EXPECT_EQ(TE->rows, 0);
  delete TE;
}

TEST(MathsMatrixMxN, Patch) {
  CMatrix_MxN A, B;
  A.Init(4, 5);
  Fill(B, 2, 3, 1);  // rows (1, 2, 3), (4, 5, 6)
  EXPECT_EQ(A.Patch(1, 2, &B), 1);
  EXPECT_EQ(Elements(A), (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 4, 5, 6, 0, 0, 0, 0, 0}));
  A.Zero();
  EXPECT_EQ(A.Patch(3, 0, &B, 1, 1, 1, 2), 1);  // the block (5, 6)
  EXPECT_EQ(Elements(A), (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 0, 0, 0}));

  struct Refused {
    const char* name;
    int row, col, brow, bcol, nrows, ncols;
  } refused[] = {
      {"past the last column", 0, 3, 0, 0, 2, 3},   {"past the last row", 3, 0, 0, 0, 2, 3},
      {"negative position", -1, 0, 0, 0, 2, 3},     {"block outside the source", 0, 0, 1, 0, 2, 3},
      {"negative source position", 0, 0, 0, -1, 2, 3}, {"no columns", 0, 0, 0, 0, 2, 0},
      {"no rows", 0, 0, 0, 0, 0, 3},                  {"huge sizes", 1, 1, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  A.Zero();
  for (const Refused& r : refused) {
    EXPECT_EQ(A.Patch(r.row, r.col, &B, r.brow, r.bcol, r.nrows, r.ncols), 0) << r.name;
    EXPECT_EQ(Elements(A), std::vector<float>(20, 0.0f)) << r.name << ": nothing written";
  }
  CMatrix_MxN empty;
  EXPECT_EQ(A.Patch(0, 0, &empty), 0);
  EXPECT_EQ(A.Patch(0, 0, nullptr), 0);
  EXPECT_EQ(empty.Patch(0, 0, &B), 0);

  // Overlapping blocks of one matrix read the old values.
  Fill(A, 3, 3, 1);  // 1..9
  EXPECT_EQ(A.Patch(1, 1, &A, 0, 0, 2, 2), 1);
  EXPECT_EQ(Elements(A), (std::vector<float>{1, 2, 3, 4, 1, 2, 7, 4, 5}));
}

TEST(MathsMatrixMxN, Determinant) {
  CMatrix_MxN M;
  M.Init(3, 3);
  M.Id();
  EXPECT_EQ(M.Determinant(), 1.0f);
  M.Init(2, 3);
  M.Id();
  EXPECT_EQ(M.Determinant(), 0.0f) << "not square";
  M.Init(1, 1);
  M.m[0] = -4.5f;
  EXPECT_EQ(M.Determinant(), -4.5f);
  M.Free();
  EXPECT_EQ(M.Determinant(), 0.0f) << "empty";
  float e[] = {1, 2, 3, 4};
  M.Init(2, 2);
  std::memcpy(M.m, e, sizeof(e));
  EXPECT_EQ(M.Determinant(), -2.0f);

  // 4x4 determinants against numpy.
  FILE* f = std::fopen(VELMORA_FIXTURES "/maths/matrices.txt", "r");
  ASSERT_NE(f, nullptr);
  char line[4096];
  int cases = 0;
  while (std::fgets(line, sizeof(line), f)) {
    if (std::strncmp(line, "det4 ", 5) != 0) continue;
    M.Init(4, 4);
    char* p = line + 5;
    for (int i = 0; i < 16; i++) M.m[i] = std::strtof(p, &p);
    float want = std::strtof(p, &p);
    EXPECT_NEAR(M.Determinant(), want, 1e-5f * std::fabs(want) + 1e-5f) << "case " << cases;
    cases++;
  }
  std::fclose(f);
  EXPECT_EQ(cases, 7);
}

TEST(MathsMatrixMxN, LogText) {
  CMatrix_MxN M;
  EXPECT_STREQ(M.strlog(), "");
  M.Init(2, 2);
  for (int i = 0; i < 4; i++) M.m[i] = 1;
  EXPECT_STREQ(M.strlog(), "1.00000 1.00000\n1.00000 1.00000\n");
  EXPECT_EQ(M.strlog(), str_tmp_log_representation);
  M.Init(1, 3);
  M.m[0] = -0.5f;
  EXPECT_STREQ(M.strlog(), "-0.50000 0.00000 0.00000\n");

  // A large matrix stops at the last whole element that fits the 1024 bytes.
  M.Init(40, 40);
  for (int i = 0; i < 1600; i++) M.m[i] = 12.5f;
  const char* text = M.strlog();
  size_t n = std::strlen(text);
  EXPECT_LT(n, 1024u);
  EXPECT_GT(n, 1024u - 10);
  EXPECT_EQ(n % 9, 0u) << "whole \"12.50000 \" items only";
  M.Init(30, 30);
  for (int i = 0; i < 900; i++) M.m[i] = -3e38f;
  EXPECT_LT(std::strlen(M.strlog()), 1024u);
}

TEST(MathsMatrixMxN, Product) {
  CMatrix_MxN A, B, C;
  Fill(A, 2, 3, 1);  // rows (1, 2, 3), (4, 5, 6)
  Fill(B, 3, 2, 1);  // rows (1, 2), (3, 4), (5, 6)
  EXPECT_EQ(C.Mul(&A, &B), 1);
  EXPECT_EQ(C.rows, 2);
  EXPECT_EQ(C.columns, 2);
  EXPECT_EQ(Elements(C), (std::vector<float>{22, 28, 49, 64}));
  // The result may be one of the factors.
  EXPECT_EQ(A.Mul(&A, &B), 1);
  EXPECT_EQ(Elements(A), (std::vector<float>{22, 28, 49, 64}));

  // Shapes that do not chain leave the target as it was.
  CMatrix_MxN empty, D;
  Fill(D, 2, 2, 7);
  Fill(A, 2, 3, 1);
  EXPECT_EQ(D.Mul(&A, &A), 0);
  EXPECT_EQ(D.Mul(&A, &empty), 0);
  EXPECT_EQ(D.Mul(nullptr, &B), 0);
  EXPECT_EQ(Elements(D), (std::vector<float>{7, 8, 9, 10}));
}

TEST(MathsMatrixMxN, Inverse) {
  struct Case {
    const char* name;
    int n;
    std::vector<float> a;
  } cases[] = {
      {"one element", 1, {4}},
      {"needs a row swap", 2, {0, 2, 3, 1}},
      {"symmetric 3x3", 3, {4, 1, 2, 1, 3, 0, 2, 0, 5}},
      {"entries far apart in size", 3, {1000, 0, 1, 0, 0.001f, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMatrix_MxN A, I, P;
    A.Init(c.n, c.n);
    for (int i = 0; i < c.n * c.n; i++) A.m[i] = c.a[i];
    ASSERT_EQ(I.Inverse(&A), 1);
    ASSERT_EQ(P.Mul(&A, &I), 1);
    for (int r = 0; r < c.n; r++)
      for (int k = 0; k < c.n; k++) EXPECT_NEAR(P.m[r * c.n + k], r == k ? 1.0f : 0.0f, 1e-5f);
    // In place.
    ASSERT_EQ(A.Inverse(&A), 1);
    EXPECT_EQ(Elements(A), Elements(I));
  }

  struct Refused {
    const char* name;
    int rows, cols;
    std::vector<float> a;
  } refused[] = {
      {"zero", 2, 2, {0, 0, 0, 0}},
      {"equal rows", 2, 2, {1, 2, 1, 2}},
      // Collinear points' normal equations: singular but for rounding.
      {"rounded singular", 3, 3, {0.1f, 0.2f, 0.3f, 0.2f, 0.4f, 0.6f, 0.3f, 0.6f, 0.9000001f}},
      {"not square", 2, 3, {1, 0, 0, 0, 1, 0}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    CMatrix_MxN A, I;
    A.Init(r.rows, r.cols);
    for (int i = 0; i < r.rows * r.cols; i++) A.m[i] = r.a[i];
    Fill(I, 1, 2, 5);
    EXPECT_EQ(I.Inverse(&A), 0);
    EXPECT_EQ(Elements(I), (std::vector<float>{5, 6}));
  }
  CMatrix_MxN empty, I;
  EXPECT_EQ(I.Inverse(&empty), 0);
  EXPECT_EQ(I.Inverse(nullptr), 0);
}
