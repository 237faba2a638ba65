// The principal axes of a whole object, each scaled by the object's half
// extent along it, from the oriented box of its faces.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// B receives the longest axis, C and A the others (see the order of the three
// extent tests in the source: a later match wins, so equal extents give the
// third axis as B). Every face tag becomes 0. A null object, or one whose
// faces have a corner outside its vertex array, gives three zero vectors.
void CalcJacobiAxes(CObject3D* obj, CVector& A, CVector& B, CVector& C);
