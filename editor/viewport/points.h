// Point markers of the 3D view: soft dots and the coordinate label at a point
// (placed through the view chain, so the world matrix does not move them), the
// 3D crosses, and the snapping of a point to a grid.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// A 16 x 16 pixel soft dot (texture 1022, left bound) centred on p, depth-tested
// as if 0.2 nearer the eye; nothing unless p is in front of the eye.
void Point(CVector p, float r, float g, float b);
// The same dot with a side of 0.032 x the render height.
void Point2x(CVector p, float r, float g, float b);
// p's own coordinates, "%3.3f %3.3f %3.3f", as white text at its projection.
void TextPoint(CVector p);

// Three 3D lines through p along x, y and z, of half-length 0.2, 0.1, 0.2 and 0.5.
void Point3D(CVector p, float r, float g, float b);
void DrawPoint2(CVector p, float r, float g, float b);
void DrawPoint3(CVector p, float r, float g, float b);
void DrawPoint22(CVector p, float r, float g, float b);

// v with each coordinate truncated toward zero to a multiple of step.
CVector Magnet(CVector& v, float step);
