// Not built yet: no cut is made and no tag or fold written.
#include "editor/tools/cut.h"

#include "mesh/object/object3d.h"


CObject3D* CutByObjSelectedFaces(CObject3D*, CObject3D*) { return nullptr; }
CObject3D* CutByObjSelectedFacesQuad(CObject3D*, CObject3D*) { return nullptr; }
CObject3D* CutByPlaneSelectedFaces(CObject3D*, float, float, float, float) { return nullptr; }
void recTagCoplanarFaces(CObject3D*, int, int, int) {}
void EdgesForCutByObjSelectedFacesTag(CObject3D*, CObject3D*, int) {}
void EdgesForCutByObjSelectedFaces(CObject3D*, CObject3D*) {}
float DistancePtoAB(CVector&, CVector&, CVector&) { return 0.0f; }
