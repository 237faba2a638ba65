// Scanned and completed thickness: an open surface receives a back side, an
// inverted copy pushed along one axis ring by ring (or level by level) from its
// open border inwards, so that the copy stays joined along the border.
// Vertices coincide below SMALLF of squared distance; a vertex touches a face
// when it coincides with one of its corners, and its partners there are the
// other two corners (found by position: c first, then b, then a).
#pragma once

class CObject3D;

// Vertex tag 0, then the two corners of every open edge (f01, f12, f20 < 0)
// get their own index plus 1 (SelectEdgesOne: 1).
void SelectEdges(CObject3D* obj);
void SelectEdgesOne(CObject3D* obj);
// One ring more: every partner of a vertex whose tag (snapshot in tag2) is
// non-zero takes that tag, the last one reached winning.
void SelectClose(CObject3D* obj);
// Steps (coef) of the unmarked partners of the marked vertices: the distance to
// their origin (mode bit 0: the axis difference only), capped at 80 % of the
// largest when mode is 2 or more; each vertex then moves along the axis by
// step x amount. 1 when the ring was not empty.
int MoveLevel(CObject3D* obj, int axis, float amount, int mode);
void SelectInvert(CObject3D* obj);
// Adds amount to coordinate axis (0 to 2) of every vertex with a non-zero tag.
void MoveSelected(CObject3D* obj, int axis, float amount);

// Appends the pushed inverted copy to obj. mode bit 0: distances along the axis
// only; bit 1: border mode. Afterwards only the copy's faces are selected
// (tag2) and the copy's inner vertices carry tag2 1. A closed object gets its
// copy without the first offset. Faces with corners outside the vertex array:
// nothing changes.
void MakeThicknessScan(CObject3D* obj, int axis, int mode);
// Mode 0 without the selection bookkeeping.
void MakeThicknessScanLessOld(CObject3D* obj, int axis);

// Levels (tag): partners at level 0 of the vertices at level get level + 1;
// returns how many were levelled.
int SelectCloseTag(CObject3D* obj, int level);
// Spreads running over the neighbours of face: each neighbour averages it with
// its radius (coef) and flags (flags 1) its corners lying within face's radius
// of face's centre.
void setTemp(CObject3D* obj, int face, float& running);
// Appends the inverted copy whose depth follows the surface, level by level.
void MakeThicknessScanLess(CObject3D* obj, int axis);
// The whole operation: weld, back side, weld, smoothing (when smooth; the
// dialog passes the left Shift state, the keyword line true), weld, and the
// result's arrays replace obj's. 1 when done; 0, obj unchanged apart from its
// corner mapping and order, when a weld or the smoothing leaves nothing.
int CompleteThickness(CObject3D* obj, int axis, bool smooth = true);
// The same with the progress window "Thickness...".
int CompleteThicknessDlg(CObject3D* obj, int axis, bool leftShift);
