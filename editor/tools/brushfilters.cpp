// The brush's region filters and the stamping depth.
#include "editor/tools/brushfilters.h"

void SingleOccurent(CObject3D*, CVector&, CVector&, float) {}
void DissociateFacesSpheres(CObject3D*, int, float) {}
void aaDissociateFacesSpheres(CObject3D*, int, float) {}
float GetDistanceReplicateMax(CVector, CObject3D*, CVector, CVector, CVector, CVector) { return 0.0f; }
