// The grid merge of close vertices: a mesh's vertices snap to a grid of its
// own edge size, open-border vertices meet their nearest vertex halfway, and
// the faces the merge spoiled become the face selection (tag2 1).
#pragma once

class CObject3D;
struct CVector;

// In place: the vertices are reordered (ReorderY), snapped to the grid of step
// h (the mean over face edges of their smallest axis extent; no snap when h is
// 0), and every vertex on an open edge (neighbours by position) goes with its
// nearest vertex of its window, within 100, to their snapped midpoint. The
// faces are reordered (ReorderYFaces) and selected when the snap turned them
// over or flattened them (against their stored normals), when they repeat an
// earlier face edge for edge, or when an edge collapsed; every other face is
// unselected. Vertex tag marks the border vertices, flags -1 those that
// searched. Modified is set. An object with face corners outside its vertex
// array is left as it is.
void MergeClose(CObject3D* obj);

// Whether vertices a and b lie within SMALLF (squared) of each other.
bool fv(CObject3D* obj, int a, int b);
// Whether the face's stored normal does not point against the winding normal
// (C1 - C0) x (C2 - C0) of its corners, that is whether it was turned over or
// flattened since the normals were made.
bool normie(CObject3D* obj, int face);
// v snapped to the grid of step h, each coordinate truncated towards zero; a
// step that is 0 or not a number leaves v.
void magnet(CVector* v, float h);
