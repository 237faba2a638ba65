// Helpers the fitters' steps share: placing a template point, the rotations out
// of an SVD, the size of a step and the finiteness check.
#pragma once

#include "modelling/pointcloud/kdtree.h"
#include "modelling/pointcloud/matrix.h"

// s = R·p + t over D coordinates, in the order the rows give them.
inline void Place(const Matrix& R, const Matrix& t, const float* p, int D, float* s) {
  for (int a = 0; a < D; ++a) {
    float v = R.at(a, 0) * p[0];
    for (int b = 1; b < D; ++b) v += R.at(a, b) * p[b];
    s[a] = v + t.at(a, 0);
  }
}

// For each active point r (template index i, stride floats a point): s = R·p + t
// and its nearest model point j, given to each(r, i, s, j). False, the fit marked
// failed, when a point has no nearest model point.
template <class Fitter, class Each>
bool ForEachMatch(Fitter& f, const float* T, int stride, const Matrix& R, const Matrix& t, Each each) {
  for (int r = 0; r < f.activeCount; ++r) {
    const int i = f.active[r];
    float s[3];
    Place(R, t, T + (size_t)i * stride, f.dimension, s);
    const int j = f.nearest(s, nullptr);
    if (j < 0) {
      f.failed = true;
      return false;
    }
    each(r, i, s, j);
  }
  return true;
}

// A sound matrix whose elements are all finite.
bool AllFinite(const Matrix& M);
// The larger of |dR - I| and |dt|.
float StepSize(const Matrix& dR, const Matrix& dt);
// V·Uᵀ of H's SVD, made a rotation by V·B·Uᵀ when its determinant is negative.
Matrix Rotation(const Matrix& H);
// U·Vᵀ of the SVD of a near rotation, with the same reflection fix.
Matrix Orthonormal(const Matrix& dR);
// |(s - m)·n| against model point j, its normal among D floats a point.
float PlaneGap(const kdtree::KDTreeArray& model, const float* normals, int j, const float* s, int D);
// The small-angle rotation of the unknowns x (D = 2: x0; D = 3: x0, x1, x2).
Matrix SmallAngle(const Matrix& x, int D);
