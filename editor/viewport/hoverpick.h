// The object under the mouse, the segment test of one face, and the preview of
// the vegetal being placed.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
struct CFace;

// Index of the nearest object hit under the mouse in the table that
// STATE_TOGGLE_ADDED names on return, or -1. Each object counts by the first
// of its faces (in order) that the ray crosses; FACE, FACE_NT, FACE_NT2 and
// the texture pointers describe that face of the winner, and Pointer takes
// the hit point when the face's slope suits the table. Sets every draw flag
// first (height filter and hidden impostors cleared). The added objects are
// left out while a placing tool is on.
int TempGetObjectMouseCloser();
// Whether the segment a-b crosses the face (calculated positions and normal);
// the crossing goes to the object's intersection record. sign is not read.
bool IntersectFaceSigned(CObject3D* obj, float sign, CVector& a, CVector& b, CFace* face);
// Index of the object whose first crossed face is nearest under the mouse over
// both tables (in its own table), -1 when none; the hit point goes to Pointer,
// the face to FACE and its textures to the texture globals. Tree objects are
// taken as last posed. In the multiple selection only the table TOGGLE_ADDED
// names is searched.
int GetObjectMouseCloserPOZ();
// The same over the world objects alone.
int GetObjectMouseCloserPOZNOADD();
// The near version of the vegetal chosen for placing, standing at the surface
// point under the mouse; nothing without a choice or a surface.
void PoseGreenVegetalsDraw();
