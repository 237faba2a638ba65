// The gizmo's handles: segments and half rings around a centre, sized by the
// camera distance, drawn as widening 2D strips and tested against the mouse.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// Hover tolerance of the handles in pixels: 16 / 1920 of the window width known
// at start-up (8.53 pixels for the initial 1024).
extern float GIZMO_TOLERANCE;
void InitGizmoTolerance(int windowWidth);

// Pieces of a drawn segment and of the hover tests.
enum { GIZMO_SEGMENT_PIECES = 31, GIZMO_TEST_PIECES = 32, GIZMO_RING_PIECES = 32 };

// The segment from centre - 0.1875 D direction to centre + 0.1875 D direction,
// D the scene's camera distance; the world matrix of the rendering interface
// turns the direction only. It widens by 8 x emphasis and brightens toward its
// positive end, colour (r, g, b) x (0.5 + piece / 64) / divisor; an emphasis
// above 0.9 adds tick marks at that end.
void DrawSegment3D(CVector centre, CVector direction, float r, float g, float b, float emphasis, float divisor);
// Half a ring of radius 0.1875 D about the centre, across the (turned) normal,
// from -60 to +120 degrees, with the segment's width and colour rules.
void DrawCircle3D(CVector centre, CVector normal, float r, float g, float b, float emphasis, float divisor);

// Whether the mouse lies within (n / 31) x GIZMO_TOLERANCE pixels of the start,
// end or middle of piece n of the handle. A hit sets CircleOrientation (0 when
// the handle spans more screen x than y, else 1) and, for a segment,
// CircleOrientationSign (+1 when the piece runs toward smaller x, else -1);
// a miss leaves both.
bool TestDrawSegment3D(CVector centre, CVector direction);
bool TestDrawCircle3D(CVector centre, CVector normal);

// The screen point (pixels, y down) of a world-space point through the current
// view, projection and viewport, without the world matrix; false behind the eye.
bool GizmoScreenPoint(const CVector& p, float* x, float* y);
