// The colour-assisted fitter: colour gradients of the template points over their
// 24 nearest model points, then per active point a point-to-plane row and a
// photometric row, solved together; R can be held.
#include <math.h>
#include <stdlib.h>

#include "modelling/pointcloud/icp.h"
#include "modelling/pointcloud/icpsteps.h"

IcpPointTransformationRGB::~IcpPointTransformationRGB() {
  free(modelNormals);
  free(modelColours);
  free(gradients);
}

namespace {

// R·v without the translation.
void Turn(const Matrix& R, const float* v, float* out) {
  for (int a = 0; a < 3; ++a) out[a] = R.at(a, 0) * v[0] + R.at(a, 1) * v[1] + R.at(a, 2) * v[2];
}

// The weighted difference of two colours.
float Luma(const float* a, const float* b) {
  return 0.3f * (a[0] - b[0]) + 0.6f * (a[1] - b[1]) + 0.1f * (a[2] - b[2]);
}

}  // namespace

void IcpPointTransformationRGB::precalc(float* grads, const float* T, int T_num, Matrix& R, Matrix& t) {
  kdtree::KDTreeResult items[24];
  kdtree::KDTreeResultVector res;
  res.items = items;
  res.capacity = 24;
  for (int i = 0; i < T_num; ++i) {
    float* g = grads + 3 * (size_t)i;
    g[0] = g[1] = g[2] = 0;
    const float* rec = T + 9 * (size_t)i;
    float q[3], nn[3];
    Place(R, t, rec, 3, q);
    Turn(R, rec + 3, nn);
    const float* ct = rec + 6;
    kdtree::floatvector qv = {q[0], q[1], q[2]};
    tree->n_nearest(qv, 24, res);
    const int k = res.count;
    if (k < 1) continue;
    Matrix A(k, 3), b(k, 1);
    for (int j = 0; j + 1 < k; ++j) {
      const int idx = res.items[j + 1].index;
      const float* P = model.values + 3 * idx;
      const float v = (P[0] - q[0]) * nn[0] + (P[1] - q[1]) * nn[1] + (P[2] - q[2]) * nn[2];
      for (int a = 0; a < 3; ++a) A.at(j, a) = P[a] - (q[a] + v * nn[a]);
      b.at(j, 0) = Luma(modelColours + 3 * idx, ct);
    }
    for (int a = 0; a < 3; ++a) A.at(k - 1, a) = nn[a] * (float)(k - 1);
    b.at(k - 1, 0) = 0;
    Matrix N = ~A * A, c = ~A * b;
    if (c.solve(N, 1e-20f) && AllFinite(c))
      for (int a = 0; a < 3; ++a) g[a] = c.at(a, 0);
  }
}

float IcpPointTransformationRGB::fitStep(const float* T, int T_num, Matrix& R, Matrix& t) {
  if (dimension != 3) return 0.0f;
  if (!modelNormals || !modelColours) {
    failed = true;
    return 0.0f;
  }
  if (!gradients || gradientRoom < T_num) {
    free(gradients);
    gradients = (float*)malloc((size_t)T_num * 3 * sizeof(float));
    gradientRoom = gradients ? T_num : 0;
    if (!gradients) {
      failed = true;
      return 0.0f;
    }
  }
  precalc(gradients, T, T_num, R, t);
  const int n = activeCount;
  if (n <= 0) return 0.0f;
  Matrix N(6, 6), c(6, 1);
  float rows[2][6], rhs[2];
  const bool matched = ForEachMatch(*this, T, 9, R, t, [&](int, int i, const float* s, int j) {
    const float* rec = T + 9 * (size_t)i;
    const float* m = model.values + 3 * j;
    const float* nm = modelNormals + 3 * j;
    const float* cm = modelColours + 3 * j;
    const float* g = gradients + 3 * (size_t)i;
    rows[0][0] = s[1] * nm[2] - s[2] * nm[1];
    rows[0][1] = s[2] * nm[0] - s[0] * nm[2];
    rows[0][2] = s[0] * nm[1] - s[1] * nm[0];
    rows[0][3] = nm[0];
    rows[0][4] = nm[1];
    rows[0][5] = nm[2];
    const float Z = (nm[0] * m[0] + nm[1] * m[1] + nm[2] * m[2]) - (nm[0] * s[0] + nm[1] * s[1] + nm[2] * s[2]);
    rhs[0] = Z;
    float nt[3];
    Turn(R, rec + 3, nt);
    // v = n_t·(I - hᵀh), h = 0.2 n_t.
    const float h[3] = {0.2f * nt[0], 0.2f * nt[1], 0.2f * nt[2]};
    float v[3];
    for (int bb = 0; bb < 3; ++bb) {
      float x = 0;
      for (int a = 0; a < 3; ++a) x += nt[a] * ((a == bb ? 1.0f : 0.0f) - h[a] * h[bb]);
      v[bb] = x;
    }
    rows[1][0] = s[1] * v[2] - s[2] * v[1];
    rows[1][1] = s[2] * v[0] - s[0] * v[2];
    rows[1][2] = s[0] * v[1] - s[1] * v[0];
    rows[1][3] = v[0];
    rows[1][4] = v[1];
    rows[1][5] = v[2];
    float photo = 0;
    for (int a = 0; a < 3; ++a) photo += (m[a] - (s[a] + Z * nt[a])) * g[a];
    rhs[1] = photo + Luma(rec + 6, cm);
    for (int k = 0; k < 2; ++k)
      for (int p = 0; p < 6; ++p) {
        for (int q = 0; q < 6; ++q) N.at(p, q) += rows[k][p] * rows[k][q];
        c.at(p, 0) += rows[k][p] * rhs[k];
      }
  });
  if (!matched) return 0.0f;
  if (!c.solve(N, 1e-20f)) {
    if (c.failed) failed = true;
    return 0.0f;
  }
  const Matrix dR = Orthonormal(SmallAngle(c, 3));
  Matrix dt(3, 1);
  for (int k = 0; k < 3; ++k) dt.at(k, 0) = c.at(3 + k, 0);
  if (!compose(R, t, dR, dt, lockRotation)) return 0.0f;
  return StepSize(dR, dt);
}

void IcpPointTransformationRGB::getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) {
  activeCount = 0;
  if (dimension == 3 && modelNormals) inliersWithin(T, T_num, 9, R, t, indist, modelNormals);
}

float IcpPointTransformationRGB::getResidual(const float* T, int, Matrix& R, Matrix& t) {
  return dimension == 3 && modelNormals ? meanOverActive(T, 9, R, t, modelNormals) : 0.0f;
}
