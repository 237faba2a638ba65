// Texture coordinate wrapping into the unit square.
#pragma once

#include "foundation/vector.h"  // Required for: CVector2

// x - trunc(x) for x > 0, else 1 + x - trunc(x): [0, 1) above zero and (0, 1]
// at or below it. NaN and infinities give 0.
float UNMOD(float x);
// UNMOD of both coordinates.
CVector2 modUN(CVector2 m);
