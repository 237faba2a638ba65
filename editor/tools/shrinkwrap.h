// Shrink-wrapping a copy onto a target: the nearest crossing along a
// direction, the vertices moved onto the target, and the unwelded copy.
#pragma once

class CObject3D;
struct CVector;
struct CMatrix;

extern int face_spouze_vertices;  // the face of the last hit
float SpouzeVertice(CVector& P, CVector d, CObject3D* target, CVector* hit);
void SpouzeFormObjectNormal(CObject3D* copy, CObject3D* target, CVector a, CVector b, CMatrix M);
void SpouzeFormObjectAvoid(CObject3D* copy, CObject3D* target, CVector a, CVector b, CMatrix M);
void SpouzeFormObject(CObject3D* copy, CObject3D* target, CVector a, CVector b, CMatrix M);
CObject3D* FacesVertices(CObject3D* obj);
