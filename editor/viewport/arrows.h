// Arrows of the 3D view: the lit arrow mesh built at start, scaled and turned
// from one point toward another.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// The arrow mesh (length 1.5 along its local z) scaled by (width, width, length)
// and turned along to - from, with the texture slot, under two white key lights
// (666 and 667), lighting and specular on, blending off, culling state 5. Only
// when to - from is longer than 0.01; the states are set either way. Leaves the
// world matrix at identity, lighting and both lights off.
void DrawArrow(CVector from, CVector to, float width, float length, int texture);
// The same without specular highlights, width 0.5 and 1.5.
void DrawArrow2(CVector from, CVector to, float length, int texture);
void DrawArrow2aa(CVector from, CVector to, float length, int texture);
