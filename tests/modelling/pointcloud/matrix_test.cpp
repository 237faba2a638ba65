// The dense matrix: storage, shapes, arithmetic and printing, the shape errors
// that give failed matrices, and the kernels (elimination, inverse, LU,
// determinant, SVD) against the worked cases and numpy.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "modelling/pointcloud/matrix.h"
#include "seeded.h"

namespace {

Matrix Of(int m, int n, std::vector<float> v) { return Matrix(m, n, v.data()); }

std::string Printed(const Matrix& M) {
  FILE* f = tmpfile();
  M.print(f);
  std::string s;
  rewind(f);
  int c;
  while ((c = fgetc(f)) != EOF) s += (char)c;
  fclose(f);
  return s;
}

void ExpectElements(const Matrix& M, int m, int n, std::vector<float> v, float tol = 1e-6f) {
  ASSERT_TRUE(M.ok());
  ASSERT_EQ(M.rowCount, m);
  ASSERT_EQ(M.colCount, n);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) EXPECT_NEAR(M.at(i, j), v[i * n + j], tol) << i << "," << j;
}

TEST(MatrixStorage, EmptyShapesKeepTheirCounts) {
  Matrix M(0, 5);
  EXPECT_EQ(M.rowTable, nullptr);
  EXPECT_EQ(M.rowCount, 0);
  EXPECT_EQ(M.colCount, 5);
  EXPECT_TRUE(M.ok());
  EXPECT_EQ(Printed(M), "[empty matrix]");
  // Sizes by their absolute values.
  Matrix N(-2, 3);
  EXPECT_EQ(N.rowCount, 2);
  EXPECT_EQ(N.colCount, 3);
  EXPECT_EQ(N.at(1, 2), 0.0f);
}

TEST(MatrixStorage, SizesThatCannotBeStoredFail) {
  for (int m : {0x7FFFFFFF, INT32_MIN}) {
    SCOPED_TRACE(m);
    Matrix M(m, 0x7FFFFFFF);
    EXPECT_TRUE(M.failed);
    EXPECT_EQ(M.rowTable, nullptr);
    // The failure travels through the operators.
    EXPECT_TRUE((M + M).failed);
    EXPECT_TRUE((~M * 2.0f).failed);
  }
}

TEST(MatrixStorage, AssignmentCopiesAndReusesStorage) {
  Matrix A = Of(2, 2, {1, 2, 3, 4});
  float** table = A.rowTable;
  A = A;
  EXPECT_EQ(A.rowTable, table);
  ExpectElements(A, 2, 2, {1, 2, 3, 4});
  const Matrix B = Of(2, 2, {5, 6, 7, 8});
  A = B;
  EXPECT_EQ(A.rowTable, table);  // same shape: the storage stays
  ExpectElements(A, 2, 2, {5, 6, 7, 8});
  A.at(0, 0) = 9;
  EXPECT_EQ(B.at(0, 0), 5.0f);  // a deep copy
}

TEST(MatrixArithmetic, DivisionByAMatrixTakesThreeShapes) {
  const Matrix A = Of(2, 3, {2, 4, 6, 8, 10, 12});
  ExpectElements(A / Of(2, 3, {2, 0, 3, 4, 5, 6}), 2, 3, {1, 0, 2, 2, 2, 2});
  ExpectElements(A / Of(2, 1, {2, 4}), 2, 3, {1, 2, 3, 2, 2.5f, 3});
  ExpectElements(A / Of(1, 3, {2, 4, 6}), 2, 3, {1, 1, 1, 4, 2.5f, 2});
  EXPECT_TRUE((A / Matrix::eye(3)).failed);
}

