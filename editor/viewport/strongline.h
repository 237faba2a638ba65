// A 2D line between the projections of two points, outlined one pixel wide in
// half its colour.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// Nothing when either end is not in front of the eye. The outline lies just
// behind the core (its depths raised by SMALLF); the world matrix moves it.
void DrawStrongLine(CVector a, CVector b, float r, float g, float bl);
