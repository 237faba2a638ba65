// Twisting an object about an axis through its origin.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Each vertex moves to a linear blend of its position turned about axis and its
// unturned one, by where it lies along the axis (s = position · axis, kept in
// the vertex's coef): from the turn by first (degrees) at the lowest s to none
// at the middle, then from none to the turn by second at the highest s.
// Positions are blended, not angles. Key frames take the same blend of their
// own positions. Normals are left as they were. Modified is set; nothing moves
// when every vertex has the same s (within 1e-6 of the farthest vertex's
// distance from the origin) or the axis is zero or not finite.
void Twist(CObject3D* obj, float first, float second, CVector axis);
