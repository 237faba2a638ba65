// Bone rotations in one form: Euler angles of an Euler and quaternion pair or
// of a matrix against a reference, and the quaternion product the bone tools
// share. The tree-wide conversions and the pose fixing are CTree members
// (Fix2Eulers, Fix2Quats, FixThePose) defined in rotations.cpp.
#pragma once

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "foundation/vector.h"

// out = the Euler angles, in degrees, of RotationDegre(e) x Mq(q).
void CNVEulers(const CVector& e, const CQuaternion& q, CVector* out);
// out = the Euler angles, in degrees, of inverse(reference) x m.
void CNVEulers2(const CMatrix& m, const CMatrix& reference, CVector* out);
