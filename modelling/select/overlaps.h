// Coplanar faces of two objects: the plane test that finds faces of one object
// lying in (nearly) the plane of a face of another, with the same orientation.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// The separation step between coplanar objects (0.088); faces conflict within a
// third of it.
extern float CONST_REPLACEMENT_CONFLICT_COPLANAR;
// The world normal (NormCalc) of the first object's face in the last conflict
// CoplanarConflictObjects found.
extern CVector NCCO;

// Whether a face of obj lies in the plane through point with the given normal:
// normal . NormCalc above 0.97 and the face's first corner (Calc) within
// CONST_REPLACEMENT_CONFLICT_COPLANAR / 3 of the plane along normal. Faces are
// tried in order. False for a null object or a face corner outside the vertex
// array.
bool CoplanarConflict(CObject3D* obj, CVector& point, CVector& normal);

// Whether a face of first and a face of second conflict by the plane test, with
// the first's face as reference; the world values (Calc, NormCalc) must be
// calculated. Objects whose spheres (Coo, Radius) do not overlap are not tested.
// On a conflict NCCO takes the NormCalc of the first face of first, in face
// order, that conflicts with any face of second. False for a null object or a
// face corner outside the vertex array.
bool CoplanarConflictObjects(CObject3D* first, CObject3D* second);
