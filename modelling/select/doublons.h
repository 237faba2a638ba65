// Doubled faces: faces on the same three vertices once coincident vertices are
// welded, and the vertices on the border between tagged and untagged faces.
#pragma once

class CObject3D;

// The face selection (tag2) becomes one face of each doubled pair: with
// opposite 0 pairs of the same winding, and the later face of each is chosen;
// with any other value pairs of opposite windings, and the face whose world normal
// has a y component of 0 or more is chosen. Vertices within SMALLF count as one
// whatever their mapping (ConvertLinear), which leaves obj reordered, its
// non-numbers repaired and its face tags overwritten; faces that the weld
// collapses end unselected. Nothing changes for a null object or a face corner
// outside the vertex array.
void SelectDoublonsVertical(CObject3D* obj, int opposite);

// Whether faces i and j are doubles: their corner indices agree in exactly
// three of the nine corner pairs, or else exactly three corner pairs have the
// same weld link (vertex coef read as an int) and lie closer than the root of
// SMALLF. False for indices outside the object or corners outside the vertex
// array.
bool doublons(CObject3D* obj, int i, int j);

// The vertex selection (tag2) becomes the vertices of the edges between a face
// with a non-zero tag and a neighbour (by position, SetF012Near) with tag 0, on
// both sides of each such edge. The face tags are kept. Nothing changes for a
// null object or a face corner outside the vertex array.
void Tag2VerticesWithSelected(CObject3D* obj);
