// The cone test of the stencil shadow volumes.
#pragma once

#include "foundation/vector.h"

// Whether the camera at p may lie in the shadow that a sphere of radius r casts
// from a light at a; d is the direction from the light to the sphere's centre,
// rewritten to the axis point nearest the camera (relative to a).
bool Conic(CVector& a, CVector& d, CVector& p, float r);
