// The dense solver and the inversion as literal loops over every column of every row, kept
// as the oracles of the forms that skip zeros.
#pragma once

#include <math.h>

#include <utility>
#include <vector>

#include "foundation/vector.h"  // SMALLF

// x with A·x = b for a square A of order n: elimination in order without row exchange.
inline std::vector<float> LiteralResolveAXB(const float* A, const float* b, int n) {
  const int wc = n + 1;
  std::vector<float> w((size_t)n * wc);
  for (int r = 0; r < n; r++) {
    for (int c = 0; c < n; c++) w[(size_t)r * wc + c] = A[r * n + c];
    w[(size_t)r * wc + n] = b[r];
  }
  for (int j = 0; j < n; j++) {
    const float p = w[(size_t)j * wc + j];
    if (p == 0.0f || isnan(p)) continue;
    std::vector<int> collected;
    std::vector<float> f;
    for (int i = j + 1; i < n; i++) {
      const float e = w[(size_t)i * wc + j];
      if (e != 0.0f && !isnan(e)) collected.push_back(i), f.push_back(e * (1.0f / p));
    }
    for (int l = j + 1; l <= n; l++)
      for (size_t k = 0; k < collected.size(); k++) w[(size_t)collected[k] * wc + l] -= w[(size_t)j * wc + l] * f[k];
  }
  std::vector<float> x(n);
  for (int i = n - 1; i >= 0; i--) {
    float sum = 0.0f;
    for (int l = i + 1; l < n; l++) sum += w[(size_t)i * wc + l] * x[l];
    const float u = w[(size_t)i * wc + n] - sum;
    const float d = w[(size_t)i * wc + i];
    x[i] = (d == 0.0f || isnan(d)) ? u / SMALLF : u / d;
  }
  return x;
}

// Gauss-Jordan on [A | I] with row pivoting as literal loops over every column: the
// inverse of A (order n), or an empty vector for a pivot that is 0 or not a number.
inline std::vector<float> LiteralInverse(const float* A, int n) {
  const int wc = 2 * n;
  std::vector<float> w((size_t)n * wc);
  for (int r = 0; r < n; r++)
    for (int c = 0; c < n; c++) {
      w[(size_t)r * wc + c] = A[r * n + c];
      w[(size_t)r * wc + n + c] = r == c ? 1.0f : 0.0f;
    }
  for (int j = 0; j < n; j++) {
    int t = j;
    for (int r = j + 1; r < n; r++)
      if (fabsf(w[(size_t)r * wc + j]) > fabsf(w[(size_t)t * wc + j])) t = r;
    for (int c = 0; c < wc; c++) std::swap(w[(size_t)j * wc + c], w[(size_t)t * wc + c]);
    const float p = w[(size_t)j * wc + j];
    if (p == 0.0f || isnan(p)) return {};
    for (int l = j + 1; l < n; l++) {
      for (int m = j + 1; m < wc; m++)
        w[(size_t)l * wc + m] -= w[(size_t)j * wc + m] * w[(size_t)l * wc + j] / w[(size_t)j * wc + j];
      w[(size_t)l * wc + j] = 0.0f;
    }
  }
  std::vector<float> x((size_t)n * n);
  for (int i = n - 1; i >= 0; i--)
    for (int c = 0; c < n; c++) {
      float sum = 0.0f;
      for (int u = i + 1; u < n; u++) sum += w[(size_t)i * wc + u] * x[(size_t)u * n + c];
      x[(size_t)i * n + c] = (w[(size_t)i * wc + n + c] - sum) / w[(size_t)i * wc + i];
    }
  return x;
}
