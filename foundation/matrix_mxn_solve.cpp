// CMatrix_MxN algebra: element-wise operations, rows and columns, inversion, the linear
// solver of the joint systems, rank-one inverse updates and Lemke's LCP method.
#include <math.h>    // Required for: fabsf(), isnan(), isfinite()
#include <stdint.h>  // Required for: uint32_t
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), memset()
#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: the eight-float zero masks
#endif

#include <memory>    // Required for: std::unique_ptr

#include "foundation/matrix.h"
#include "foundation/matrix_mxn.h"
#include "foundation/vector.h"  // Required for: SMALLF

namespace {

bool Filled(const CMatrix_MxN* A) { return A && A->m && A->rows > 0 && A->columns > 0; }

// Moves the finished result R into T: T's array is kept when the element count is the
// same (R may have been computed from T itself, so R is always a separate matrix).
void Commit(CMatrix_MxN* T, CMatrix_MxN& R) {
  const int count = R.rows * R.columns;
  if (T->m && T->rows * T->columns == count) {
    memcpy(T->m, R.m, (size_t)count * sizeof(float));
    T->rows = R.rows;
    T->columns = R.columns;
    return;
  }
  free(T->m);
  T->m = R.m;
  T->rows = R.rows;
  T->columns = R.columns;
  R.m = nullptr;
  R.rows = R.columns = 0;
}

// Gauss-Jordan on [A | I] with row pivoting, into out (n × n). A pivot that is 0, not a
// number, or (for tolerance > 0) at or below tolerance × the largest entry of its
// column of A fails the inversion.
bool InvertInto(const CMatrix_MxN& A, float tolerance, float* out) {
  const int n = A.rows;
  const int wc = 2 * n;
  float* w = (float*)malloc((size_t)n * (size_t)wc * sizeof(float));
  float* sum = (float*)malloc((size_t)n * sizeof(float));
  if (!w || !sum) {
    free(w);
    free(sum);
    return false;
  }
  for (int r = 0; r < n; r++)
    for (int c = 0; c < n; c++) {
      w[r * wc + c] = A.m[r * n + c];
      w[r * wc + n + c] = r == c ? 1.0f : 0.0f;
    }
  bool ok = true;
  for (int j = 0; ok && j < n; j++) {
    int t = j;
    for (int r = j + 1; r < n; r++)
      if (fabsf(w[r * wc + j]) > fabsf(w[t * wc + j])) t = r;
    if (t != j)
      for (int c = 0; c < wc; c++) {
        const float s = w[j * wc + c];
        w[j * wc + c] = w[t * wc + c];
        w[t * wc + c] = s;
      }
    const float* prow = w + (size_t)j * wc;
    const float p = prow[j];
    if (p == 0.0f || isnan(p)) {
      ok = false;
      break;
    }
    if (tolerance > 0.0f) {
      float scale = 0.0f;
      for (int r = 0; r < n; r++) {
        const float a = fabsf(A.m[r * n + j]);
        if (a > scale) scale = a;
      }
      if (!(fabsf(p) > tolerance * scale)) {
        ok = false;
        break;
      }
    }
    // The right half holds no −0 (it starts at +0 and 1, and x − y is −0 only for x = −0):
    // subtracting a product of a zero of the pivot row, for a finite factor, changes
    // nothing there, so only the span of its non-zero elements is eliminated.
    int lo = wc, hi = n - 1;
    for (int c = n; c < wc; c++)
      if (prow[c] != 0.0f) {
        if (lo == wc) lo = c;
        hi = c;
      }
    for (int l = j + 1; l < n; l++) {
      float* row = w + (size_t)l * wc;
      const float e = row[j];
      for (int c = j + 1; c < n; c++) row[c] -= prow[c] * e / p;
      if (!isfinite(e)) {
        for (int c = n; c < wc; c++) row[c] -= prow[c] * e / p;
      } else {
        for (int c = lo; c <= hi; c++) row[c] -= prow[c] * e / p;
      }
      row[j] = 0.0f;
    }
  }
  // Each result element sums its products in order of u; the rows run across c.
  for (int i = n - 1; ok && i >= 0; i--) {
    const float* row = w + (size_t)i * wc;
    for (int c = 0; c < n; c++) sum[c] = 0.0f;
    for (int u = i + 1; u < n; u++) {
      const float a = row[u];
      const float* below = out + (size_t)u * n;
      for (int c = 0; c < n; c++) sum[c] += a * below[c];
    }
    for (int c = 0; c < n; c++) out[i * n + c] = (row[n + c] - sum[c]) / row[i];
  }
  free(w);
  free(sum);
  return ok;
}

}  // namespace

