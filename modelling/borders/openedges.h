// Vertex selections (tag2) from open borders and from faces touching selected
// vertices, and the weld that carries a vertex selection along. Two positions
// coincide when their squared distance is below SMALLF. An object whose faces
// have corners outside its vertex array is left as it is.
#pragma once

class CObject3D;
struct CVector;

// Selects the vertices of open edges (neighbours by coincident positions),
// clearing every other vertex selection. mode 1 takes every open edge, mode 0
// only those CheckFaceEdge agrees with, any other mode none. With
// onlySelectedFaces 1 only faces whose tag2 is set are visited.
void FlattenEdgesSelect(CObject3D* obj, int mode, int onlySelectedFaces);
// Adds the vertices that share a face with a selected vertex, faces reaching it
// through coincident copies included; tag marks the ring.
void JustCloseEdgesSelect(CObject3D* obj);
// The same ring without the vertices that were selected.
void JustOnlyCloseEdgesSelect(CObject3D* obj);
// Keeps selected only the selected vertices on open edges whose other end is
// selected too: neighbours by index, or by coincident positions for Near.
void UnselectNonEdges(CObject3D* obj);
void UnselectNonEdgesNear(CObject3D* obj);

// Whether vertex lies on a corner of face (by position). False for indices
// outside the object.
bool IsInFace(CObject3D* obj, int face, int vertex);
// True when no face has one corner at a's position and one at b's; false as
// soon as one face has both, and for indices outside the object.
bool NonLinkNonEdgesMergeSingle(CObject3D* obj, int a, int b);
// The entry of table whose x (z) differs least from point's, counting only
// differences below 1000; the first of equally near entries; -1 when none.
int indexTabSupX(CVector& point, CVector* table, int count);
int indexTabSupZ(CVector& point, CVector* table, int count);

// ConvertLinear (SMALLF, 100, 1) with each vertex's selection carried through
// flags; clears tag2 of the source's first faces, as many as the result has.
// Null when the weld leaves nothing.
CObject3D* ConvertLinearTag2(CObject3D* obj);
