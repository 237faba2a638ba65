// The object under the mouse, the segment test of one face, and the preview of
// the vegetal being placed.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
struct CFace;

// Index of the nearest object hit under the mouse in the table that
// STATE_TOGGLE_ADDED names on return, or -1.
int TempGetObjectMouseCloser();
// Whether the segment a-b crosses the face (calculated positions and normal);
// the crossing goes to the object's intersection record. sign is not read.
bool IntersectFaceSigned(CObject3D* obj, float sign, CVector& a, CVector& b, CFace* face);
// Index of the object with the nearest hit under the mouse over both tables,
// -1 when none; the hit point is left in Pointer.
int GetObjectMouseCloserPOZ();
void PoseGreenVegetalsDraw();
