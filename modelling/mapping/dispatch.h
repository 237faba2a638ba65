// Per-group edits of the mapping and the selection, a group being a set of
// connected faces numbered in the face tags: random whole-unit shifts of the
// selected groups' mapping, a slight pull of each group's mapping towards its
// mean, the selection of small groups and the push of coincident vertices.
#pragma once

class CObject3D;
struct CVector;

// A new object: the object's faces with the selected groups' mapping shifted
// by 1 in u and, independently, in v, each when c is below one staticrandom
// draw modulo 1000 (two draws a group, in group order); the selected faces
// come after the others. Tags, vertex tag2 and the selection are cleared on
// the result, Modified set. Without a selected face, an unchanged copy. The
// object passed keeps everything but its face and vertex tags. Null for a null object or
// a face corner outside the vertex array.
CObject3D* DispatchMapCoord(CObject3D* obj, int c);
// The same, each group shifting only in u while every selected u is below
// 1.1, else only in v; both draws are still made.
CObject3D* DispatchMapCoord1(CObject3D* obj, int c);
// Every grouped vertex's mapping moves towards its group's mean by the factor
// SMALLF2; vertices of no group keep theirs. False, with nothing changed, for
// a null object or a bad face corner.
bool AdaptToClamp2(CObject3D* obj);
// Selects (tag2 1) the faces of the groups, by near corners, of at most
// maxFaces faces and unselects the others; with a selection, only selected
// faces group and the unselected ones count as one group together.
bool Isolated(CObject3D* obj, int maxFaces);
// Every vertex with tag2 == mark and tag 0 whose squared distance from point
// is below SMALLF moves by direction x amount and takes tag 1.
void Decalouze(CObject3D* obj, const CVector& point, const CVector& direction, float amount, int mark);