TEST(MatrixArithmetic, ShapeErrorsGiveFailedMatrices) {
  const Matrix A = Of(2, 3, {1, 2, 3, 4, 5, 6});
  struct Case {
    const char* name;
    Matrix result;
  };
  Matrix empty(0, 5);
  const bool zeroed = empty.zero();
  const Case cases[] = {
      {"sum of unlike shapes", A + Matrix::eye(2)},
      {"difference of unlike shapes", A - Matrix::eye(3)},
      {"product of unfitting shapes", A * A},
      {"division by 1e-21", A / 1e-21f},
      {"diag of 1 x 1", Matrix::diag(Of(1, 1, {3}))},
      {"getMat(1, 0, 0, 0)", A.getMat(1, 0, 0, 0)},
      {"reshape to the wrong count", Matrix::reshape(A, 4, 2)},
      {"cross of 2 x 1", Matrix::cross(Of(2, 1, {1, 2}), Of(3, 1, {1, 2, 3}))},
      {"inverse of 2 x 3", Matrix::inv(A)},
  };
  EXPECT_FALSE(zeroed);
  EXPECT_TRUE(empty.failed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.result.failed);
    EXPECT_EQ(c.result.rowTable, nullptr);
    EXPECT_EQ(Printed(c.result), "[failed matrix]");
  }
  EXPECT_TRUE(isnan(A.det()));
  Matrix B = Matrix::eye(3), b = Of(2, 1, {1, 2});
  EXPECT_FALSE(b.solve(B, 1e-20f));
  EXPECT_TRUE(b.failed);
}

TEST(MatrixArithmetic, ScalarDivisionJustAboveTheLimitDivides) {
  ExpectElements(Of(1, 2, {1e-19f, 2e-19f}) / 1e-19f, 1, 2, {1, 2});
}

TEST(MatrixAccess, BlocksDiagonalsAndBuilders) {
  const Matrix A = Of(2, 3, {1, 2, 3, 4, 5, 6});
  ExpectElements(A.getMat(0, 0, -1, -1), 2, 3, {1, 2, 3, 4, 5, 6});
  ExpectElements(A.getMat(0, 1, 1, 2), 2, 2, {2, 3, 5, 6});
  Matrix D(2, 3);
  D.setDiag(7, 0, -1);
  ExpectElements(D, 2, 3, {7, 0, 0, 0, 7, 0});
  ExpectElements(Matrix::diag(Of(3, 1, {1, 2, 3})), 3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3});
  ExpectElements(Matrix::reshape(A, 3, 2), 3, 2, {1, 2, 3, 4, 5, 6});
  ExpectElements(~A, 3, 2, {1, 4, 2, 5, 3, 6});
  ExpectElements(Matrix::cross(Of(3, 1, {1, 0, 0}), Of(3, 1, {0, 1, 0})), 3, 1, {0, 0, 1});
  ExpectElements(Matrix::rotMatZ((float)M_PI / 2) * Of(3, 1, {1, 0, 0}), 3, 1, {0, 1, 0});
  ExpectElements(Matrix::rotMatX((float)M_PI / 2) * Of(3, 1, {0, 1, 0}), 3, 1, {0, 0, 1});
  ExpectElements(Matrix::rotMatY((float)M_PI / 2) * Of(3, 1, {0, 0, 1}), 3, 1, {1, 0, 0});
  float out[6] = {0};
  EXPECT_TRUE(A.getData(out, 1, 1, -1, -1));
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(out[1], 6.0f);
  EXPECT_FALSE(A.getData(out, 0, 0, 5, 5));  // outside: nothing written
  Matrix S(2, 2);
  EXPECT_FALSE(S.setMat(A, 0, 0));
  EXPECT_TRUE(S.failed);
  EXPECT_EQ(Matrix(0, 0).l2norm(), 0.0f);
  EXPECT_TRUE(isnan(Matrix(0, 0).mean()));
  EXPECT_FLOAT_EQ(A.mean(), 3.5f);
}

TEST(MatrixAccess, PrintsFixedFields) {
  EXPECT_EQ(Printed(Of(1, 2, {1, -2})), "   1.0000000   -2.0000000 \n");
}

// ---- Kernels ----

TEST(MatrixKernels, SolveInvertsBothSides) {
  Matrix A = Of(2, 2, {2, 1, 1, 3});
  Matrix B = Matrix::eye(2);
  EXPECT_TRUE(B.solve(A, 1e-20f));
  ExpectElements(B, 2, 2, {0.6f, -0.2f, -0.2f, 0.4f});
  ExpectElements(A, 2, 2, {0.6f, -0.2f, -0.2f, 0.4f});
  Matrix S = Of(2, 2, {1, 2, 2, 4});
  Matrix I = Matrix::eye(2);
  EXPECT_FALSE(I.solve(S, 1e-20f));
  EXPECT_FALSE(I.failed);  // singular is not a shape error
  Matrix T = Of(2, 2, {1, 2, 2, 4});
  EXPECT_TRUE(T.inv());  // the member form reports nothing
  Matrix N = Of(2, 2, {NAN, NAN, NAN, NAN});
  Matrix J = Matrix::eye(2);
  EXPECT_FALSE(J.solve(N, 1e-20f));
}

