// CMatrix_MxN: the 2 × 3 constraint blocks of the 2D joints (columns: angle, x, y)
// for an anchor turned into the world frame.
#include "foundation/matrix_mxn.h"

// 2 × 3 zeros; false when there is no room.
static bool jacobianShape(CMatrix_MxN& J) {
  if (J.rows == 2 && J.columns == 3 && J.m) {
    J.Zero();
    return true;
  }
  return J.Init(2, 3) != 0;
}

void CMatrix_MxN::Jacobian2D(float x, float y, float sign) {
  if (!jacobianShape(*this)) return;
  m[0] = y * sign, m[1] = sign, m[2] = 0;
  m[3] = -x * sign, m[4] = 0, m[5] = sign;
}

void CMatrix_MxN::Jacobian2DPivot(float x, float y, float sign) {
  (void)x, (void)y;  // a pivot holds the anchor point whatever the lever
  if (!jacobianShape(*this)) return;
  m[1] = sign;
  m[5] = sign;
}

void CMatrix_MxN::Jacobian2DSpring(float x, float y, float sign, float k) {
  if (!jacobianShape(*this)) return;
  m[0] = y * sign, m[1] = k * sign, m[2] = 0;
  m[3] = -x * sign, m[4] = 0, m[5] = k * sign;
}