int CMatrix_MxN::Duplicate(const CMatrix_MxN* A) {
  if (!Filled(A)) return 0;
  if (A == this) return 1;
  if (!Init(A->rows, A->columns)) return 0;
  memcpy(m, A->m, (size_t)rows * (size_t)columns * sizeof(float));
  return 1;
}

static int ElementWise(CMatrix_MxN* T, const CMatrix_MxN* A, const CMatrix_MxN* B, float sign) {
  if (!Filled(A) || !Filled(B) || A->rows != B->rows || A->columns != B->columns) return 0;
  CMatrix_MxN R;
  if (!R.Init(A->rows, A->columns)) return 0;
  const int count = A->rows * A->columns;
  if (sign > 0.0f)
    for (int i = 0; i < count; i++) R.m[i] = A->m[i] + B->m[i];
  else
    for (int i = 0; i < count; i++) R.m[i] = A->m[i] - B->m[i];
  Commit(T, R);
  return 1;
}

int CMatrix_MxN::Add(const CMatrix_MxN* A, const CMatrix_MxN* B) { return ElementWise(this, A, B, 1.0f); }

int CMatrix_MxN::Sub(const CMatrix_MxN* A, const CMatrix_MxN* B) { return ElementWise(this, A, B, -1.0f); }

int CMatrix_MxN::Neg(const CMatrix_MxN* A) {
  if (!Duplicate(A)) return 0;
  const int count = rows * columns;
  for (int i = 0; i < count; i++) m[i] = -m[i];
  return 1;
}

int CMatrix_MxN::Div(const CMatrix_MxN* A, float c) {
  if (c == 0.0f || !Duplicate(A)) return 0;
  const float f = 1.0f / c;
  const int count = rows * columns;
  for (int i = 0; i < count; i++) m[i] *= f;
  return 1;
}

int CMatrix_MxN::Line(const CMatrix_MxN* A, int i) {
  if (!Filled(A) || i < 0 || i >= A->rows) return 0;
  CMatrix_MxN R;
  if (!R.Init(1, A->columns)) return 0;
  memcpy(R.m, A->m + (size_t)i * A->columns, (size_t)A->columns * sizeof(float));
  Commit(this, R);
  return 1;
}

int CMatrix_MxN::Column(const CMatrix_MxN* A, int i) {
  if (!Filled(A) || i < 0 || i >= A->columns) return 0;
  CMatrix_MxN R;
  if (!R.Init(A->rows, 1)) return 0;
  for (int r = 0; r < A->rows; r++) R.m[r] = A->m[(size_t)r * A->columns + i];
  Commit(this, R);
  return 1;
}

int CMatrix_MxN::LEn(int n, int i, float v) {
  if (n <= 0 || i < 0 || i >= n) return 0;
  CMatrix_MxN R;
  if (!R.Init(1, n)) return 0;
  R.m[i] = v;
  Commit(this, R);
  return 1;
}

int CMatrix_MxN::CEn(int n, int i, float v) {
  if (!LEn(n, i, v)) return 0;
  rows = n;
  columns = 1;
  return 1;
}

int CMatrix_MxN::Load4x4(const CMatrix* M) {
  if (!M) return 0;
  return Load4x4(*M);
}

int CMatrix_MxN::Load4x4(const CMatrix& M) {
  if (!Init(4, 4)) return 0;
  memcpy(m, M.m, 16 * sizeof(float));
  return 1;
}

