// Trimming one object where it passes through another: the faces of the first
// that touch faces of the second are split along those faces' planes, and only
// the pieces in front of some touching face are kept.
#pragma once

#include "foundation/vector.h"

class CObject3D;
struct CFace;

// The world box of a face's three corners (Calc), grown from the box
// (10000, 10000, 10000) - (-10000, -10000, -10000).
void TBoxObj(CFace* f, CVector* min, CVector* max);
// False when the boxes are apart on some axis; touching boxes overlap.
bool TBoxBox(CVector& aMin, CVector& aMax, CVector& bMin, CVector& bMax);
// The number of faces whose tag is the given value (0 for a null object).
int NbCountFacesTag(CObject3D* obj, int tag);

// True when every corner of w's face lies in front of the plane of other's
// face: n . p - d > k * SMALLF, n the other face's NormCalc, d = n . its
// corner 0, p each corner's Calc. False for a face index outside either
// object or a corner outside a vertex array.
bool InOutFaceObject(CObject3D* w, int face, CObject3D* other, int otherFace, float k);
// Splits w's face along the plane of other's face when one or two corners lie
// in front of it (s > k * SMALLF, s kept in each corner's coef): two vertices
// and three faces (tag 1, the face's texture and attributes, no neighbours)
// are appended and the face's tag becomes 0. No change otherwise, or for a
// face index outside either object or a corner outside a vertex array.
void CutFaceObject(CObject3D* w, int face, CObject3D* other, int otherFace, float k);

// A new object: a trimmed against b (both placed first; b's faces on its open
// border never cut). The kept faces, with new normals and a's placement and
// object values, or, when nothing was kept, every face of a and every piece
// as they were. Null for a null argument, a face corner outside either vertex
// array, or counts that cannot be held.
CObject3D* TreatmentFacesOverlap(CObject3D* a, CObject3D* b);
