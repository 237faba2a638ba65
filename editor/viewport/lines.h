// Line markers of the 3D view: thick and glowing 2D lines in pixels, and lines
// between the projections of two world points (through the world matrix).
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// Four one-pixel strokes side by side in (r, g, b), at the fixed 2D depth.
void DrawLine(float x1, float y1, float x2, float y2, float r, float g, float b);
// Glow line: blue rim, cyan inner pair, white core on top.
void DrawLine(float x1, float y1, float x2, float y2);
// The same with a magenta inner pair.
void DrawLineSel(float x1, float y1, float x2, float y2);

// The thick line between the projections of a and b; nothing unless both are
// in front of the eye.
void Line(CVector a, CVector b, float r, float g, float bl);
// One stroke between the projections, no view-depth test, each end's depth
// taken as if `pull` nearer the eye.
void DrawLine2(CVector a, CVector b, float r, float g, float bl, float pull);
// A stroke with a one-pixel half-colour outline just behind it; nothing unless
// both ends are in front of the eye.
void DrawStrongLine(CVector a, CVector b, float r, float g, float bl);
