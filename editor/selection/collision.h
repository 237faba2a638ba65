// Moving an added object through the scene against the geometry around it.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class QEL;

// 1 when the boxes (Mini, Maxi) of a and b overlap; touching boxes overlap.
int inter(const CObject3D* a, const CObject3D* b);
// Moves added object n of the scene by d. Every world object and every other
// added object whose world box meets the cube of half-size 1.5 x radius about
// the moving object gets LinkDepth 1, the others 0; the moving object's face
// tags are cleared. An index outside the added table, or an empty slot, does
// nothing.
void PhysicCollisionFastWorld(QEL* scene, int n, CVector& d);
// Moves the scene's current added object by (x, y, z).
void MoveSelectedADDPhi(float x, float y, float z);
