// Small mesh utilities beside the face floods.
#include "modelling/bones/floods.h"

#include "mesh/object/object3d.h"

float SArea(CFace*) { return 0; }
float DistancePlan(CVector&, CVector&, CVector&) { return 0; }
bool MarkerBoxBox(CVector&, CVector&, CVector&, CVector&) { return true; }
void ReorderTag10(CObject3D*) {}
void SetF012Near(CObject3D*) {}
