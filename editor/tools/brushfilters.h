// The brush's region filters and the stamping depth. They read and write the
// vertex and face tags of the brushed object (0 inside or touched, 1 outside).
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Keeps the touched faces visible along `axis`.
void SingleOccurent(CObject3D* obj, CVector& ignored, CVector& axis, float unused);
// Keeps the touched faces of the form connected to `face`.
void DissociateFacesSpheres(CObject3D* obj, int face, float unused);
// The alternative form test: tags inside the vertices above the touched plane.
void aaDissociateFacesSpheres(CObject3D* obj, int face, float radius);
// Depth of the placed replicate along the line through `point`: the distance
// from the line's start to its farthest crossing, 0 for none.
float GetDistanceReplicateMax(CVector point, CObject3D* replicate, CVector position, CVector direction,
                              CVector rotation, CVector scaling);
