// The vertex and face selection modes of the 3D view: shapes, clicks and
// letters that combine them, recorded in the edit log.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// 1 once the close-selection brush has its adjacency for the current hold of Option.
extern int starting_pob_selectvertex;

// Vertex selection mode, each frame.
void SelectVertex();
// Face region selection, each frame.
void SelectFaces();
// The face click of a released click without a drag; true when it was used.
bool SelectFaces2();

// Sets the second face mark (FloodMarks) on the faces reached from `face`
// through faces whose tag is 1 and edges that Concav lets through; clears the
// tag of every face it visits. The direction is not read.
void selectTaggedFaces(CObject3D* o, int face, CVector& direction, float sign);
// True when the flood must not cross edge `edge` of face f into face g; (n, d)
// is the plane of f.
bool Concav(CObject3D* o, int f, int edge, int g, float sign, const CVector& n, float d);
// The marks of the last selectTaggedFaces, one per face of its object.
const unsigned char* FloodMarks();

// The pivot of a face: the first bone that two of its corners share, else its
// first corner's; and whether a face has a corner on that pivot.
int FacePivot(const CObject3D* o, int face);
bool OnPivot(const CObject3D* o, int face, int pivot);

// The longest axis, normalised, of the box of the faces that touch a tagged
// vertex; (0, 0, 0) when none (and while no box builder is at hand). Face tags
// and the brush's vertex marks are left as they were.
CVector getAxeSelected(CObject3D* obj);
