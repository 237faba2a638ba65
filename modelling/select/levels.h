// Face selections grown over face adjacency: breadth-first levels from the
// selection (a v mapping along a strip, a growth towards higher levels), whole
// connected groups touching the selection, and the vertices of faces near it.
// Every function leaves an object whose face corners lie outside its vertex
// array as it is.
#pragma once

class CObject3D;

// Levels from the faces whose tag is 1: each pass L = 1, 2, ... gives tag L + 1
// to the untagged neighbours (f01, f12, f20) of the faces of tag L, until a
// pass tags nothing. Returns that last level plus 1 (2 without faces).
int DepthLinearTag(CObject3D* obj);

// Neighbours by coincident vertices (SetF012Near); levels from the selection
// (tag2 into tag); each vertex's tag takes the highest level of its faces (0
// when unreached; a vertex of no face keeps its tag) and v = tag / (last level
// + 1), tag / 2 without faces.
// Clears the selection and sets Modified.
void DepthLinearMappingY(CObject3D* obj);

// Neighbours by SetF012NearInv; levels from the selection; each face's coef =
// level / (last level + 2).
void TagDepthSelectFaces(CObject3D* obj);

// Passes i = 1, 2, ...: every face selected with mark i marks i + 1 on each
// neighbour whose coef is above its own. After the first pass that gives no
// mark, every mark above 0 becomes 1.
void SelectFacesTagDepth(CObject3D* obj);

// Neighbours by SetF012Near when near is non-zero, else SetF012; faces are
// labelled by connected group (tag) and every group holding a selected face is
// selected. Sets Modified. Nothing selected: nothing changes.
void CloseFaceGroups(CObject3D* obj, int near);

// Labels the connected groups 1, 2, ... in the face tags over the stored
// neighbour fields; returns the next free label (1 for no object).
int TagGroupCloseToCloseObjectTag(CObject3D* obj);

// Reorders the faces in slices (ReorderYFaces, which renumbers the vertices and
// their key frames); vertex tags mark the corners of selected faces; the
// corners of every unselected face whose centre lies within sqrt(factor) times
// the mean centre-to-corner distance of a selected face of its window are
// selected (vertex tag2 1), every other vertex selection cleared. Face centres
// are rewritten.
void VerticesCloseToFaces(CObject3D* obj, float factor);

// Selects every group of faces of the welded copy (ConvertLinear SMALLF, 100;
// neighbours by SetF012Cull(-0.8)) that holds a selected face. False, with
// nothing done, when no face is selected (or the object cannot be welded).
// The sign is not used.
bool SelectDoublonsSel(CObject3D* obj, float sign);
