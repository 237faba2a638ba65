// Markers of the 3D view: axis arrows drawn with a texture slot, and the point
// marker of a vertex.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// The arrow mesh from `from` toward `to` with texture slot `slot`, its length
// |to - from| x length; DrawArrow2 thin (cross-section 0.5), DrawArrow2aa thick
// (1.5). Nothing when the two points are closer than 0.01.
void DrawArrow2(CVector from, CVector to, float length, int slot);
void DrawArrow2aa(CVector from, CVector to, float length, int slot);

// A square marker of POINT2X_SIZE pixels at the screen point of a world-space
// position, colour (r, g, b).
enum { POINT2X_SIZE = 7 };
void Point2x(CVector position, float r, float g, float b);
