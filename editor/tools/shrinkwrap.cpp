// Not built yet: nothing is hit, nothing moves.
#include "editor/tools/shrinkwrap.h"

#include "mesh/object/object3d.h"

int face_spouze_vertices = -1;
float SpouzeVertice(CVector&, CVector, CObject3D*, CVector*) { return 1000000.0f; }
void SpouzeFormObjectNormal(CObject3D*, CObject3D*, CVector, CVector, CMatrix) {}
void SpouzeFormObjectAvoid(CObject3D*, CObject3D*, CVector, CVector, CMatrix) {}
void SpouzeFormObject(CObject3D*, CObject3D*, CVector, CVector, CMatrix) {}
CObject3D* FacesVertices(CObject3D*) { return nullptr; }
