// The point-to-plane fitters (the rigid one and its 3-dimensional twin), the
// model normals from each point's nearest neighbours, and the steps' shared
// rotation helpers.
#include <math.h>
#include <stdlib.h>

#include "modelling/pointcloud/icp.h"
#include "modelling/pointcloud/icpsteps.h"

bool AllFinite(const Matrix& M) {
  if (M.failed) return false;
  for (int i = 0; i < M.rowCount; ++i)
    for (int j = 0; j < M.colCount; ++j)
      if (!isfinite(M.at(i, j))) return false;
  return true;
}

float StepSize(const Matrix& dR, const Matrix& dt) {
  const float a = (dR - Matrix::eye(dR.rowCount)).l2norm(), b = dt.l2norm();
  return a > b ? a : b;
}

namespace {

Matrix ReflectionFixed(const Matrix& rotation, const Matrix& U, const Matrix& V) {
  const float d = rotation.det();
  if (!(d < 0)) return rotation;
  const int D = rotation.rowCount;
  Matrix B = Matrix::eye(D);
  B.at(D - 1, D - 1) = d;
  return V * B * ~U;
}

}  // namespace

Matrix Rotation(const Matrix& H) {
  Matrix U, W, V;
  if (!H.svd(U, W, V)) return Matrix::Failed();
  return ReflectionFixed(V * ~U, U, V);
}

Matrix Orthonormal(const Matrix& dR) {
  Matrix U, W, V;
  if (!dR.svd(U, W, V)) return Matrix::Failed();
  return ReflectionFixed(U * ~V, U, V);
}

Matrix SmallAngle(const Matrix& x, int D) {
  Matrix R = Matrix::eye(D);
  if (R.failed || x.failed) return Matrix::Failed();
  if (D == 2) {
    R.at(0, 1) = -x.at(0, 0);
    R.at(1, 0) = x.at(0, 0);
  } else {
    R.at(0, 1) = -x.at(2, 0);
    R.at(1, 0) = x.at(2, 0);
    R.at(0, 2) = x.at(1, 0);
    R.at(2, 0) = -x.at(1, 0);
    R.at(1, 2) = -x.at(0, 0);
    R.at(2, 1) = x.at(0, 0);
  }
  return R;
}

// ---- Normals ----

namespace {

void NormalOf(const kdtree::KDTreeArray& model, int D, const kdtree::KDTreeResultVector& nb, float* out) {
  for (int c = 0; c < D; ++c) out[c] = 0;
  const int k = nb.count;
  if (k < 1) return;
  Matrix P(k, D), sum(1, D);
  if (!P.ok()) return;
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < D; ++c) {
      P.at(r, c) = model.values[3 * nb.items[r].index + c];
      sum.at(0, c) += P.at(r, c);
    }
  const Matrix mu = sum / (float)k;
  const Matrix Q = P - Matrix::ones(k, 1) * mu;
  const Matrix H = ~Q * Q;
  Matrix U, W, V;
  if (!H.svd(U, W, V)) return;
  for (int c = 0; c < D; ++c) out[c] = U.at(c, D - 1);
}

float* NormalsOf(const Icp& f, int k) {
  if (!f.tree) return nullptr;
  const int D = f.dimension, n = f.model.count;
  float* block = (float*)calloc((size_t)n * D, sizeof(float));
  if (!block || k < 1) return block;
  kdtree::KDTreeResult* items = (kdtree::KDTreeResult*)malloc((size_t)k * sizeof(kdtree::KDTreeResult));
  if (!items) return block;
  kdtree::KDTreeResultVector r;
  r.items = items;
  r.capacity = k;
  for (int j = 0; j < n; ++j) {
    f.tree->n_nearest_around_point(j, 0, k, r);
    NormalOf(f.model, D, r, block + (size_t)j * D);
  }
  free(items);
  return block;
}

}  // namespace

float* IcpPointToPlane::computeNormals(int k, float) { return NormalsOf(*this, k); }

void IcpPointToPlane::computeNormal(const kdtree::KDTreeResultVector& neighbours, float* out, float) {
  NormalOf(model, dimension, neighbours, out);
}

