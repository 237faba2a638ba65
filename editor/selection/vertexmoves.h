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
// With no tagged vertex both moves only recompute the normals (the object is
// not marked for a rebuild); the selection survives the normal pass.

// Mean normal of the vertices marked 777 in their 16-bit slot (flags) lying
// within SMALLF2 of vertex i; without such a vertex, the mean normal of all
// vertices within that distance; (0, 0, 0) when there is none or i is outside.
CVector NormalTemp777(CObject3D* obj, int i);
// Mean normal in key `key` of the marked vertices within SMALLF2 of vertex i;
// (0, 0, 0) without a marked vertex, or for a key or vertex outside the object.
CVector NormalTemp777K(CObject3D* obj, int key, int i);
