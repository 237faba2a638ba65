// Vertex selections (tag2) along edge rings, on open borders and by mapping v.
// The ring walks read world positions and normals (Calc, NormCalc) and expect
// them current. An object whose faces have corners outside its vertex array,
// or a vertex index outside the object, is left as it is.
#pragma once

class CObject3D;
class EdgeList;

// Adds to the selection the longest closed edge walk through vertex and through
// each copy at its position (squared distance below SMALLF), one walk a copy.
// A walk keeps going along edges that, seen along the normal times NormalSign,
// continue or reverse the previous edge within about 26 degrees; it starts along
// the flattest edge (Ring) or the steepest (RingY). A walk of fewer than three
// vertices selects nothing. tag is left marking the last copy's walk.
void SelectVerticesRing(CObject3D* obj, int vertex);
void SelectVerticesRingY(CObject3D* obj, int vertex);

// The second vertex of a horizontal ring from start: the untagged neighbour in
// edges (either end) with the smallest height difference, the first of equals,
// vertex 0 when there is none. Sets start's tag to 1. -1 for a bad argument.
int StartingPointRingY(CObject3D* obj, int start, EdgeList* edges);
// The same for a vertical ring: the neighbour with the largest non-zero height
// difference, the horizontally nearest of equals; start itself when none.
int StartingPointRingYM(CObject3D* obj, int start, EdgeList* edges);

// Replaces the selection with the vertices of open edges (neighbours by
// coincident positions).
void SelectVerticesCut(CObject3D* obj);

// Adds the vertices whose mapping v is above 0.95 (up 1; above 0.75 when wide is
// non-zero) or below 0.05 (any other up; below 0.25 when wide).
void MapCoordSelect(CObject3D* obj, int up, int wide);