void CMatrix_MxN::Swap(int i, int j) {
  if (!m || i == j || i < 0 || j < 0 || i >= rows || j >= rows) return;
  float* a = m + (size_t)i * columns;
  float* b = m + (size_t)j * columns;
  for (int c = 0; c < columns; c++) {
    const float t = a[c];
    a[c] = b[c];
    b[c] = t;
  }
}

CMatrix_MxN* CMatrix_MxN::Inverse() const {
  if (!Filled(this) || rows != columns || (long long)rows * rows * 2 > 0x7FFFFFFF) return nullptr;
  CMatrix_MxN* R = new CMatrix_MxN;
  if (!R->Init(rows, rows) || !InvertInto(*this, 0.0f, R->m)) {
    delete R;
    return nullptr;
  }
  return R;
}

int CMatrix_MxN::Inverse(const CMatrix_MxN* A) {
  if (!Filled(A) || A->rows != A->columns || (long long)A->rows * A->rows * 2 > 0x7FFFFFFF) return 0;
  CMatrix_MxN R;
  if (!R.Init(A->rows, A->rows)) return 0;
  // Rounding alone can leave a pivot of a singular matrix: such a pivot is none.
  if (!InvertInto(*A, 1e-6f, R.m)) return 0;
  const int count = R.rows * R.columns;
  for (int i = 0; i < count; i++)
    if (!isfinite(R.m[i])) return 0;
  Commit(this, R);
  return 1;
}

namespace {

// Bit k set when p[k] is not a zero (a NaN counts), for k < 8.
inline unsigned NonZeroMask8(const float* p) {
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi32(0x7FFFFFFF), zero = _mm_setzero_si128();
  const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), keep);
  const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), keep);
  const unsigned za = (unsigned)_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, zero)));
  const unsigned zb = (unsigned)_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(b, zero)));
  return ~(za | zb << 4) & 0xFFu;
#else
  unsigned mask = 0;
  for (int k = 0; k < 8; k++) {
    uint32_t u;
    memcpy(&u, p + k, 4);
    if (u & 0x7FFFFFFFu) mask |= 1u << k;
  }
  return mask;
#endif
}

// True when none of p[0] .. p[31] is a non-zero (a NaN counts as one).
inline bool Zeros32(const float* p) {
#if defined(__SSE2__)
  __m128i any = _mm_setzero_si128();
  for (int k = 0; k < 32; k += 4) any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)));
  any = _mm_and_si128(any, _mm_set1_epi32(0x7FFFFFFF));
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(any, _mm_setzero_si128()))) == 0xF;
#else
  uint32_t any = 0;
  for (int k = 0; k < 32; k++) {
    uint32_t u;
    memcpy(&u, p + k, 4);
    any |= u;
  }
  return (any & 0x7FFFFFFFu) == 0;
#endif
}

// The indices in [from, to) whose elements are not 0, ascending, into out;
// returns their count. Rows are mostly zeros: runs of 32 go at once.
int NonZeros(const float* row, int from, int to, int* out) {
  int count = 0, l = from;
  for (; l + 32 <= to; l += 32) {
    if (Zeros32(row + l)) continue;
    for (int c = l; c < l + 32; c += 8)
      for (unsigned mask = NonZeroMask8(row + c); mask; mask &= mask - 1) out[count++] = c + __builtin_ctz(mask);
  }
  for (; l + 8 <= to; l += 8)
    for (unsigned mask = NonZeroMask8(row + l); mask; mask &= mask - 1) out[count++] = l + __builtin_ctz(mask);
  for (; l < to; l++)
    if (row[l] != 0.0f) out[count++] = l;
  return count;
}

}  // namespace

