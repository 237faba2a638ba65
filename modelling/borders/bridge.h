// A band of triangles joining two selected border loops of one object.
#pragma once

class CObject3D;
struct CVector;

// Keeps selected only the selected vertices on open edges (as
// UnselectNonEdgesNear), adds their unselected coincident copies of lower
// index, splits them into the loop reached from the lowest selected vertex
// (tag2 2) and the rest (tag2 1), orders each loop by angle round its own
// centre in the plane across the thinnest extent of both, and zips the two into
// triangles with vertices of their own, texture of the source's face 0. The
// source keeps those marks and its neighbour fields. Null when either loop is
// empty, or for an object without faces or with corners outside its vertices.
CObject3D* UnselectNonEdgesMergeSingle(CObject3D* source);

// Marks tag2 2 on the vertices with tag2 1 closer than SMALLF3 to point and,
// when any was, walks on along the open edges (f01, f12, f20 negative) leaving
// it, face by face in index order.
void recursTag2(CObject3D* obj, CVector& point);
