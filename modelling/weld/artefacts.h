// Removing artefact faces in place: faces hanging by one edge or none, faces
// with a vanishing edge, faces folded back over a neighbour, and open-bordered
// faces that cross other faces.
#pragma once

#include "foundation/vector.h"

struct CFace;
class CObject3D;

// The faces with two or three open edges (neighbours by position, SetF012Near)
// go with the vertices only they used; key frames follow the kept vertices.
// When every face would go, the object keeps them all. Sets Modified. Nothing
// changes for a null object or a face corner outside the vertex array.
void DeleteDoubleEdgesVoid(CObject3D* obj);

// The faces with an edge shorter than SMALLF, the folds (a face whose normal is
// opposite, within 0.999, to a neighbour's: of the two, the one that disagrees
// with the first one's mean neighbour normal), and open-bordered faces that
// cross another face go; key frames follow the kept vertices. Strange faces
// (StrangeFace) never count as crossing. Tests on the local positions and the
// normals as they are; sets Modified.
// Nothing changes for a null object or a face corner outside the vertex array;
// when no face is kept the arrays stay.
void DeleteDegenNormals(CObject3D* obj);

// A needle or sliver: an edge shorter than SMALLF, or two edges whose directions
// are parallel within 1 - SMALLF2. False for a face index outside the object or
// a corner outside the vertex array.
bool StrangeFace(CObject3D* obj, int face);

// The face's normal plus those of its neighbours (f01, f12, f20 as they are),
// made unit length; zero for a face index outside the object.
CVector NormNeightboor(CObject3D* obj, int face);

// Whether the segment a-b crosses the face away from its corners: false when a
// or b lies within SMALLF of a corner's local position, else the face test of
// IntersectFaceApprox, which reads the corners' Calc positions (a caller with
// local segments sets Calc to Stok first, as DeleteDegenNormals does).
bool IntersectMerge(CObject3D* obj, CVector& a, CVector& b, CFace* face);

// Whether an edge of face i (local positions) crosses face j, or an edge of j
// crosses i (IntersectMerge). False for indices outside the object or corners
// outside the vertex array.
bool StrangeIntersect(CObject3D* obj, int i, int j);
