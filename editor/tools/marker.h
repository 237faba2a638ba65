// What the placing tools share: an object's placement matrix and the yellow
// marker drawn over the surface point under the mouse.
#pragma once

#include "foundation/matrix.h"  // Required for: CMatrix
#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// The rotation (degrees) then the translation of o.
CMatrix ObjectPlacement(const CObject3D* o);

// The marker image (slot 1026), tinted yellow, as a square of half side half
// centred on the projection of p, blended and alpha-tested without depth; the
// states the tools draw with after it are put back. A point that projects
// nowhere draws no square.
void DrawSurfaceMarker(const CVector& p, float half = 64, float alpha = 1);
