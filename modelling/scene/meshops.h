// Mesh operations on the objects of the editor's scene: the world-space box of
// an object and the clearing of an object's tags.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// Places the object (CObject3D::Calculate) and gives the smallest and largest
// world positions of its vertices, starting from 1e7 and -1e7: an object
// without vertices gives (1e7, 1e7, 1e7) and (-1e7, -1e7, -1e7). A null object
// leaves both corners as they were.
void BoxCalc(CObject3D* obj, CVector& min, CVector& max);

// Clears the tags of object n of the active table (the added table while
// TOGGLE_ADDED is set, else the world table): both vertex tags, the face tag
// and the face selection. An index outside the table or an empty slot changes nothing.
void CleanObj(int n);
