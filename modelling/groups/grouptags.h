// Numbering of an object's connected face groups.
#pragma once

class CObject3D;

// Numbers the connected groups of faces from 1 in the order of their first
// face, neighbours found by coinciding corners (SetF012Near), into each
// face's nL; every face tag is left 0. Nothing for a null object or one whose
// faces have corners outside the vertex array.
void tagNL(CObject3D* obj);
