// The dense float matrix: storage, element access, builders, arithmetic,
// reductions and printing. Shape errors give failed matrices.
#include "modelling/pointcloud/matrix.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

int imin(int a, int b) { return a < b ? a : b; }

namespace {

// |v| as a size, -1 for the one int without an absolute value.
int SizeOf(int v) {
  if (v == INT32_MIN) return -1;
  return v < 0 ? -v : v;
}

}  // namespace

bool Matrix::allocateMemory(int m, int n) {
  m = SizeOf(m);
  n = SizeOf(n);
  rowTable = nullptr;
  rowCount = colCount = 0;
  failed = false;
  if (m < 0 || n < 0) {
    failed = true;
    return false;
  }
  rowCount = m;
  colCount = n;
  if (m == 0 || n == 0) return true;
  const uint64_t count = (uint64_t)m * (uint64_t)n;
  if (count > (uint64_t)(SIZE_MAX / sizeof(float)) || count > (uint64_t)INT32_MAX * 4) {
    fail();
    return false;
  }
  // One allocation: the row table, then the zeroed element block.
  const size_t table = ((size_t)m * sizeof(float*) + 15) & ~(size_t)15;
  char* chunk = (char*)malloc(table + (size_t)count * sizeof(float));
  if (!chunk) {
    fail();
    return false;
  }
  float* block = (float*)(chunk + table);
  memset(block, 0, (size_t)count * sizeof(float));
  float** rows = (float**)chunk;
  for (int i = 0; i < m; ++i) rows[i] = block + (size_t)i * (size_t)n;
  rowTable = rows;
  return true;
}

void Matrix::releaseMemory() {
  if (!rowTable) return;
  free(rowTable);
}

void Matrix::fail() {
  releaseMemory();
  rowTable = nullptr;
  rowCount = colCount = 0;
  failed = true;
}

Matrix Matrix::Failed() {
  Matrix M;
  M.failed = true;
  return M;
}

Matrix::Matrix(int m, int n) { allocateMemory(m, n); }

Matrix::Matrix(int m, int n, const float* values) {
  if (!allocateMemory(m, n)) return;
  if (rowTable && values) memcpy(rowTable[0], values, (size_t)rowCount * colCount * sizeof(float));
}

Matrix::Matrix(const Matrix& M) {
  if (M.failed) {
    failed = true;
    return;
  }
  if (!allocateMemory(M.rowCount, M.colCount)) return;
  if (rowTable) memcpy(rowTable[0], M.rowTable[0], (size_t)rowCount * colCount * sizeof(float));
}

Matrix::~Matrix() { releaseMemory(); }

Matrix& Matrix::operator=(const Matrix& M) {
  if (&M == this) return *this;
  if (M.failed) {
    fail();
    return *this;
  }
  if (failed || rowCount != M.rowCount || colCount != M.colCount) {
    releaseMemory();
    if (!allocateMemory(M.rowCount, M.colCount)) return *this;
  }
  for (int i = 0; i < rowCount; ++i) memcpy(rowTable[i], M.rowTable[i], (size_t)colCount * sizeof(float));
  return *this;
}

// ---- Element access ----

bool Matrix::getData(float* out, int i1, int j1, int i2, int j2) const {
  if (failed || !out) return false;
  if (i2 == -1) i2 = rowCount - 1;
  if (j2 == -1) j2 = colCount - 1;
  if (i2 < i1 || j2 < j1) return true;
  if (i1 < 0 || j1 < 0 || i2 >= rowCount || j2 >= colCount) return false;
  int k = 0;
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) out[k++] = rowTable[i][j];
  return true;
}

Matrix Matrix::getMat(int i1, int j1, int i2, int j2) const {
  if (failed) return Failed();
  if (i2 == -1) i2 = rowCount - 1;
  if (j2 == -1) j2 = colCount - 1;
  if (i1 < 0 || i2 < i1 || i2 >= rowCount || j1 < 0 || j2 < j1 || j2 >= colCount) return Failed();
  Matrix M(i2 - i1 + 1, j2 - j1 + 1);
  if (M.failed) return M;
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) M.rowTable[i - i1][j - j1] = rowTable[i][j];
  return M;
}

