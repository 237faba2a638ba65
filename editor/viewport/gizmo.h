// The gizmo's handles: half rings and axes about a centre, sized by the camera
// zoom, drawn as tapered shaded bands with an arrowhead, and their hover tests.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// Hover tolerance in pixels: 16 / 1920 of the render width at start (1024), so
// 8.5333; resizing the view does not change it.
extern float GizmoHoverTolerance;

// Samples of an element: 33 points, piece i from sample i to i + 1.
enum { GIZMO_SAMPLES = 33, GIZMO_PIECES = 32 };

// The half ring of radius 0.1875 x zoom across n (from -60 to +120 degrees) and
// the axis from -0.1875 x zoom x v to +0.1875 x zoom x v (v not normalised).
// The world matrix turns the element about c, which stays in world space. The
// band widens to 7.74 x thickness pixels and brightens toward its end, colour
// (r, g, b) x (0.5 + i / 64) / dim; a thickness above 0.9 ends it in a head.
void DrawCircle3D(CVector c, CVector n, float r, float g, float b, float thickness, float dim);
void DrawSegment3D(CVector c, CVector v, float r, float g, float b, float thickness, float dim);

// Whether the mouse lies on the element as drawn: within i / 31 x the tolerance
// of piece i's ends or middle. A hit sets CircleOrientation (1 when the
// element's screen extent is at least as tall as wide, else 0) and, for an axis,
// CircleOrientationSign (+1 when the last piece from the hit on runs toward
// smaller x, else -1); a miss leaves both.
bool TestDrawCircle3D(CVector c, CVector n);
bool TestDrawSegment3D(CVector c, CVector v);

