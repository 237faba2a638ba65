// Placement of objects about their boxes: the horizontal bounding centre, an
// object's origin moved there or to a given world point, the rotation baked in.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// ((xmin + xmax) / 2, 0, (zmin + zmax) / 2) over the local vertex positions;
// (0, 0, 0) for a null object or one without vertices.
CVector BoundingCenterH(CObject3D* object);

// Subtracts BoundingCenterH from every vertex's local position and from every
// key frame's position, and sets Modified. Nothing for a null object.
void BoundingCenteredH(CObject3D* object);

// The rotation baked into the vertices, normals and key frames (rotation 0),
// the origin moved over the middle of the box in x and z with the position
// following (the object does not move), the face tags reset. Nothing for a
// null object.
void BoundHorizontal(CObject3D* object);

// Gives the object the world point p as its origin and no rotation without
// moving it: each vertex's local position becomes its world position minus p,
// its normal the world normal, and the key frames (positions and normals)
// take the same change; Coo becomes p, Rot 0, Modified set. Reads the current
// placement (Calculate). Nothing for a null object.
void SetWorldOrigin(CObject3D* object, const CVector& p);