bool Matrix::setMat(const Matrix& M, int i1, int j1) {
  if (failed) return false;
  if (M.failed || i1 < 0 || j1 < 0 || (int64_t)i1 + M.rowCount > rowCount ||
      (int64_t)j1 + M.colCount > colCount) {
    fail();
    return false;
  }
  for (int i = 0; i < M.rowCount; ++i)
    for (int j = 0; j < M.colCount; ++j) rowTable[i1 + i][j1 + j] = M.rowTable[i][j];
  return true;
}

bool Matrix::setVal(float s, int i1, int j1, int i2, int j2) {
  if (failed) return false;
  if (i2 == -1) i2 = rowCount - 1;
  if (j2 == -1) j2 = colCount - 1;
  if (i2 < i1 || j2 < j1 || i1 < 0 || j1 < 0 || i2 >= rowCount || j2 >= colCount) {
    fail();
    return false;
  }
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) rowTable[i][j] = s;
  return true;
}

void Matrix::setDiag(float s, int i1, int i2) {
  if (failed) return;
  const int last = imin(rowCount, colCount) - 1;
  if (i2 == -1 || i2 > last) i2 = last;
  if (i1 < 0) i1 = 0;
  for (int i = i1; i <= i2; ++i) rowTable[i][i] = s;
}

bool Matrix::zero() {
  if (failed || !rowTable) {
    fail();
    return false;
  }
  memset(rowTable[0], 0, (size_t)rowCount * colCount * sizeof(float));
  return true;
}

void Matrix::eye() {
  if (failed || !rowTable) return;
  memset(rowTable[0], 0, (size_t)rowCount * colCount * sizeof(float));
  for (int i = 0; i < imin(rowCount, colCount); ++i) rowTable[i][i] = 1;
}

// ---- Builders ----

Matrix Matrix::eye(int m) {
  Matrix M(m, m);
  M.eye();
  return M;
}

Matrix Matrix::ones(int m, int n) {
  Matrix M(m, n);
  for (int i = 0; i < M.rowCount && M.rowTable; ++i)
    for (int j = 0; j < M.colCount; ++j) M.rowTable[i][j] = 1;
  return M;
}

Matrix Matrix::diag(const Matrix& v) {
  if (v.failed) return Failed();
  if (v.colCount == 1 && v.rowCount > 1) {
    Matrix M(v.rowCount, v.rowCount);
    for (int i = 0; i < M.rowCount && M.rowTable; ++i) M.rowTable[i][i] = v.rowTable[i][0];
    return M;
  }
  if (v.rowCount == 1 && v.colCount > 1) {
    Matrix M(v.colCount, v.colCount);
    for (int i = 0; i < M.rowCount && M.rowTable; ++i) M.rowTable[i][i] = v.rowTable[0][i];
    return M;
  }
  return Failed();
}

Matrix Matrix::reshape(const Matrix& M, int m, int n) {
  if (M.failed) return Failed();
  const int64_t want = (int64_t)SizeOf(m) * SizeOf(n);
  if (SizeOf(m) < 0 || SizeOf(n) < 0 || want != (int64_t)M.rowCount * M.colCount) return Failed();
  Matrix R(m, n);
  if (R.rowTable) memcpy(R.rowTable[0], M.rowTable[0], (size_t)want * sizeof(float));
  return R;
}

Matrix Matrix::rotMatX(const float& a) {
  const float c = cosf(a), s = sinf(a);
  const float v[9] = {1, 0, 0, 0, c, -s, 0, s, c};
  return Matrix(3, 3, v);
}

