// Vertex colours of scans from the scene's texture slots: the texel at given
// mapping coordinates, every face's mean corner colour on its vertices, and the
// colour class (Colorie) or brightness level (Intensity) of each coloured vertex
// in its class value (CVertex::flags, -1 for none).
#pragma once

#include "mesh/object/object3d.h"  // Required for: CRGBA

struct CVector2;

// The texel of slot `slot` at (u, v), wrapped into the texture; white for a slot
// without an image, a slot number outside the table, or an index off the image.
CRGBA Couleur(const CVector2& uv, int slot);
// Colours and classes; the dominant class (the largest of equal counts, class 0
// only when it is strictly the most frequent; 7 without faces).
int Colorie(CObject3D* obj);
// Colours and brightness levels (3R + 6G + B) / 640, 0 to 3; returns 0.
int Intensity(CObject3D* obj);
