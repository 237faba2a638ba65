// Matrix: the small dense matrix of 32-bit floats the scan fitters work on, with
// value semantics. An operation whose operands do not fit (or whose storage cannot
// be had) gives a failed matrix: no storage and the failed flag, which every later
// operation passes on. Elimination, LU, the determinant and the SVD are in
// matrixsolve.cpp.
#pragma once

#include <stdio.h>  // Required for: FILE, stdout

class Matrix {
 public:
  float** rowTable = nullptr;  // row i at rowTable[i]; null without elements; the block follows the table
  int rowCount = 0;
  int colCount = 0;
  bool failed = false;

  Matrix() {}
  // Sizes are taken by their absolute values; a product that overflows or
  // storage that cannot be had gives a failed matrix.
  Matrix(int m, int n);
  // Filled row by row from m·n floats (read only when both sizes are positive).
  Matrix(int m, int n, const float* values);
  Matrix(const Matrix& M);
  ~Matrix();
  Matrix& operator=(const Matrix& M);

  static Matrix Failed();
  bool ok() const { return !failed; }
  // Element (i, j), unchecked.
  float& at(int i, int j) { return rowTable[i][j]; }
  float at(int i, int j) const { return rowTable[i][j]; }

  // Rows i1..i2 by columns j1..j2 into out, row-major; -1 for i2 or j2 is the last
  // row or column. False (nothing written) for a range outside the matrix.
  bool getData(float* out, int i1 = 0, int j1 = 0, int i2 = -1, int j2 = -1) const;
  // The sub-block (i1, j1)..(i2, j2); failed unless it lies inside the matrix.
  Matrix getMat(int i1, int j1, int i2, int j2) const;
  // The in-place edits below return false and leave this matrix failed when the
  // range does not fit.
  bool setMat(const Matrix& M, int i1, int j1);
  bool setVal(float s, int i1 = 0, int j1 = 0, int i2 = -1, int j2 = -1);
  // (i, i) for i = i1..i2 (-1: min(rows, cols) - 1), kept inside the matrix.
  void setDiag(float s, int i1 = 0, int i2 = -1);
  bool zero();
  void eye();

  static Matrix eye(int m);
  static Matrix ones(int m, int n);
  // A column or a row (more than one element) on the diagonal of a square matrix.
  static Matrix diag(const Matrix& v);
  static Matrix reshape(const Matrix& M, int m, int n);
  // Rotations of column vectors, counter-clockwise about the axis, in radians.
  static Matrix rotMatX(const float& a);
  static Matrix rotMatY(const float& a);
  static Matrix rotMatZ(const float& a);
  static Matrix cross(const Matrix& a, const Matrix& b);

  Matrix operator+(const Matrix& B) const;
  Matrix operator-(const Matrix& B) const;
  Matrix operator*(const Matrix& B) const;
  Matrix operator*(const float& s) const;
  // Element-wise: the same shape, a column of the same row count or a row of the
  // same column count; a zero divisor leaves 0.
  Matrix operator/(const Matrix& B) const;
  // Failed when |s| < 1e-20.
  Matrix operator/(const float& s) const;
  Matrix operator-() const;
  Matrix operator~() const;

  float l2norm() const;
  float mean() const;
  // "%12.7f " per element, a newline per row; "[empty matrix]" without elements.
  void print(FILE* out = stdout) const;

  // matrixsolve.cpp. solve: this is B (m x p), A (m x m) is overwritten by its
  // inverse and B by A^-1 B; false when singular (pivot below eps) or when the
  // shapes do not fit (B failed then).
  bool solve(Matrix& A, float eps);
  static Matrix inv(const Matrix& M);
  // In place; false only when the matrix is not square (it fails then).
  bool inv();
  // Crout's LU in place; false for an all-zero row (matrix unchanged) or a shape
  // that is not square.
  bool lu(int* idx, float& d, float eps);
  // NaN for a matrix that is not square or failed.
  float det() const;
  // U (m x m), W (min(m, n) x 1), V (n x n); false with all three failed for a
  // matrix without elements.
  bool svd(Matrix& U, Matrix& W, Matrix& V) const;

  // Internal steps: the counts and zeroed storage (earlier storage not released),
  // and the release of the storage (counts left).
  bool allocateMemory(int m, int n);
  void releaseMemory();

 private:
  void fail();
};

int imin(int a, int b);
