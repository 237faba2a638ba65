// The junction of two or three whole objects along all their open borders,
// and the small vertex helpers they use.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// Clears the selection (tag2) of every selected vertex whose world position is
// p.
void UnSelect(CObject3D* obj, CVector& p);
// The smallest (largest) dot product of a vertex world position with dir;
// 1e6 (-1e6) for an object without vertices or a null object.
float distminiU(CObject3D* obj, CVector& dir);
float distmaxiU(CObject3D* obj, CVector& dir);

// Joins the two objects' loops with the nearest centroids; the object lying
// further along the pair's main axis goes first. The objects' vertex
// selections are rewritten. Null when either has no closed border loop.
CObject3D* JunctionEdgesClose2(CObject3D* a, CObject3D* b, int layer = 0);
// Joins one loop of each: the object furthest along the main axis against the
// other two merged. Null when any has no loop.
CObject3D* JunctionEdgesClose3(CObject3D* a, CObject3D* b, CObject3D* c, int layer = 0);
