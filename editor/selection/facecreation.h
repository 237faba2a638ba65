// Face creation: three clicked vertices of the current object, or of the second
// object (copied into the current one), become a new triangle of the current object.
#pragma once

class CObject3D;

// One frame of the face-creation mode; acts only while Scene.FaceCreationMode is set.
// Picks are kept in SELECTED_VERTICES_TO_CREATE_FACE (v >= 0 a vertex of the
// current object, ~v one of the second object), the hover in
// TMP_SELECTED_VERTICES_TO_CREATE_FACE (-1 none), the count in COMPTEUR_VERTEX.
void CreateFace();

// The vertex under (x, y) in the pick encoding, -1 when none lies within 10 pixels.
int CreateFacePick(int x, int y);

// Adds the face of the three picks to the current object, copying the second
// object's picked vertices into it; logs "CREATEFACE %d %d %d". False (nothing
// changed) when the current object is missing or a pick names no vertex.
bool CreateFaceFromPicks(const int picks[3]);

// The face of the picks added to A in place (B's picked vertices copied into A's
// space; `reversed` turns the corners over, as a world object of non-zero
// attribute wants), with no undo record or log line: what the click and the
// replay of its line share. False (nothing changed) when a pick names no vertex.
bool AddFaceFromPicks(CObject3D* A, CObject3D* B, const int picks[3], bool reversed);