TEST(MatrixKernels, DeterminantsAndLu) {
  struct Case {
    std::vector<float> m;
    float det;
  };
  const Case cases[] = {{{0, 1, 1, 0}, -1}, {{1, 2, 3, 4}, -2}, {{1, 2, 0, 0}, 0}};
  for (const Case& c : cases) EXPECT_NEAR(Of(2, 2, c.m).det(), c.det, 1e-6f);
  Matrix Z = Of(2, 2, {1, 2, 0, 0});
  int idx[2];
  float d = 5;
  EXPECT_FALSE(Z.lu(idx, d, 1e-20f));
  EXPECT_EQ(d, 1.0f);
  ExpectElements(Z, 2, 2, {1, 2, 0, 0});
}

TEST(MatrixKernels, SvdOfTheWorkedCases) {
  Matrix U, W, V;
  ASSERT_TRUE(Of(2, 2, {1, 0, 0, 3}).svd(U, W, V));
  ExpectElements(W, 2, 1, {3, 1});
  ExpectElements(U, 2, 2, {0, -1, -1, 0});
  ExpectElements(V, 2, 2, {0, -1, -1, 0});
  const Matrix A = Of(3, 2, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(A.svd(U, W, V));
  ASSERT_EQ(U.rowCount, 3);
  ASSERT_EQ(U.colCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(U.at(i, 2), 0.0f);
  EXPECT_EQ(W.rowCount, 2);
  EXPECT_EQ(V.rowCount, 2);
  const Matrix rebuilt = U.getMat(0, 0, 2, 1) * Matrix::diag(W) * ~V;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(rebuilt.at(i, j), A.at(i, j), 1e-5f);
  EXPECT_FALSE(Matrix(0, 3).svd(U, W, V));
  EXPECT_TRUE(U.failed && W.failed && V.failed);
}

// 200 seeded matrices of each size against numpy.
TEST(MatrixKernels, AgreeWithNumpy) {
  const std::vector<std::string> lines = FixtureLines("pointcloud/linalg.txt");
  ASSERT_EQ(lines.size(), 800u);
  SeededValues g(12345);
  size_t at = 0;
  for (int size : {3, 6}) {
    for (int k = 0; k < 200; ++k) {
      SCOPED_TRACE(std::to_string(size) + " #" + std::to_string(k));
      Matrix A(size, size);
      for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) A.at(i, j) = g.signed_();
      const std::vector<double> m = LineNumbers(lines[at++], 2);
      const std::vector<double> w = LineNumbers(lines[at++], 1);
      const double det = m[0];
      EXPECT_NEAR(A.det(), det, 1e-4 * fabs(det) + 1e-6);
      const Matrix inv = Matrix::inv(A);
      Matrix copy = A, solved = Matrix::eye(size);
      ASSERT_TRUE(solved.solve(copy, 1e-20f));
      double scale = 0;
      for (int i = 1; i < (int)m.size(); ++i) scale = fmax(scale, fabs(m[i]));
      for (int i = 0; i < size * size; ++i) {
        EXPECT_NEAR(inv.at(i / size, i % size), m[1 + i], 1e-4 * scale);
        EXPECT_NEAR(solved.at(i / size, i % size), m[1 + i], 1e-4 * scale);
      }
      Matrix U, W, V;
      ASSERT_TRUE(A.svd(U, W, V));
      for (int i = 0; i < size; ++i) EXPECT_NEAR(W.at(i, 0), w[i], 1e-4 * w[0]);
      const Matrix rebuilt = U * Matrix::diag(W) * ~V;
      for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) EXPECT_NEAR(rebuilt.at(i, j), A.at(i, j), 1e-5f);
    }
  }
}

}  // namespace
