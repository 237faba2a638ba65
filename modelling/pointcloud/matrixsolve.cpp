// The matrix kernels: Gauss-Jordan elimination with full pivoting, inversion,
// Crout's LU with implicit row scaling, the determinant, and the Golub-Kahan-
// Reinsch singular value decomposition with sorted values.
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "modelling/pointcloud/matrix.h"

namespace {

// The storage is reached through row 0: rows swap their elements, not their pointers.
void SwapRows(Matrix& M, int a, int b) {
  float* x = M.rowTable[a];
  float* y = M.rowTable[b];
  for (int j = 0; j < M.colCount; ++j) {
    const float t = x[j];
    x[j] = y[j];
    y[j] = t;
  }
}

// |a| with the sign of b (b >= 0 positive).
float WithSign(float a, float b) { return b >= 0 ? fabsf(a) : -fabsf(a); }

// Scratch of n values: on the stack for the small systems the fitters solve.
template <class T>
struct Scratch {
  T small[32];
  std::vector<T> large;
  T* p;
  explicit Scratch(int n, T fill = T()) {
    if (n <= 32) {
      p = small;
    } else {
      large.resize((size_t)n);
      p = large.data();
    }
    for (int i = 0; i < n; ++i) p[i] = fill;
  }
  T& operator[](int i) { return p[i]; }
};

// M as an m x n matrix of zeros, its storage kept when it has that shape.
bool ZeroedAs(Matrix& M, int m, int n) {
  if (M.ok() && M.rowCount == m && M.colCount == n && M.rowTable) return M.zero();
  M = Matrix(m, n);
  return M.ok();
}

float Hypot(float a, float b) {
  const float x = fabsf(a), y = fabsf(b);
  if (x > y) return x * sqrtf(1.0f + (y / x) * (y / x));
  return y == 0 ? 0.0f : y * sqrtf(1.0f + (x / y) * (x / y));
}

}  // namespace

bool Matrix::solve(Matrix& A, float eps) {
  if (failed || A.failed || A.rowCount != A.colCount || A.rowCount < 1 || A.rowCount != rowCount || colCount < 1) {
    fail();
    return false;
  }
  const int m = rowCount, p = colCount;
  Scratch<int> pivotRow(m), pivotCol(m), used(m, 0);
  float** a = A.rowTable;
  for (int step = 0; step < m; ++step) {
    float best = 0;
    int row = -1, col = -1;
    for (int j = 0; j < m; ++j) {
      if (used[j] == 1) continue;
      for (int k = 0; k < m; ++k)
        if (used[k] == 0 && fabsf(a[j][k]) >= best) {
          best = fabsf(a[j][k]);
          row = j;
          col = k;
        }
    }
    // No candidate: every remaining element is not a number.
    if (row < 0) return false;
    ++used[col];
    if (row != col) {
      SwapRows(A, row, col);
      SwapRows(*this, row, col);
      a = A.rowTable;
    }
    pivotRow[step] = row;
    pivotCol[step] = col;
    const float pivot = a[col][col];
    if (!(fabsf(pivot) >= eps)) return false;
    const float r = 1.0f / pivot;
    a[col][col] = 1;
    for (int l = 0; l < m; ++l) a[col][l] *= r;
    for (int l = 0; l < p; ++l) rowTable[col][l] *= r;
    for (int ll = 0; ll < m; ++ll) {
      if (ll == col) continue;
      const float mult = a[ll][col];
      a[ll][col] = 0;
      if (mult == 0) continue;
      for (int l = 0; l < m; ++l)
        if (a[col][l] != 0) a[ll][l] -= a[col][l] * mult;
      for (int l = 0; l < p; ++l)
        if (rowTable[col][l] != 0) rowTable[ll][l] -= rowTable[col][l] * mult;
    }
  }
  for (int l = m - 1; l >= 0; --l) {
    if (pivotRow[l] == pivotCol[l]) continue;
    for (int k = 0; k < m; ++k) {
      const float t = a[k][pivotRow[l]];
      a[k][pivotRow[l]] = a[k][pivotCol[l]];
      a[k][pivotCol[l]] = t;
    }
  }
  return true;
}

Matrix Matrix::inv(const Matrix& M) {
  if (M.failed || M.rowCount != M.colCount) return Failed();
  Matrix A = M;
  Matrix B = eye(M.rowCount);
  if (M.rowCount > 0) B.solve(A, 1e-20f);
  return B;
}

bool Matrix::inv() {
  if (failed || rowCount != colCount) {
    fail();
    return false;
  }
  Matrix A = *this;
  eye();
  if (rowCount > 0) solve(A, 1e-20f);
  return true;
}