namespace {

// Elimination in order with no row exchange over the n x n rows at w (row
// stride n) and the right-hand side r, both overwritten, then the back
// substitution into out. False when the work arrays cannot be had; *fault
// set when a diagonal element was 0 or not a number.
bool EliminateAndSolve(float* w, float* r, int n, float* out, int* fault) {
  const int words = (n + 63) / 64;
  // Per pivot: the rows below with their factors, and the non-zero columns of the pivot row.
  int* rowsBelow = (int*)malloc((size_t)n * sizeof(int));
  float* factors = (float*)malloc((size_t)n * sizeof(float));
  int* used = (int*)malloc((size_t)n * sizeof(int));
  int* idx = (int*)malloc((size_t)n * sizeof(int));
  // Per row, the last column of A that may hold a non-zero; per column of A, the
  // rows that may hold one there. Elimination writes a row only at the pivot
  // row's non-zero columns, so both grow with the fill and nothing else is read.
  int* last = (int*)malloc((size_t)n * sizeof(int));
  uint64_t* colRows = (uint64_t*)calloc((size_t)n * (size_t)words, sizeof(uint64_t));
  // Rows marked at every column past the current pivot: fill adds nothing to them.
  unsigned char* full = (unsigned char*)malloc((size_t)n);
  // Each row's non-zero columns as first found, kept while no elimination has
  // written the row (start[i] .. start[i + 1] in cols), and whether it has.
  // Without room for them every row is scanned again.
  int* start = (int*)malloc(((size_t)n + 1) * sizeof(int));
  int* cols = (int*)malloc((size_t)n * (size_t)n * sizeof(int));
  unsigned char* written = (unsigned char*)calloc((size_t)n, 1);
  const auto release = [&] {
    free(rowsBelow);
    free(factors);
    free(used);
    free(idx);
    free(last);
    free(colRows);
    free(full);
    free(start);
    free(cols);
    free(written);
  };
  if (!rowsBelow || !factors || !used || !idx || !last || !colRows || !full || !start || !written) {
    release();
    return false;
  }
  const auto mark = [&](int row, int col) { colRows[(size_t)col * words + row / 64] |= 1ull << (row % 64); };
  start[0] = 0;
  for (int i = 0; i < n; i++) {
    const float* src = w + (size_t)i * n;
    int* found = cols ? cols + start[i] : idx;
    const int marked = NonZeros(src, 0, n, found);
    for (int k = 0; k < marked; k++) mark(i, found[k]);
    last[i] = marked ? found[marked - 1] : -1;
    full[i] = marked == n;
    start[i + 1] = start[i] + marked;
  }
  // The non-zero columns of row i past column from (up to last[i]) into *list,
  // from the first scan while the row is as it was.
  const auto nonZerosAfter = [&](int i, int from, int* scratch, const int** list) {
    if (written[i] || !cols) {
      *list = scratch;
      return NonZeros(w + (size_t)i * n, from + 1, last[i] + 1, scratch);
    }
    const int* b = cols + start[i];
    const int* e = cols + start[i + 1];
    while (b < e && *b <= from) ++b;
    *list = b;
    return (int)(e - b);
  };
  for (int j = 0; j < n; j++) {
    const float* pivotRow = w + (size_t)j * n;
    const float p = pivotRow[j];
    if (p == 0.0f || isnan(p)) continue;
    const float inv = 1.0f / p;
    int below = 0;
    const uint64_t* col = colRows + (size_t)j * words;
    for (int k = (j + 1) / 64; k < words; k++) {
      uint64_t bits = col[k];
      if (k == (j + 1) / 64) bits &= ~0ull << ((j + 1) % 64);
      while (bits) {
        const int i = k * 64 + __builtin_ctzll(bits);
        bits &= bits - 1;
        const float e = w[(size_t)i * n + j];
        if (e != 0.0f && !isnan(e)) {
          rowsBelow[below] = i;
          factors[below++] = e * inv;
        }
      }
    }
    if (!below) continue;
    // Subtracting a zero of the pivot row changes at most the sign of a zero, unless the
    // factor is not finite: such a row takes every column.
    const int* usedA;
    const int inA = nonZerosAfter(j, j, used, &usedA);  // used columns of A
    const float pr = r[j];
    const bool withRhs = pr != 0.0f;
    const bool dense = inA + (withRhs ? 1 : 0) == n - j;
    for (int k = 0; k < below; k++) {
      const int i = rowsBelow[k];
      float* row = w + (size_t)i * n;
      const float f = factors[k];
      written[i] = 1;
      if (isfinite(f) && !dense) {
        for (int u = 0; u < inA; u++) row[usedA[u]] -= pivotRow[usedA[u]] * f;
        if (withRhs) r[i] -= pr * f;
        if (!full[i])
          for (int u = 0; u < inA; u++) mark(i, usedA[u]);
        if (last[j] > last[i]) last[i] = last[j];
      } else {
        for (int l = j + 1; l < n; l++) row[l] -= pivotRow[l] * f;
        r[i] -= pr * f;
        if (!full[i])
          for (int l = j + 1; l < n; l++) mark(i, l);
        full[i] = 1;
        last[i] = n - 1;
      }
    }
  }
  // Zero terms change nothing while the unknowns found so far are finite.
  bool finite = true;
  for (int i = n - 1; i >= 0; i--) {
    const float* row = w + (size_t)i * n;
    float sum = 0.0f;
    if (finite) {
      const int* list;
      const int count = nonZerosAfter(i, i, idx, &list);
      for (int k = 0; k < count; k++) sum += row[list[k]] * out[list[k]];
    } else {
      for (int l = i + 1; l < n; l++) sum += row[l] * out[l];
    }
    const float u = r[i] - sum;
    const float d = row[i];
    if (d == 0.0f || isnan(d)) {
      *fault = 1;
      out[i] = u / SMALLF;
    } else {
      out[i] = u / d;
    }
    finite = finite && isfinite(out[i]);
  }
  release();
  return true;
}

bool SolvableShapes(const CMatrix_MxN* A, const CMatrix_MxN* b) {
  return Filled(A) && Filled(b) && A->rows == A->columns && b->rows == A->rows && b->columns == 1 &&
         (long long)A->rows * A->rows <= 0x7FFFFFFF;
}

// x of A x = b over the rows at w (overwritten), or null.
CMatrix_MxN* SolveOver(float* w, const CMatrix_MxN* b, int n, int* pivotFault) {
  CMatrix_MxN* x = new CMatrix_MxN;
  float* r = (float*)malloc((size_t)n * sizeof(float));
  int fault = 0;
  bool ok = r && x->Init(n, 1);
  if (ok) {
    memcpy(r, b->m, (size_t)n * sizeof(float));
    ok = EliminateAndSolve(w, r, n, x->m, &fault);
  }
  free(r);
  if (!ok) {
    delete x;
    return nullptr;
  }
  if (pivotFault) *pivotFault = fault;
  return x;
}

}  // namespace

