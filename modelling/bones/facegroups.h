// Face groups and index regrouping: the connected pieces of a mesh, each bound
// wholly to the bone most of its corners use, a selection bound to its most
// common bone, and the test of which skeleton owns a source mesh's vertices.
#pragma once

class CNode;
class CObject3D;

// Floods group into face f and every face reached from it through faces of
// tag 0, by Neighbours and by shared corner indices. seed is not used. Nothing
// happens when f's tag is not 0, f is outside the faces, group is 0, or a
// corner lies outside the vertex array.
void TagCloseToCloseFacesFull(CObject3D* obj, int f, int seed, int group);
// Every face's tag becomes its full group (1, 2, ...); returns the number of
// groups + 1. 0 and no change for an object with corners outside its vertex
// array.
int TagGroupCloseToCloseObjectTagFull(CObject3D* obj);

// Binds every connected piece to the most common slot-0 bone of its corners
// (lowest id on ties, 0 when none below 1024): mode 0 pieces by shared edges,
// 1 by edges joined at coincident vertices, 2 also by shared corners. Slots 1
// to 3 become 0 and the weights (1, 0, 0, 0); face tags hold the groups;
// Modified is set. Returns the number of groups, -1 when refused (null object,
// corners outside the vertex array: no change).
int RecalculateIndexAndWeightsGroups(CObject3D* obj, int mode);
// Binds the selection to its most common slot-0 bone: the corners of faces
// with a non-zero seltag when fromFaces is non-zero, else the vertices with a
// non-zero seltag (vertex tags mark them). Every vertex's slots 1 to 3 become
// 0 and its weights (1, 0, 0, 0); Modified is set. Returns the bone (0 when
// none), -1 when refused.
int RecalculateIndexAndWeightsMore(CObject3D* obj, int fromFaces);

// marks[Id] = 1 for bone and every bone below it; marks holds 256 entries and
// ids outside 0..255 are not marked. obj is not used.
void recursTreeObject(CObject3D* obj, CNode* bone, int* marks);
// Tags 1 the vertices of Group k whose slot-0 and slot-1 bones (255 for 255
// and above) both lie in B's subtree; true when one was tagged. Earlier vertex
// tags stay. False and no change for an object with corners outside its
// vertex array.
bool Shared(CObject3D* obj, CNode* B, int k);