float* IcpPointTransformationRGB::computeNormals(int k, float) {
  if (k < 0) return tree ? (float*)calloc((size_t)model.count * 3, sizeof(float)) : nullptr;
  return NormalsOf(*this, k);
}

void IcpPointTransformationRGB::computeNormal(const kdtree::KDTreeResultVector& neighbours, float* out, float) {
  NormalOf(model, dimension, neighbours, out);
}

// ---- Point to plane ----

IcpPointToPlane::~IcpPointToPlane() { free(modelNormals); }

float IcpPointToPlane::fitStep(const float* T, int, Matrix& R, Matrix& t) {
  const int n = activeCount, D = dimension, cols = D == 2 ? 3 : 6;
  if (n <= 0) return 0.0f;
  if (!modelNormals) {
    failed = true;
    return 0.0f;
  }
  // The normal equations AᵀA and Aᵀb summed row by row, as their product forms them.
  Matrix N(cols, cols), c(cols, 1);
  float a[6];
  const bool matched = ForEachMatch(*this, T, D, R, t, [&](int, int, const float* s, int j) {
    const float* m = model.values + 3 * j;
    const float* nv = modelNormals + (size_t)j * D;
    float nm, ns;
    if (D == 2) {
      a[0] = s[0] * nv[1] - s[1] * nv[0];
      a[1] = nv[0];
      a[2] = nv[1];
      nm = nv[0] * m[0] + nv[1] * m[1];
      ns = nv[0] * s[0] + nv[1] * s[1];
    } else {
      a[0] = s[1] * nv[2] - s[2] * nv[1];
      a[1] = s[2] * nv[0] - s[0] * nv[2];
      a[2] = s[0] * nv[1] - s[1] * nv[0];
      a[3] = nv[0];
      a[4] = nv[1];
      a[5] = nv[2];
      nm = nv[0] * m[0] + nv[1] * m[1] + nv[2] * m[2];
      ns = nv[0] * s[0] + nv[1] * s[1] + nv[2] * s[2];
    }
    const float b = nm - ns;
    for (int p = 0; p < cols; ++p) {
      for (int q = 0; q < cols; ++q) N.at(p, q) += a[p] * a[q];
      c.at(p, 0) += a[p] * b;
    }
  });
  if (!matched) return 0.0f;
  if (!c.solve(N, 1e-20f)) {
    if (c.failed) failed = true;
    return 0.0f;
  }
  const Matrix dR = Orthonormal(SmallAngle(c, D));
  Matrix dt(D, 1);
  for (int k = 0; k < D; ++k) dt.at(k, 0) = c.at(cols - D + k, 0);
  if (!compose(R, t, dR, dt, false)) return 0.0f;
  return StepSize(dR, dt);
}

float PlaneGap(const kdtree::KDTreeArray& model, const float* normals, int j, const float* s, int D) {
  const float* m = model.values + 3 * j;
  const float* nv = normals + (size_t)j * D;
  float d = 0;
  for (int c = 0; c < D; ++c) d += (s[c] - m[c]) * nv[c];
  return fabsf(d);
}

void IcpPointToPlane::getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) {
  activeCount = 0;
  if (modelNormals) inliersWithin(T, T_num, dimension, R, t, indist, modelNormals);
}

float IcpPointToPlane::getResidual(const float* T, int, Matrix& R, Matrix& t) {
  return modelNormals ? meanOverActive(T, dimension, R, t, modelNormals) : 0.0f;
}

// ---- Point to plane, 3 dimensions only ----

float IcpPointTranslatePlane::fitStep(const float* T, int T_num, Matrix& R, Matrix& t) {
  return dimension == 3 ? IcpPointToPlane::fitStep(T, T_num, R, t) : 0.0f;
}

void IcpPointTranslatePlane::getInliers(const float* T, int T_num, Matrix& R, Matrix& t, float indist) {
  if (dimension == 3)
    IcpPointToPlane::getInliers(T, T_num, R, t, indist);
  else
    activeCount = 0;
}

float IcpPointTranslatePlane::getResidual(const float* T, int T_num, Matrix& R, Matrix& t) {
  return dimension == 3 ? IcpPointToPlane::getResidual(T, T_num, R, t) : 0.0f;
}