CMatrix_MxN* CMatrix_MxN::ResolveAXB(const CMatrix_MxN* b, int* pivotFault) const {
  if (pivotFault) *pivotFault = 0;
  if (!SolvableShapes(this, b)) return nullptr;
  const int n = rows;
  float* w = (float*)malloc((size_t)n * (size_t)n * sizeof(float));
  if (!w) return nullptr;
  memcpy(w, m, (size_t)n * (size_t)n * sizeof(float));
  CMatrix_MxN* x = SolveOver(w, b, n, pivotFault);
  free(w);
  return x;
}

CMatrix_MxN* CMatrix_MxN::ResolveAXBInPlace(const CMatrix_MxN* b, int* pivotFault) {
  if (pivotFault) *pivotFault = 0;
  if (!SolvableShapes(this, b)) return nullptr;
  return SolveOver(m, b, rows, pivotFault);
}

namespace {

// outAinv = Ainv − (y · 1 / (s + 1)) v, with s the 1 × 1 product given.
bool RankOne(const CMatrix_MxN* Ainv, const CMatrix_MxN& y, const CMatrix_MxN& s, const CMatrix_MxN& v,
             CMatrix_MxN* outAinv) {
  const float d = s.m[0] + 1.0f;
  if (d == 0.0f || isnan(d)) return false;
  CMatrix_MxN scaled, outer;
  return scaled.Div(&y, d) && outer.Mul(&scaled, &v) && outAinv->Sub(Ainv, &outer);
}

bool SquarePair(int k, const CMatrix_MxN* A, const CMatrix_MxN* Ainv) {
  return Filled(A) && Filled(Ainv) && A->rows == A->columns && Ainv->rows == A->rows && Ainv->columns == A->rows &&
         k >= 0 && k < A->rows;
}

}  // namespace

