// Open plane cuts of a mesh (no cap over the cut) and the vertical pivot moves
// that bring an extreme of an object's height to its local y = 0.
#pragma once

#include "foundation/vector.h"
#include "mesh/polygons/planecut.h"  // the by-value CutPlane(const CObject3D&, ...)

class CObject3D;

// A new object holding the part of obj where a*x + b*y + c*z + d <= 0 (Stok),
// or null when nothing remains. Each crossing face is cut with two new vertices
// of its own (positions and Map interpolated); kept faces copy only nT. The
// result takes Env, Coo, Rot and Name from obj; normals are left to the caller.
// Null for a null object or one with a face corner outside its vertex array;
// obj is not changed.
CObject3D* CutPlane(CObject3D* obj, float a, float b, float c, float d);

// Both sides of the plane through P with normal N: *out1 the part opposite to
// s * N, *out2 the part on its side (points on the plane go to both). Returns
// *out2; either output may be null (nothing on that side). A null out pointer
// drops that part (the return is then null).
CObject3D* SplitObjectCUT(CObject3D* obj, CVector P, CVector N, float s, CObject3D** out1, CObject3D** out2);

// Vertical pivot moves in place: the largest (ApplyToGround) or smallest
// (ApplyToTop) y of the vertices comes to 0, in every key frame too, and Coo.y
// takes the opposite shift, so the object stays where it is in the world.
// An object without vertices keeps its Coo. Modified is set.
void ApplyToGround(CObject3D* obj);
void ApplyToTop(CObject3D* obj);
