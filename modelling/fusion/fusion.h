// The fusion merge's steps, on welded copies of two overlapping objects: the
// border trimming of the part kept outside the other object, the refinements,
// the overlap measure, the border cleaning and the ear removal.
#pragma once

struct CFace;
struct CVector;
class CObject3D;

// True when the segment p-q crosses face (its world positions and normal): an
// end on the face's plane does not cross, a point on an edge is inside.
bool MeltIntersectFace(const CVector& p, const CVector& q, const CFace* face);
// Retags the faces of x tagged val that the other object y crosses or that
// border the rest, and marks the border vertices of what keeps val (tag2 1).
void CloseMeltObj(CObject3D* x, CObject3D* y, int val, bool unused);
// Every triangle into four; obj is released.
CObject3D* MeltTess(CObject3D* obj);
// Edges longer than length split; obj is released.
CObject3D* MeltTess(CObject3D* obj, float length);
// Volume of the oriented box around the faces whose tag is not val.
float MeltVolum(CObject3D* obj, int val);
// A new object without the faces whose three vertices are border vertices;
// obj is released. Null when nothing is left.
CObject3D* MeltScies(CObject3D* obj);
// Weld and coplanar re-triangulation that keeps the border marks; obj stays
// with the caller.
CObject3D* Optimize2(CObject3D* obj);
// Absorbs nearly coplanar neighbours of border triangles, in place.
void MeltTopo(CObject3D* obj);
// The vertex of face that is not on the edge a-b (by index, then by position),
// or -1.
int MeltOther(CObject3D* obj, int face, int a, int b);