int CMatrix_MxN::InvExchangeColumn(int k, const CMatrix_MxN* A, const CMatrix_MxN* Ainv, const CMatrix_MxN* c,
                                   CMatrix_MxN* outA, CMatrix_MxN* outAinv) const {
  if (!outA || !outAinv || outA == outAinv) return 0;
  CMatrix_MxN newA, newAinv, column, u, v, s, y;
  bool ok = SquarePair(k, A, Ainv) && Filled(c) && c->rows == A->rows && c->columns == 1 && newA.Duplicate(A);
  if (ok) {
    for (int r = 0; r < A->rows; r++) newA.m[r * A->rows + k] = c->m[r];
    ok = column.Column(A, k) && u.Sub(c, &column) && v.Line(Ainv, k) && s.Mul(&v, &u) && y.Mul(Ainv, &u) &&
         RankOne(Ainv, y, s, v, &newAinv);
  }
  outA->Free();
  outAinv->Free();
  if (!ok) return 0;
  Commit(outA, newA);
  Commit(outAinv, newAinv);
  return 1;
}

int CMatrix_MxN::InvExchangeLine(int k, const CMatrix_MxN* A, const CMatrix_MxN* Ainv, const CMatrix_MxN* r,
                                 CMatrix_MxN* outA, CMatrix_MxN* outAinv) const {
  if (!outA || !outAinv || outA == outAinv) return 0;
  CMatrix_MxN newA, newAinv, line, u, w, s, uAinv;
  bool ok = SquarePair(k, A, Ainv) && Filled(r) && r->rows == 1 && r->columns == A->rows && newA.Duplicate(A);
  if (ok) {
    memcpy(newA.m + (size_t)k * A->rows, r->m, (size_t)A->rows * sizeof(float));
    ok = line.Line(A, k) && u.Sub(r, &line) && w.Column(Ainv, k) && s.Mul(&u, &w) && uAinv.Mul(&u, Ainv) &&
         RankOne(Ainv, w, s, uAinv, &newAinv);
  }
  outA->Free();
  outAinv->Free();
  if (!ok) return 0;
  Commit(outA, newA);
  Commit(outAinv, newAinv);
  return 1;
}

namespace {

// Column of a basis label: w_i is e_i, z_i is minus column i of M, z0 (label 0) all −1.
bool LabelColumn(int label, const CMatrix_MxN& M, CMatrix_MxN* c) {
  const int m = M.rows;
  if (label < 0) return c->CEn(m, -label - 1, 1.0f) == 1;
  if (!c->Init(m, 1)) return false;
  for (int i = 0; i < m; i++) c->m[i] = label == 0 ? -1.0f : -M.m[i * m + label - 1];
  return true;
}

// The position with the smallest ratio y_i / d_i that is at least 0 and below 1e9, among
// the positions whose d_i is positive (a negative d_i with y_i = 0 gives −0, and pivoting
// there makes the method cycle); the first one on ties; −1 when none.
int RatioPosition(const float* y, int ystride, const CMatrix_MxN& d) {
  float best = 1e9f;
  int p = -1;
  for (int i = 0; i < d.rows; i++) {
    if (!(d.m[i] > 0.0f)) continue;
    const float t = y[i * ystride] / d.m[i];
    if (t >= 0.0f && t < best) best = t, p = i;
  }
  return p;
}

}  // namespace