bool Matrix::lu(int* idx, float& d, float /*eps*/) {
  if (failed || rowCount != colCount || !idx) {
    fail();
    return false;
  }
  const int n = rowCount;
  d = 1;
  Scratch<float> scale(n);
  for (int i = 0; i < n; ++i) {
    float big = 0;
    for (int j = 0; j < n; ++j)
      if (fabsf(rowTable[i][j]) > big) big = fabsf(rowTable[i][j]);
    if (big == 0) return false;
    scale[i] = 1.0f / big;
  }
  float** a = rowTable;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      float sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    float big = 0;
    int imax = j;
    for (int i = j; i < n; ++i) {
      float sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const float dum = scale[i] * fabsf(sum);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      SwapRows(*this, imax, j);
      a = rowTable;
      d = -d;
      scale[imax] = scale[j];
    }
    idx[j] = imax;
    if (j != n - 1) {
      const float dum = 1.0f / a[j][j];
      for (int i = j + 1; i < n; ++i) a[i][j] *= dum;
    }
  }
  return true;
}

float Matrix::det() const {
  if (failed || rowCount != colCount) return NAN;
  Matrix A = *this;
  if (A.failed) return NAN;
  Scratch<int> idx(rowCount > 0 ? rowCount : 1);
  float d = 1;
  A.lu(idx.p, d, 1e-20f);
  for (int i = 0; i < rowCount; ++i) d *= A.rowTable[i][i];
  return d;
}

