// Shapes along a path: a flat section swept into a tube, copies of a model
// placed at the path points and turned to follow it, and the sections the
// sweep commands use.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// The section of n points (2 line, 3 triangle, 4 quad, 8 and 16 circles) of
// size s, in its own plane (z = 0), written to out (room for n points).
// Returns n, or 0 with nothing written for another count.
int ShapeSection(int n, float s, CVector* out);

// The section swept along the m path points: a ring of the section stood
// across the path at every point but the last (vertex u * n + k), two side
// faces per section edge and segment mapped u / r along and k / n round, and,
// on an open path with n of 3 or more, a cap on the first and on the last
// ring mapped over the section's bounds (0 along an axis without extent). The
// path is closed when its ends are within SMALLF2: its last segment joins the
// last ring to the first and it has no caps. The result, owned by the caller,
// is split at the mapping seams, every face tag and tag2 0, named "SHAPEDFIG".
// Null for fewer than two points, fewer than two section points, counts whose
// arrays would pass the int range, and a sweep without faces (a line along
// two points).
CObject3D* ShapedObjectFromFig(const CVector* path, int m, const CVector* section, int n);

// The rotation in degrees that turns an object's y axis across the segment
// from a to b, along the projection of -y on the plane across it.
CVector ShapedSampleRotation(const CVector& a, const CVector& b);

// One placed copy of model (reversed in orientation when reversed is set) at
// a, turned by ShapedSampleRotation(a, b), named "SMAPLE" and number. Owned by
// the caller; null for a null model or one with a face corner outside its
// vertex array.
CObject3D* ShapedSampleCopy(CObject3D* model, bool reversed, const CVector& a, const CVector& b, int number);
