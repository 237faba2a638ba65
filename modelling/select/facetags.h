// Face groups by mapping and by connection, dropping faces that hang by one
// edge, and the box overlap tests of faces.
#pragma once

#include "foundation/vector.h"

struct CFace;
class CObject3D;

// The margin CalcFacesCollisionK widens each box by on every side; its caller
// sets it before the calls and back to 0 afterwards.
extern float K_CFCK;

// The face selection (tag2) grows to every face joined to a selected face
// across edges (by position, SetF012Near) with the same mapping on both sides.
// Face tags and vertex tags are working marks; sets Modified. Nothing for a
// null object or a face corner outside the vertex array.
void MappingCoordClosed(CObject3D* obj);

// Numbers the connected groups of faces 1, 2 ... in face tags (by vertex
// index, SetF012), from the earliest face not yet numbered, and copies each
// face's number into its flags (low 16 bits); the vertices of the largest group
// get tag 1, every other vertex 0. Returns the largest group's number (the
// earliest of equal ones), -1 for an object without faces, a null object or a
// face corner outside the vertex array.
int TagWithNeartoNear(CObject3D* obj);

// A new object (the caller owns it) without the faces that have two or three
// open edges (SetF012); a whole copy when every face has. obj keeps its faces,
// its face tags marking the dropped ones with 1. Null for a null object or a
// face corner outside the vertex array.
CObject3D* Cleaner(CObject3D* obj);

// Whether the boxes of the two faces' world positions (Calc), each scaled by
// scale about its centre and widened by K_CFCK on every side, touch or overlap.
// False for a null face or corner pointer.
bool CalcFacesCollisionK(CFace* a, CFace* b, float scale);

// Whether the boxes [min1, max1] and [min2, max2] touch or overlap.
bool _BoxBoxK(CVector& min1, CVector& max1, CVector& min2, CVector& max2);
