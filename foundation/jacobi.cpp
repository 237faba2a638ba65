// Jacobi plane rotations on the 3x3 block of a CMatrix.
#include "foundation/jacobi.h"

#include <math.h>  // Required for: atanf(), cosf(), sinf()

#include "foundation/vector.h"

CMatrix Jacobi(const CMatrix& A) { return Jacobi(A, nullptr); }

CMatrix Jacobi(const CMatrix& A, int* passes) {
  CMatrix V;
  V.Id();
  CMatrix B = A;
  int h = 1, i = 0;  // the pivot of the previous pass
  int pass = 0;
  while (pass < 500) {
    pass++;
    // The largest of the entries above the diagonal. Rounding leaves the rotated
    // block a little asymmetric; a mirrored entry that outgrew its partner would
    // match no pivot test below and pin the previous pivot at a zero angle.
    const float a01 = f_abs(B.m[1]), a02 = f_abs(B.m[2]), a12 = f_abs(B.m[6]);
    float m = a01;
    if (a02 > m) m = a02;
    if (a12 > m) m = a12;
    if (f_abs(a12 - m) < 1e-8f)
      h = 2, i = 1;
    else if (f_abs(a02 - m) < 1e-8f)
      h = 2, i = 0;
    else if (f_abs(a01 - m) < 1e-8f)
      h = 1, i = 0;

    const float diff = B.m[4 * h + h] - B.m[4 * i + i];
    float theta = 0.0f;
    if (f_abs(diff) > SMALLF) theta = 0.5f * atanf(2.0f * B.m[4 * i + h] / diff);
    const float c = cosf(theta), s = sinf(theta);

    CMatrix R;
    R.Id();
    R.m[4 * i + i] = c;
    R.m[4 * h + h] = c;
    R.m[4 * h + i] = -s;
    R.m[4 * i + h] = s;
    const CMatrix Rt = R.Transpose();
    V = Rt * V;
    B = Rt * B * R;

    CMatrix off = B;
    off.m[0] = off.m[5] = off.m[10] = 0.0f;
    if (off.Norme3x3() < 1e-8f) break;
  }
  if (passes) *passes = pass;
  return V;
}