bool Matrix::svd(Matrix& U_, Matrix& W_, Matrix& V_) const {
  if (failed || rowCount == 0 || colCount == 0) {
    U_ = W_ = V_ = Failed();
    return false;
  }
  if (&U_ == this || &W_ == this || &V_ == this) {
    const Matrix copy = *this;
    return copy.svd(U_, W_, V_);
  }
  const int m = rowCount, n = colCount;
  const bool zeroed = ZeroedAs(U_, m, m) && ZeroedAs(V_, n, n);
  // The working copy: U's first n columns when it has that many (the rest stay 0).
  Matrix A;
  if (m < n) A = *this;
  if (!zeroed || A.failed) {
    U_ = W_ = V_ = Failed();
    return false;
  }
  float** a = m < n ? A.rowTable : U_.rowTable;
  if (m >= n)
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) a[i][j] = rowTable[i][j];
  float** v = V_.rowTable;
  Scratch<float> w(n), e(n);
  float g = 0, scale = 0, anorm = 0, s, f, h;
  int l = 0;

  // Householder reduction to bidiagonal form.
  for (int i = 0; i < n; ++i) {
    l = i + 1;
    e[i] = scale * g;
    g = s = scale = 0;
    if (i < m) {
      for (int k = i; k < m; ++k) scale += fabsf(a[k][i]);
      if (scale != 0) {
        for (int k = i; k < m; ++k) {
          a[k][i] /= scale;
          s += a[k][i] * a[k][i];
        }
        f = a[i][i];
        g = -WithSign(sqrtf(s), f);
        h = f * g - s;
        a[i][i] = f - g;
        for (int j = l; j < n; ++j) {
          s = 0;
          for (int k = i; k < m; ++k) s += a[k][i] * a[k][j];
          f = s / h;
          for (int k = i; k < m; ++k) a[k][j] += f * a[k][i];
        }
        for (int k = i; k < m; ++k) a[k][i] *= scale;
      }
    }
    w[i] = scale * g;
    g = s = scale = 0;
    if (i < m && i != n - 1) {
      for (int k = l; k < n; ++k) scale += fabsf(a[i][k]);
      if (scale != 0) {
        for (int k = l; k < n; ++k) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        f = a[i][l];
        g = -WithSign(sqrtf(s), f);
        h = f * g - s;
        a[i][l] = f - g;
        for (int k = l; k < n; ++k) e[k] = a[i][k] / h;
        for (int j = l; j < m; ++j) {
          s = 0;
          for (int k = l; k < n; ++k) s += a[j][k] * a[i][k];
          for (int k = l; k < n; ++k) a[j][k] += s * e[k];
        }
        for (int k = l; k < n; ++k) a[i][k] *= scale;
      }
    }
    const float x = fabsf(w[i]) + fabsf(e[i]);
    if (x > anorm) anorm = x;
  }

  // The right-hand transformations into V.
  for (int i = n - 1; i >= 0; --i) {
    if (i < n - 1) {
      if (g != 0) {
        for (int j = l; j < n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j < n; ++j) {
          s = 0;
          for (int k = l; k < n; ++k) s += a[i][k] * v[k][j];
          for (int k = l; k < n; ++k) v[k][j] += s * v[k][i];
        }
      }
      for (int j = l; j < n; ++j) v[i][j] = v[j][i] = 0;
    }
    v[i][i] = 1;
    g = e[i];
    l = i;
  }

  // The left-hand transformations into the working copy.
  for (int i = imin(m, n) - 1; i >= 0; --i) {
    l = i + 1;
    g = w[i];
    for (int j = l; j < n; ++j) a[i][j] = 0;
    if (g != 0) {
      g = 1.0f / g;
      for (int j = l; j < n; ++j) {
        s = 0;
        for (int k = l; k < m; ++k) s += a[k][i] * a[k][j];
        f = (s / a[i][i]) * g;
        for (int k = i; k < m; ++k) a[k][j] += f * a[k][i];
      }
      for (int j = i; j < m; ++j) a[j][i] *= g;
    } else {
      for (int j = i; j < m; ++j) a[j][i] = 0;
    }
    ++a[i][i];
  }

  // Diagonalisation of the bidiagonal form by shifted QR sweeps.
  for (int k = n - 1; k >= 0; --k) {
    for (int its = 0; its < 30; ++its) {
      bool split = true;
      int nm = 0;
      for (l = k; l >= 0; --l) {
        nm = l - 1;
        // e[0] is always 0: the scan ends at l = 0 whatever anorm holds.
        if (l == 0 || fabsf(e[l]) + anorm == anorm) {
          split = false;
          break;
        }
        if (fabsf(w[nm]) + anorm == anorm) break;
      }
      if (split) {
        float c = 0;
        s = 1;
        for (int i = l; i <= k; ++i) {
          f = s * e[i];
          e[i] = c * e[i];
          if (fabsf(f) + anorm == anorm) break;
          g = w[i];
          h = Hypot(f, g);
          w[i] = h;
          h = 1.0f / h;
          c = g * h;
          s = -f * h;
          for (int j = 0; j < m; ++j) {
            const float y = a[j][nm], z = a[j][i];
            a[j][nm] = y * c + z * s;
            a[j][i] = z * c - y * s;
          }
        }
      }
      float z = w[k];
      if (l == k) {
        if (z < 0) {
          w[k] = -z;
          for (int j = 0; j < n; ++j) v[j][k] = -v[j][k];
        }
        break;
      }
      float x = w[l];
      nm = k - 1;
      float y = w[nm];
      g = e[nm];
      h = e[k];
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
      g = Hypot(f, 1.0f);
      f = ((x - z) * (x + z) + h * ((y / (f + WithSign(g, f))) - h)) / x;
      float c = 1;
      s = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = e[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Hypot(f, h);
        e[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 0; jj < n; ++jj) {
          const float xv = v[jj][j], zv = v[jj][i];
          v[jj][j] = xv * c + zv * s;
          v[jj][i] = zv * c - xv * s;
        }
        z = Hypot(f, h);
        w[j] = z;
        if (z != 0) {
          z = 1.0f / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 0; jj < m; ++jj) {
          const float ya = a[jj][j], za = a[jj][i];
          a[jj][j] = ya * c + za * s;
          a[jj][i] = za * c - ya * s;
        }
      }
      e[l] = 0;
      e[k] = f;
      w[k] = x;
    }
  }

  // Decreasing order (Shell sort, columns moved along), then the signs.
  int inc = 1;
  do {
    inc *= 3;
    inc++;
  } while (inc <= n);
  Scratch<float> su(m), sv(n);
  do {
    inc /= 3;
    for (int i = inc; i < n; ++i) {
      const float sw = w[i];
      for (int k = 0; k < m; ++k) su[k] = a[k][i];
      for (int k = 0; k < n; ++k) sv[k] = v[k][i];
      int j = i;
      while (w[j - inc] < sw) {
        w[j] = w[j - inc];
        for (int k = 0; k < m; ++k) a[k][j] = a[k][j - inc];
        for (int k = 0; k < n; ++k) v[k][j] = v[k][j - inc];
        j -= inc;
        if (j < inc) break;
      }
      w[j] = sw;
      for (int k = 0; k < m; ++k) a[k][j] = su[k];
      for (int k = 0; k < n; ++k) v[k][j] = sv[k];
    }
  } while (inc > 1);
  for (int k = 0; k < n; ++k) {
    int negative = 0;
    for (int i = 0; i < m; ++i)
      if (a[i][k] < 0) ++negative;
    for (int j = 0; j < n; ++j)
      if (v[j][k] < 0) ++negative;
    if (negative > (m + n) / 2) {
      for (int i = 0; i < m; ++i) a[i][k] = -a[i][k];
      for (int j = 0; j < n; ++j) v[j][k] = -v[j][k];
    }
  }

  const int r = imin(m, n);
  if (!ZeroedAs(W_, r, 1)) {
    U_ = V_ = Failed();
    return false;
  }
  for (int i = 0; i < r; ++i) W_.rowTable[i][0] = w[i];
  if (m < n)
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < r; ++j) U_.rowTable[i][j] = a[i][j];
  return true;
}
