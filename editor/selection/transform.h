// Moving, turning and growing what the editor edits: the current object of the
// active table (with the added objects linked below it), the multiple
// selection as a group, the selected light, the current vegetal or the bone
// tree of the current world object. No undo record and no log line: callers
// take them first.
#pragma once

#include "foundation/matrix.h"  // Required for: CMatrix
#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Moves by (x, y, z), halved while left Shift is held.
void MoveSelectedWO(float x, float y, float z);
// Turns by three angles in degrees: a world object adds them to its angles, an
// added object turns about its link pivot, tagged vertices about their centre.
void RotSelectedWO(float x, float y, float z);
// Turns the selected objects of the active table as one group about the centre
// of their common world box.
void RotSelectedWOs2(float x, float y, float z);
// Grows the current object by x, y, z world units along its axes, each relative
// to its largest absolute coordinate on that axis.
void ScaleSelectedWO(float x, float y, float z);
// The same growth from the object's own extents, the position spread about
// c (only the position while Return is held); a metaball grows in place.
void ScaleSelectedWOmulti(float x, float y, float z, CVector c);
// The same growth relative to the extents (ex, ey, ez) of a multiple selection,
// the position spread about its centre c (only the position while Return is held).
void ScaleSelectedWOmultiXYZ(float x, float y, float z, float ex, float ey, float ez, CVector c);
// Growth along the object's principal axes. The axes come with the mesh
// operations; until then it shows the nothing-to-do message and changes nothing.
void ScaleSelectedWOJacobi(float x, float y, float z);
// The object's vertices scaled by f about its local origin (CObject3D::Apply
// with the scaling matrix; the normal matrix is the identity).
void ScaleObjectBy(CObject3D* o, const CVector& f);
// The world matrix of object o with M applied about the pivot.
CMatrix CalcMatricePivot(const CVector& pivot, const CObject3D* o, const CMatrix& M);
// The multiple of two pi contained in the angle a (radians), toward zero, and
// the remainder, which keeps the sign of a.
float basemodulo(float a);
float modulo(float a);
// Swaps the second and third corner of the current object's selected faces
// (every face when none is selected).
void InvSelectedWO();
