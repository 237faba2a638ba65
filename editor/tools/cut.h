// Cutting a mesh by the prisms over the tagged faces of another object or by a
// plane, the coplanar region tags, and the fold weights and matrices that bend
// a copy over the borders of a region.
#pragma once

#include "editor/state/extra_modes.h"  // Required for: EFQMs, EFCBOSF (the fold matrices and reach)

class CObject3D;
struct CVector;

CObject3D* CutByObjSelectedFaces(CObject3D* obj, CObject3D* selector);
CObject3D* CutByObjSelectedFacesQuad(CObject3D* obj, CObject3D* selector);
CObject3D* CutByPlaneSelectedFaces(CObject3D* obj, float a, float b, float c, float d);
void recTagCoplanarFaces(CObject3D* obj, int start, int reference, int tag);
void EdgesForCutByObjSelectedFacesTag(CObject3D* obj, CObject3D* region, int tag);
void EdgesForCutByObjSelectedFaces(CObject3D* obj, CObject3D* region);
float DistancePtoAB(CVector& P, CVector& A, CVector& B);