int CMatrix_MxN::ResolveLCP(const CMatrix_MxN* A11, const CMatrix_MxN* A12, const CMatrix_MxN* A21,
                            const CMatrix_MxN* A22, const CMatrix_MxN* b1, const CMatrix_MxN* b2, CMatrix_MxN* x,
                            CMatrix_MxN* z, CMatrix_MxN* w, bool) const {
  if (!Filled(A11) || !Filled(A12) || !Filled(A21) || !Filled(A22) || !Filled(b1) || !Filled(b2)) return 0;
  if (!x || !z || !w || x == z || x == w || z == w) return 0;
  const int n = A11->rows, m = A22->rows;
  if (A11->columns != n || A22->columns != m || A12->rows != n || A12->columns != m || A21->rows != m ||
      A21->columns != n || b1->rows != n || b1->columns != 1 || b2->rows != m || b2->columns != 1)
    return 0;
  std::unique_ptr<CMatrix_MxN> N(A11->Inverse());
  if (!N) return 0;
  // w = M z + q.
  CMatrix_MxN NA12, T, M, Nb1, q;
  if (!NA12.Mul(N.get(), A12) || !T.Mul(A21, &NA12) || !M.Sub(A22, &T) || !Nb1.Mul(N.get(), b1) ||
      !T.Mul(A21, &Nb1) || !q.Sub(b2, &T))
    return 0;
  CMatrix_MxN zz, ww;
  if (!zz.Init(m, 1) || !ww.Init(m, 1)) return 0;
  int result = 0;
  int r = -1;
  bool trivial = true;
  for (int i = 0; i < m; i++)
    if (!(q.m[i] >= 0.0f)) trivial = false;
  if (trivial) {
    ww.Duplicate(&q);
    result = 1;
  } else {
    float smallest = 10000.0f;
    for (int i = 0; i < m; i++)
      if (q.m[i] < smallest) smallest = q.m[i], r = i;
  }
  if (r >= 0) {
    // Position i holds the label of its basic variable: −(i + 1) w_i, i + 1 z_i, 0 z0.
    std::unique_ptr<int[]> labels(new int[m]);
    CMatrix_MxN B, c, y, d, B2, Binv2;
    bool ok = B.Init(m, m);
    for (int i = 0; ok && i < m; i++) {
      labels[i] = i == r ? 0 : -(i + 1);
      ok = LabelColumn(labels[i], M, &c) && B.Patch(0, i, &c);
    }
    std::unique_ptr<CMatrix_MxN> Binv(ok ? B.Inverse() : nullptr);
    int entering = r + 1;
    for (int step = 0; Binv && step < 50; step++) {
      if (!LabelColumn(entering, M, &c) || !y.Mul(Binv.get(), &q) || !d.Mul(Binv.get(), &c)) break;
      int p = RatioPosition(y.m, 1, d);
      for (int k = 0; p < 0 && k < m; k++) p = RatioPosition(Binv->m + k, m, d);
      if (p >= 0) {
        const int leaving = labels[p];
        if (!InvExchangeColumn(p, &B, Binv.get(), &c, &B2, &Binv2)) break;
        labels[p] = entering;
        Commit(&B, B2);
        Commit(Binv.get(), Binv2);
        entering = -leaving;
      }
      if (!y.Mul(Binv.get(), &q)) break;
      for (int i = 0; i < m; i++) {
        if (labels[i] > 0) zz.m[labels[i] - 1] = y.m[i];
        if (labels[i] < 0) ww.m[-labels[i] - 1] = y.m[i];
      }
      if (p < 0) break;
      if (p == r) {
        // The column fallback can pick a position on a ray that has no end: then a basic
        // value is negative and there is no solution.
        result = 1;
        for (int i = 0; i < m; i++)
          if (!(y.m[i] >= -SMALLF)) result = 0;
        break;
      }
    }
  }
  // x = −N (b1 + A12 z).
  CMatrix_MxN xx;
  if (!T.Mul(A12, &zz) || !T.Add(b1, &T) || !xx.Mul(N.get(), &T) || !xx.Neg(&xx)) return 0;
  Commit(x, xx);
  Commit(z, zz);
  Commit(w, ww);
  return result;
}
