// Segment against one face of an object, as CObject3D::IntersectFaceApprox
// computes it, but returning the hit instead of leaving it in the object, so
// that several threads may ask the same object at once.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// The segment a-b against face `face` of obj on its corners' world positions
// (two-sided, hits accepted up to `tolerance` before a or beyond b). On a hit,
// the crossing point and the face's world normal go to point and normal.
// A face index outside the object, or corners outside its vertices, miss.
bool PhysicIntersectFace(const CObject3D* obj, int face, CVector a, CVector b, CVector* point, CVector* normal,
                         float tolerance);
// The same with the foundation's SMALLF as tolerance.
bool PhysicIntersectFace(const CObject3D* obj, int face, CVector a, CVector b, CVector* point, CVector* normal);
