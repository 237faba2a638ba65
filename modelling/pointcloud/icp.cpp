// The fitters' base (model copy, tree, loop with the shrinking inlier distance),
// the point-to-point fitter and the translation-only fitter.
#include "modelling/pointcloud/icp.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "modelling/pointcloud/icpsteps.h"

float IcpRsqrt(float x) {
  if (!(x >= 1.1754944e-38f)) return 0.0f;
  int32_t i;
  memcpy(&i, &x, 4);
  i = 0x5F3759DF - (i >> 1);
  float y;
  memcpy(&y, &i, 4);
  return y * (1.5f - 0.5f * x * y * y);
}

// ---- The base ----

Icp::Icp(const float* M, int M_num, int dim) : dimension(dim) {
  if ((dim != 2 && dim != 3) || M_num < 5 || !M) return;
  model.values = (float*)calloc((size_t)M_num * 3, sizeof(float));
  if (!model.values) return;
  for (int i = 0; i < M_num; ++i)
    for (int c = 0; c < dim; ++c) model.values[3 * i + c] = M[(size_t)i * dim + c];
  model.count = M_num;
  model.dims = dim;
  tree = new kdtree::KDTree(model, true, -1);
}

Icp::~Icp() {
  free(active);
  active = nullptr;
  delete tree;
  tree = nullptr;
  free(model.values);
}

int Icp::nearest(const float* q, float* sqdist) const {
  if (!tree) return -1;
  kdtree::KDTreeResult item{0, -1};
  kdtree::KDTreeResultVector r;
  r.items = &item;
  r.capacity = 1;
  kdtree::floatvector v = {q[0], q[1], dimension == 3 ? q[2] : 0.0f};
  tree->n_nearest(v, 1, r);
  if (r.count < 1) return -1;
  if (sqdist) *sqdist = item.sqdist;
  return item.index;
}

bool Icp::compose(Matrix& R, Matrix& t, const Matrix& dR, const Matrix& dt, bool keepR) {
  Matrix nR = keepR ? R : dR * R;
  Matrix nt = dR * t + dt;
  if (!AllFinite(nR) || !AllFinite(nt)) {
    failed = true;
    return false;
  }
  R = nR;
  t = nt;
  return true;
}

bool Icp::loop(const float* T, int T_num, Matrix& R, Matrix& t, float indist, float* delta) {
  float step = 1000.0f;
  int it = 0;
  while (it < maxIterations && step > minDelta) {
    if (indist > 0) {
      indist = (float)(indist * 0.9);
      if (indist < 0.05f) indist = 0.05f;
      getInliers(T, T_num, R, t, indist);
      inlierRatio = (float)activeCount * (1.0f / (float)T_num);
    }
    step = fitStep(T, T_num, R, t);
    ++it;
  }
  *delta = maxIterations > 0 ? step : 0.0f;
  return true;
}

void Icp::inliersWithin(const float* T, int T_num, int stride, const Matrix& R, const Matrix& t, float indist,
                        const float* normals) {
  activeCount = 0;
  for (int i = 0; i < T_num; ++i) {
    float s[3], d;
    Place(R, t, T + (size_t)i * stride, dimension, s);
    const int j = nearest(s, &d);
    if (j < 0) continue;
    if (normals) d = PlaneGap(model, normals, j, s, dimension);
    if (d < indist) active[activeCount++] = i;
  }
}

float Icp::meanOverActive(const float* T, int stride, const Matrix& R, const Matrix& t, const float* normals) {
  float sum = 0;
  int counted = 0;
  for (int r = 0; r < activeCount; ++r) {
    float s[3], d;
    Place(R, t, T + (size_t)active[r] * stride, dimension, s);
    const int j = nearest(s, &d);
    if (j < 0) continue;
    sum += normals ? PlaneGap(model, normals, j, s, dimension) : d;
    ++counted;
  }
  return counted > 0 ? sum / (float)counted : 0.0f;
}

float Icp::fit(const float* T, int T_num, Matrix& R, Matrix& t, float indist) {
  if (!tree || T_num < 5 || !T) return 0.0f;
  const int D = dimension;
  if (R.failed || t.failed || R.rowCount != D || R.colCount != D || t.rowCount != D || t.colCount != 1) {
    failed = true;
    return 0.0f;
  }
  free(active);
  active = (int*)malloc((size_t)T_num * sizeof(int));
  activeCount = 0;
  if (!active) {
    failed = true;
    return 0.0f;
  }
  if (indist > 0) {
    getInliers(T, T_num, R, t, indist);
    inlierRatio = (float)activeCount * (1.0f / (float)T_num);
  } else {
    for (int i = 0; i < T_num; ++i) active[i] = i;
    activeCount = T_num;
    inlierRatio = 1.0f;
  }
  float delta;
  loop(T, T_num, R, t, indist, &delta);
  float residual = getResidual(T, T_num, R, t);
  // Distances beyond the floats (or normals that overflowed on the way): no measure.
  if (!isfinite(residual)) {
    failed = true;
    residual = 0;
  }
  free(active);
  active = nullptr;
  activeCount = 0;
  return residual;
}

