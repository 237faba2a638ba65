// Border flattening: the open border of a sheet-like mesh is pressed onto a
// side of its bounding box along the box's thinnest axis, and the vertices near
// the border follow with a linear falloff. Each form welds the object first
// (coincident vertices merge whatever their mapping), leaves the border
// vertices as the vertex selection (tag2) and sets Modified. The object keeps
// its values; its arrays are replaced, so the vertex count can change.
#pragma once

class CObject3D;
struct CVector;

// A non-zero check takes an open edge as border only when CheckFaceEdge agrees.
// The falloff reaches c x 0.075 of the box diagonal (0.015 for the Short forms).
void FlattenEdges(CObject3D* obj, float c, int check);
void FlattenEdges(CObject3D* obj, int check);
void FlattenEdgesShort(CObject3D* obj, float c, int check);
void FlattenEdgesShort(CObject3D* obj, int check);
// The border goes the fraction e of the way to the box side.
void FlattenEdgesT(CObject3D* obj, float c, int check, float e);
// Only faces whose three vertices have a Diffuse red above 0.9 take part.
void FlattenEdgesZero(CObject3D* obj, int check);
void FlattenEdgesShortZero(CObject3D* obj, int check);
// The border goes to the box centre on the thin axis; with soft non-zero a
// third of the way there.
void FlattenEdgesAverage(CObject3D* obj, int soft, int check);
// FlattenEdges in the frame of the object's oriented box (of every face).
void FlattenEdgesPob(CObject3D* obj, int check);
// FlattenEdges in the frame of an oriented box: the vertices are turned into
// the frame of the three axes about centre, flattened and turned back. Axes
// that do not span space leave the object as it is.
void FlattenEdgesInFrame(CObject3D* obj, const CVector& centre, const CVector axis[3], int check);

// 1 when the open edge a to b of the given face is a true border: 0 when
// another face has an edge touching one of its ends (squared distance below
// SMALLF) that runs back along it (cosine below -0.99). An edge not longer
// than SMALLF is a border.
unsigned char CheckFaceEdge(CObject3D* obj, CVector& a, CVector& b, int face);
