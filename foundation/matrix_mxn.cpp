// CMatrix_MxN: storage, identity, patching, transposes, products, determinant and log
// text (the algebra is in matrix_mxn_solve.cpp).
#include "foundation/matrix_mxn.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memset(), memcpy()

#include "foundation/vector.h"  // Required for: str_tmp_log_representation

int CMatrix_MxN::Init(int nrows, int ncolumns) {
  if (nrows <= 0 || ncolumns <= 0 || nrows > 0x7FFFFFFF / ncolumns ||
      (size_t)nrows * (size_t)ncolumns > (size_t)-1 / sizeof(float)) {
    Free();
    return 0;
  }
  int count = nrows * ncolumns;
  if (!m || count != rows * columns) {
    Free();
    m = (float*)malloc((size_t)count * sizeof(float));
    if (!m) return 0;
  }
  rows = nrows;
  columns = ncolumns;
  memset(m, 0, (size_t)count * sizeof(float));
  return 1;
}

void CMatrix_MxN::Free() {
  free(m);
  m = nullptr;
  rows = 0;
  columns = 0;
}

void CMatrix_MxN::Zero() {
  if (m) memset(m, 0, (size_t)rows * (size_t)columns * sizeof(float));
}

void CMatrix_MxN::Id() {
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++) m[r * columns + c] = r == c ? 1.0f : 0.0f;
}

void CMatrix_MxN::Mul(float f) {
  int n = rows * columns;
  for (int i = 0; i < n; i++) m[i] *= f;
}

int CMatrix_MxN::Patch(int row, int col, const CMatrix_MxN* B) {
  if (!B) return 0;
  return Patch(row, col, B, 0, 0, B->rows, B->columns);
}

int CMatrix_MxN::Patch(int row, int col, const CMatrix_MxN* B, int brow, int bcol, int nrows,
                       int ncols) {
  if (!B || !m || !B->m || rows <= 0 || columns <= 0 || nrows <= 0 || ncols <= 0) return 0;
  // Both blocks must lie inside their matrices (compared without overflow).
  if (row < 0 || col < 0 || brow < 0 || bcol < 0) return 0;
  if (nrows > rows - row || ncols > columns - col) return 0;
  if (nrows > B->rows - brow || ncols > B->columns - bcol) return 0;
  const float* src = B->m;
  float* copy = nullptr;
  if (B == this) {  // overlapping blocks of one matrix: read from a snapshot
    copy = (float*)malloc((size_t)rows * (size_t)columns * sizeof(float));
    if (!copy) return 0;
    memcpy(copy, m, (size_t)rows * (size_t)columns * sizeof(float));
    src = copy;
  }
  for (int r = 0; r < nrows; r++)
    memcpy(m + (size_t)(row + r) * columns + col, src + (size_t)(brow + r) * B->columns + bcol,
           (size_t)ncols * sizeof(float));
  free(copy);
  return 1;
}

static CMatrix_MxN* transposed(const CMatrix_MxN& A, float sign) {
  CMatrix_MxN* T = new CMatrix_MxN;
  if (!A.m || !T->Init(A.columns, A.rows)) return T;
  for (int r = 0; r < A.rows; r++)
    for (int c = 0; c < A.columns; c++) T->m[c * A.rows + r] = sign * A.m[r * A.columns + c];
  return T;
}

CMatrix_MxN* CMatrix_MxN::Transpose() const { return transposed(*this, 1.0f); }

CMatrix_MxN* CMatrix_MxN::TransposeSign() const { return transposed(*this, -1.0f); }

float CMatrix_MxN::Determinant() const {
  if (rows != columns || rows <= 0 || !m) return 0.0f;
  int n = rows;
  if (n == 1) return m[0];
  if (n == 2) return m[0] * m[3] - m[1] * m[2];
  // Expansion along the first row.
  float det = 0.0f;
  CMatrix_MxN minor;
  for (int k = 0; k < n; k++) {
    minor.Init(n - 1, n - 1);
    for (int r = 1; r < n; r++) {
      int mc = 0;
      for (int c = 0; c < n; c++) {
        if (c == k) continue;
        minor.m[(r - 1) * (n - 1) + mc++] = m[r * n + c];
      }
    }
    float term = m[k] * minor.Determinant();
    det += (k & 1) ? -term : term;
  }
  minor.Free();
  return det;
}

char* CMatrix_MxN::strlog() const {
  char* out = str_tmp_log_representation;
  const int size = (int)sizeof(str_tmp_log_representation);
  int pos = 0;
  out[0] = 0;
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < columns; c++) {
      char item[64];
      int n = snprintf(item, sizeof(item), "%3.5f%c", (double)m[r * columns + c],
                       c == columns - 1 ? '\n' : ' ');
      // Stop at the first element that no longer fits whole.
      if (n < 0 || n >= (int)sizeof(item) || n >= size - pos) return out;
      memcpy(out + pos, item, (size_t)n + 1);
      pos += n;
    }
  }
  return out;
}

int CMatrix_MxN::Mul(const CMatrix_MxN* A, const CMatrix_MxN* B) {
  if (!A || !B || !A->m || !B->m || A->rows <= 0 || B->columns <= 0 || A->columns != B->rows) return 0;
  const int n = A->rows, k = A->columns, p = B->columns;
  if ((long long)n * p > 0x7FFFFFFF) return 0;
  float* out = (float*)malloc((size_t)n * (size_t)p * sizeof(float));
  if (!out) return 0;
  for (int r = 0; r < n; r++)
    for (int c = 0; c < p; c++) {
      double s = 0.0;
      for (int j = 0; j < k; j++) s += (double)A->m[r * k + j] * (double)B->m[j * p + c];
      out[r * p + c] = (float)s;
    }
  // The array stays when the element count is unchanged.
  if (m && rows * columns == n * p) {
    memcpy(m, out, (size_t)n * (size_t)p * sizeof(float));
    free(out);
  } else {
    free(m);
    m = out;
  }
  rows = n;
  columns = p;
  return 1;
}