float Icp::fitIterate(const float* T, int T_num, Matrix& R, Matrix& t, float indist) {
  if (!tree || !active || T_num < 1 || !T) return 0.0f;
  const int D = dimension;
  if (R.failed || t.failed || R.rowCount != D || R.colCount != D || t.rowCount != D || t.colCount != 1) {
    failed = true;
    return 0.0f;
  }
  if (indist <= 0) {
    for (int i = 0; i < T_num; ++i) active[i] = i;
    activeCount = T_num;
    inlierRatio = 1.0f;
  }
  float delta;
  loop(T, T_num, R, t, indist, &delta);
  return delta;
}

// ---- Point to point ----

float IcpPointToPoint::fitStep(const float* T, int T_num, Matrix& R, Matrix& t) {
  (void)T_num;
  const int n = activeCount, D = dimension;
  if (n <= 0) return 0.0f;
  Matrix Pm(n, D), Pt(n, D), sumM(1, D), sumT(1, D);
  if (!Pm.ok() || !Pt.ok()) {
    failed = true;
    return 0.0f;
  }
  const bool matched = ForEachMatch(*this, T, D, R, t, [&](int r, int, const float* s, int j) {
    for (int c = 0; c < D; ++c) {
      Pm.at(r, c) = model.values[3 * j + c];
      Pt.at(r, c) = s[c];
      sumM.at(0, c) += Pm.at(r, c);
      sumT.at(0, c) += s[c];
    }
  });
  if (!matched) return 0.0f;
  const Matrix muM = sumM / (float)n, muT = sumT / (float)n;
  const Matrix ones = Matrix::ones(n, 1);
  const Matrix H = ~(Pt - ones * muT) * (Pm - ones * muM);
  Matrix dR = Rotation(H);
  const Matrix dt = ~muM - dR * ~muT;
  if (!compose(R, t, dR, dt, false)) return 0.0f;
  return StepSize(dR, dt);
}

void IcpPointToPoint::getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) {
  inliersWithin(T, T_num, dimension, R, t, indist, nullptr);
}

float IcpPointToPoint::getResidual(const float*, int, Matrix&, Matrix&) { return 0.0f; }

// ---- Translation only ----

void IcpPointTranslate::setupGlobalDir(float x, float y, float z) {
  hasGlobalDir = true;
  const float r = IcpRsqrt(x * x + y * y + z * z);
  globalDir[0] = x * r;
  globalDir[1] = y * r;
  globalDir[2] = z * r;
}

namespace {

// t (3 floats) brought by halving within the cone of cosine 0.88 about g or -g.
void HoldNear(float* t, const float* g) {
  const float len2 = t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
  const float L = len2 * IcpRsqrt(len2);
  if (!(L > 1e-5f)) return;
  float u[3] = {t[0] / L, t[1] / L, t[2] / L};
  const float c = u[0] * g[0] + u[1] * g[1] + u[2] * g[2];
  if (!(c < 0.88f && c > -0.88f)) return;
  const float s = c >= 0 ? 1.0f : -1.0f;
  const float h[3] = {g[0] * s, g[1] * s, g[2] * s};
  // Each halving at least halves the angle; the cap only meets broken input.
  for (int k = 0; k < 64; ++k) {
    for (int a = 0; a < 3; ++a) u[a] = (u[a] + h[a]) * 0.5f;
    const float r = IcpRsqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (int a = 0; a < 3; ++a) u[a] *= r;
    if (u[0] * h[0] + u[1] * h[1] + u[2] * h[2] >= 0.88f) {
      for (int a = 0; a < 3; ++a) t[a] = u[a] * L;
      return;
    }
  }
}

}  // namespace

float IcpPointTranslate::fitStep(const float* T, int T_num, Matrix& R, Matrix& t) {
  (void)T_num;
  const int n = activeCount, D = dimension;
  if (n <= 0) return 0.0f;
  Matrix sumM(1, D), sumT(1, D);
  const bool matched = ForEachMatch(*this, T, D, R, t, [&](int, int, const float* s, int j) {
    for (int c = 0; c < D; ++c) {
      sumM.at(0, c) += model.values[3 * j + c];
      sumT.at(0, c) += s[c];
    }
  });
  if (!matched) return 0.0f;
  const Matrix muM = sumM / (float)n, muT = sumT / (float)n;
  const Matrix dt = ~muM - R * ~muT;
  Matrix nt = t + dt;
  if (nt.ok() && hasGlobalDir && D == 3) {
    float v[3] = {nt.at(0, 0), nt.at(1, 0), nt.at(2, 0)};
    HoldNear(v, globalDir);
    for (int a = 0; a < 3; ++a) nt.at(a, 0) = v[a];
  }
  if (!AllFinite(nt) || !AllFinite(dt)) {
    failed = true;
    return 0.0f;
  }
  t = nt;
  return StepSize(R, dt);
}

void IcpPointTranslate::getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) {
  inliersWithin(T, T_num, dimension, R, t, indist, nullptr);
}

float IcpPointTranslate::getResidual(const float* T, int, Matrix& R, Matrix& t) {
  return meanOverActive(T, dimension, R, t, nullptr);
}
