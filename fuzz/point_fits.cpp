// Fuzzes the point-cloud kernels: two point sets from the bytes (NaN, infinities
// and coincident points allowed), a fitter kind, an inlier distance and an
// iteration cap, through the k-d tree's build and searches, Icp::fit and the
// matrix kernels on fuzzed shapes. Finite input must give finite results or a
// reported failure.
//   byte 0: fitter (low 3 bits, modulo 5) and 2-D (bit 3); byte 1: iteration cap (% 51);
//   bytes 2-5: inlier distance; 6-7 and 8-9: model and template counts (% 4097,
//   at most 1024 for the colour fitter); the rest: the floats, read in a cycle.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz/harness_limits.h"
#include "modelling/pointcloud/icp.h"
#include "modelling/pointcloud/kdtree.h"
#include "modelling/pointcloud/matrix.h"

namespace {

struct Bytes {
  const uint8_t* d;
  size_t n;
  uint16_t u16(size_t at) const { return at + 1 < n ? (uint16_t)(d[at] | d[at + 1] << 8) : 0; }
  float f32(size_t at) const {
    float f = 0;
    if (at + 4 <= n) memcpy(&f, d + at, 4);
    return f;
  }
};

bool Finite(const float* v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!isfinite(v[i])) return false;
  return true;
}

bool Finite(const Matrix& M) {
  if (M.failed) return true;
  for (int i = 0; i < M.rowCount; ++i)
    for (int j = 0; j < M.colCount; ++j)
      if (!isfinite(M.at(i, j))) return false;
  return true;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The kernels on a matrix of fuzzed shape and elements; only that nothing ends
// the process, and that failures stay failures.
void Kernels(const float* v, size_t nv, uint8_t shape) {
  const int m = shape & 7, n = (shape >> 3) & 7;
  Matrix A(m, n);
  for (int i = 0; i < A.rowCount && A.rowTable; ++i)
    for (int j = 0; j < A.colCount; ++j) A.at(i, j) = v[(i * 7 + j) % nv];
  Matrix B = A * ~A, C = A * A, U, W, V;
  A.svd(U, W, V);
  (void)A.det();
  (void)Matrix::inv(B);
  Matrix rhs(m, 1 + (shape >> 6));
  for (int i = 0; i < rhs.rowCount && rhs.rowTable; ++i) rhs.at(i, 0) = v[i % nv];
  Matrix copy = B;
  rhs.solve(copy, 1e-20f);
  std::vector<int> idx(m > 0 ? m : 1);
  float d;
  Matrix L = B;
  L.lu(idx.data(), d, 1e-20f);
  (void)(A / v[0]);
  (void)(A / B);
  (void)Matrix::diag(A);
  (void)A.getMat(0, 0, n - 1, m - 1);
  Check(!C.failed || A.rowCount != A.colCount || A.failed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 14 || size > FuzzInputRoom(4096)) return 0;
  const Bytes b{data, size};
  const int kind = (data[0] & 7) % 5;
  // The colour fitter is 3-dimensional only.
  const int D = data[0] & 8 && kind != 4 ? 2 : 3;
  const int cap = data[1] % 51;
  const float indist = b.f32(2);
  int nm = b.u16(6) % 4097, nt = b.u16(8) % 4097;
  if (kind == 4 && nt > 1024) nt = 1024;
  if (kind == 4 && nm > 1024) nm = 1024;
  const size_t nv = (size - 10) / 4;
  if (nv == 0) return 0;
  std::vector<float> values(nv);
  memcpy(values.data(), data + 10, nv * 4);
  Kernels(values.data(), nv, data[1]);

  const int stride = kind == 4 ? 9 : D;
  std::vector<float> M((size_t)nm * D), T((size_t)nt * stride);
  for (size_t i = 0; i < M.size(); ++i) M[i] = values[i % nv];
  for (size_t i = 0; i < T.size(); ++i) T[i] = values[(i + M.size()) % nv];
  const bool finite = Finite(M.data(), M.size()) && Finite(T.data(), T.size()) && isfinite(indist);

  // The tree alone: every search on a few queries.
  std::vector<float> rows((size_t)nm * 3, 0.0f);
  for (int i = 0; i < nm; ++i)
    for (int c = 0; c < D; ++c) rows[3 * (size_t)i + c] = M[(size_t)i * D + c];
  kdtree::KDTreeArray array;
  array.values = rows.data();
  array.count = nm;
  array.dims = D;
  if (nm > 0) {
    kdtree::KDTree tree(array, data[1] & 1, -1);
    tree.sort_output = data[1] & 2;
    kdtree::KDTreeResult items[24];
    kdtree::KDTreeResultVector r;
    r.items = items;
    r.capacity = 1 + data[1] % 24;
    for (int q = 0; q < 4 && q < nt; ++q) {
      const kdtree::floatvector p = {T[(size_t)q * stride], T[(size_t)q * stride + 1], D == 3 ? T[q * stride + 2] : 0};
      tree.n_nearest(p, r.capacity, r);
      for (int k = 0; k < r.count; ++k) Check(r.items[k].index >= 0 && r.items[k].index < nm);
      tree.n_nearest_around_point(q % nm, data[0] >> 4, r.capacity, r);
      tree.n_nearest_brute_force(p, 0, r);
    }
  }

  Icp* f = nullptr;
  switch (kind) {
    case 0: f = new IcpPointToPoint(M.data(), nm, D); break;
    case 1: f = new IcpPointToPlane(M.data(), nm, D); break;
    case 2: f = new IcpPointTranslatePlane(M.data(), nm, D); break;
    case 3: f = new IcpPointTranslate(M.data(), nm, D); break;
    default: f = new IcpPointTransformationRGB(M.data(), nm, 3); break;
  }
  f->maxIterations = kind == 4 && cap > 10 ? 10 : cap;
  if (kind == 1 || kind == 2) {
    IcpPointToPlane* p = static_cast<IcpPointToPlane*>(f);
    p->modelNormals = p->computeNormals(10, 5.0f);
  } else if (kind == 3 && (data[0] & 16)) {
    static_cast<IcpPointTranslate*>(f)->setupGlobalDir(values[0], values[1 % nv], values[2 % nv]);
  } else if (kind == 4 && f->tree) {
    IcpPointTransformationRGB* c = static_cast<IcpPointTransformationRGB*>(f);
    c->modelNormals = c->computeNormals(10, 5.0f);
    c->modelColours = (float*)malloc(sizeof(float) * 3 * (size_t)nm);
    for (int i = 0; i < 3 * nm; ++i) c->modelColours[i] = values[(i * 5) % nv];
    c->lockRotation = data[0] & 16;
  }
  const int FD = kind == 4 ? 3 : D;
  Matrix R = Matrix::eye(FD), t(FD, 1);
  const float residual = f->fit(T.data(), nt, R, t, indist);
  if (finite && !f->failed) Check(Finite(R) && Finite(t) && isfinite(residual));
  delete f;
  return 0;
}
