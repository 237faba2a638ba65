// Cutting a mesh by the prisms over the tagged faces of another object or by a
// plane, the coplanar region tags, and the fold weights and matrices that bend
// a copy over the borders of a region.
#pragma once

class CObject3D;
struct CVector;
struct CMatrix;

// Fold matrices (entry 0 the identity, entry k + 1 the fold of border edge k)
// and the fold reach the callers set before a fold.
extern CMatrix EFQMs[128];
extern float EFCBOSF;

CObject3D* CutByObjSelectedFaces(CObject3D* obj, CObject3D* selector);
CObject3D* CutByObjSelectedFacesQuad(CObject3D* obj, CObject3D* selector);
CObject3D* CutByPlaneSelectedFaces(CObject3D* obj, float a, float b, float c, float d);
void recTagCoplanarFaces(CObject3D* obj, int start, int reference, int tag);
void EdgesForCutByObjSelectedFacesTag(CObject3D* obj, CObject3D* region, int tag);
void EdgesForCutByObjSelectedFaces(CObject3D* obj, CObject3D* region);
float DistancePtoAB(CVector& P, CVector& A, CVector& B);
