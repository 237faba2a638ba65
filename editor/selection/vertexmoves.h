// Moving the tagged vertices of an object by a quarter of a drag, in world
// axes or in each vertex's surface frame; left Shift drags the untagged
// neighbours half as far. Key frames follow the move.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Moves every tagged vertex by v / 4 in the object's local axes.
void MoveVertices(CObject3D* obj, CVector v);
// Moves every tagged vertex by v / 4 taken in its surface frame: x along
// CVector::Base(n, 0), y along the normal n, z along CVector::Base(n, 1); n is
// the normal of a selected face when faces are selected.
void MoveVerticesN(CObject3D* obj, CVector v);