Matrix Matrix::rotMatY(const float& a) {
  const float c = cosf(a), s = sinf(a);
  const float v[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
  return Matrix(3, 3, v);
}

Matrix Matrix::rotMatZ(const float& a) {
  const float c = cosf(a), s = sinf(a);
  const float v[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  return Matrix(3, 3, v);
}

Matrix Matrix::cross(const Matrix& a, const Matrix& b) {
  if (a.failed || b.failed || a.rowCount != 3 || a.colCount != 1 || b.rowCount != 3 || b.colCount != 1)
    return Failed();
  const float x0 = a.rowTable[0][0], x1 = a.rowTable[1][0], x2 = a.rowTable[2][0];
  const float y0 = b.rowTable[0][0], y1 = b.rowTable[1][0], y2 = b.rowTable[2][0];
  const float v[3] = {x1 * y2 - x2 * y1, x2 * y0 - x0 * y2, x0 * y1 - x1 * y0};
  return Matrix(3, 1, v);
}

// ---- Arithmetic ----

Matrix Matrix::operator+(const Matrix& B) const {
  if (failed || B.failed || rowCount != B.rowCount || colCount != B.colCount) return Failed();
  Matrix C(rowCount, colCount);
  for (int i = 0; i < rowCount && C.rowTable; ++i)
    for (int j = 0; j < colCount; ++j) C.rowTable[i][j] = rowTable[i][j] + B.rowTable[i][j];
  return C;
}

Matrix Matrix::operator-(const Matrix& B) const {
  if (failed || B.failed || rowCount != B.rowCount || colCount != B.colCount) return Failed();
  Matrix C(rowCount, colCount);
  for (int i = 0; i < rowCount && C.rowTable; ++i)
    for (int j = 0; j < colCount; ++j) C.rowTable[i][j] = rowTable[i][j] - B.rowTable[i][j];
  return C;
}

Matrix Matrix::operator*(const Matrix& B) const {
  if (failed || B.failed || colCount != B.rowCount) return Failed();
  Matrix C(rowCount, B.colCount);
  if (!C.rowTable) return C;
  for (int i = 0; i < rowCount; ++i)
    for (int j = 0; j < B.colCount; ++j) {
      float s = 0;
      for (int k = 0; k < colCount; ++k) s += rowTable[i][k] * B.rowTable[k][j];
      C.rowTable[i][j] = s;
    }
  return C;
}

Matrix Matrix::operator*(const float& s) const {
  if (failed) return Failed();
  Matrix C(rowCount, colCount);
  for (int i = 0; i < rowCount && C.rowTable; ++i)
    for (int j = 0; j < colCount; ++j) C.rowTable[i][j] = rowTable[i][j] * s;
  return C;
}

Matrix Matrix::operator/(const Matrix& B) const {
  if (failed || B.failed) return Failed();
  int mode;
  if (rowCount == B.rowCount && colCount == B.colCount)
    mode = 0;
  else if (rowCount == B.rowCount && B.colCount == 1)
    mode = 1;
  else if (colCount == B.colCount && B.rowCount == 1)
    mode = 2;
  else
    return Failed();
  Matrix C(rowCount, colCount);
  for (int i = 0; i < rowCount && C.rowTable; ++i)
    for (int j = 0; j < colCount; ++j) {
      const float d = mode == 0 ? B.rowTable[i][j] : mode == 1 ? B.rowTable[i][0] : B.rowTable[0][j];
      if (d != 0) C.rowTable[i][j] = rowTable[i][j] / d;
    }
  return C;
}

Matrix Matrix::operator/(const float& s) const {
  if (failed || fabs((double)s) < 1e-20) return Failed();
  Matrix C(rowCount, colCount);
  for (int i = 0; i < rowCount && C.rowTable; ++i)
    for (int j = 0; j < colCount; ++j) C.rowTable[i][j] = rowTable[i][j] / s;
  return C;
}

Matrix Matrix::operator-() const {
  if (failed) return Failed();
  Matrix C(rowCount, colCount);
  for (int i = 0; i < rowCount && C.rowTable; ++i)
    for (int j = 0; j < colCount; ++j) C.rowTable[i][j] = -rowTable[i][j];
  return C;
}

Matrix Matrix::operator~() const {
  if (failed) return Failed();
  Matrix C(colCount, rowCount);
  for (int i = 0; i < rowCount && C.rowTable; ++i)
    for (int j = 0; j < colCount; ++j) C.rowTable[j][i] = rowTable[i][j];
  return C;
}

// ---- Reductions and output ----

float Matrix::l2norm() const {
  if (failed) return NAN;
  float s = 0;
  for (int i = 0; i < rowCount && rowTable; ++i)
    for (int j = 0; j < colCount; ++j) s += rowTable[i][j] * rowTable[i][j];
  return sqrtf(s);
}

float Matrix::mean() const {
  float s = 0;
  for (int i = 0; i < rowCount && rowTable; ++i)
    for (int j = 0; j < colCount; ++j) s += rowTable[i][j];
  return s / (float)(rowCount * colCount);
}

void Matrix::print(FILE* out) const {
  if (!out) return;
  if (failed) {
    fputs("[failed matrix]", out);
    return;
  }
  if (rowCount == 0 || colCount == 0) {
    fputs("[empty matrix]", out);
    return;
  }
  for (int i = 0; i < rowCount; ++i) {
    for (int j = 0; j < colCount; ++j) fprintf(out, "%12.7f ", rowTable[i][j]);
    fputc('\n', out);
  }
}
