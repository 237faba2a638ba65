// The band of triangles between the open border loop of one object and that
// of another, in world positions (Calc, computed by the caller).
#pragma once

#include "foundation/vector.h"

class CObject3D;

// Walks the closing loop of a and of b (CalculateFigureClosingEdges) and joins
// the two loops, both reversed, with Triangularisation2 seen along -direction.
// The band's vertices and faces are its own, all selected, with the texture
// of b's first face. Null when either walk or the triangulation fails, or the
// band would pass 16,384 vertices or triangles. a and b keep everything but
// their face neighbours.
CObject3D* CalulatejonctionReplace(CObject3D* a, CObject3D* b, CVector direction);
