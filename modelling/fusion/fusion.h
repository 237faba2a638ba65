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
// The world positions (Calc) and normals of both must be computed. Nothing
// happens when no face carries val or a face corner lies outside its object.
void CloseMeltObj(CObject3D* x, CObject3D* y, int val, bool unused);
// The crossing step of CloseMeltObj alone: every face of x tagged val that an
// edge of a face of y crosses (MeltIntersectFace) gets tag h. The pairs come
// from a box tree over y's edges; quadratic tests every pair instead, with the
// same hits. Returns the number of faces retagged (0 for bad corners).
int MeltCrossFaces(CObject3D* x, CObject3D* y, int val, int h, bool quadratic = false);
// Every triangle into four; obj is released.
CObject3D* MeltTess(CObject3D* obj);
// Edges longer than length split; obj is released.
CObject3D* MeltTess(CObject3D* obj, float length);
// Volume of the oriented box around the faces whose tag is not val.
float MeltVolum(CObject3D* obj, int val);
// A new object without the faces whose three vertices are border vertices;
// obj is released. Null when nothing is left.
CObject3D* MeltScies(CObject3D* obj);
// Weld and coplanar re-triangulation that keeps the border marks (read from
// each vertex's flags word); obj stays with the caller.
CObject3D* Optimize2(CObject3D* obj);
// Absorbs nearly coplanar neighbours of border triangles, in place.
void MeltTopo(CObject3D* obj);
// The vertex of face that is not on the edge a-b (by index, then by position),
// or -1.
int MeltOther(CObject3D* obj, int face, int a, int b);
