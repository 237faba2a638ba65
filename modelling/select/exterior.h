// Whole-object tools in world space: the exterior faces of a building-like
// mesh, world boxes of all or of the selected vertices, the lift of selected
// vertices to the object's lowest level, and a depth-limited neighbour walk.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// Wakes the object if it sleeps, places it (CObject3D::Calculate) and gives the
// smallest and largest world positions of its vertices, starting from 1e7 and
// -1e7: an object without vertices gives (1e7, 1e7, 1e7) and (-1e7, -1e7, -1e7).
// A null object leaves both corners as they were.
void BoxCalc(CObject3D* obj, CVector& min, CVector& max);
// The same over the vertices whose tag2 is set, without waking the object:
// with none selected the start values stay.
void BoxCalcSel(CObject3D* obj, CVector& min, CVector& max);

// Selects (face tag2 = 1) the faces that can see out of the object: a face is
// exterior when a segment from it to a corner of a square about it, at the
// bottom or top of the world box grown by 10, meets none of the faces near it;
// then open or selected surroundings grow the selection, coplanar neighbours
// join, and isolated selected faces drop out. The sign of "in front" is 1 with
// the added objects active (added), else 1 for Status 0 and -1 otherwise.
// Overwrites every face's Center, neighbour fields and tag2. An object without
// faces, or with a face corner outside its vertex array, is left unchanged.
void SelectExterior(CObject3D* obj, bool added);

// Moves the selected vertices (tag2) along y so that their lowest Stok.y is the
// lowest of the whole object, and returns the shift (the lowest y minus 1e7
// when none is selected; nothing moves then). Modified is left to the caller;
// 0 for a null object or one without vertices.
float SetToUpper(CObject3D* obj);

// Depth-limited walk: at level > 0, or on a face whose tag is already 1, whether
// the face is selected (tag2); otherwise the face's tag becomes 1 and the answer
// is the OR over its neighbours f01, f12, f20 at level + 1 (false without any).
// A face index outside the object is false.
bool RecursTagExt(int level, CObject3D* obj, int face);
