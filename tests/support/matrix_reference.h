// The dense solver as a literal loop over every column of every collected row, kept as the
// oracle of the row-sparse elimination: x with A·x = b for a square A of order n.
#pragma once

#include <math.h>

#include <vector>

#include "foundation/vector.h"  // SMALLF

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
