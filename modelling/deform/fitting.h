// Fitting one object onto another through their selected vertices, turning an
// object back to the axes of its selection's oriented box, and stretching an
// object away from a selected band of vertices. The vertex selection is tag2.
#pragma once

class CObject3D;

// Brings both selections to the middle of their centroids, fits a's onto b's
// (ICP_FIT_VERTICESSEL) and snaps each selected vertex of a onto the nearest
// selected vertex of b closer than 100 (first in index order on ties). Both
// objects are cleaned of non-numbers first; with either selection empty
// nothing else changes. Otherwise both get their normals and Modified set.
// Nothing for a null object or a == b.
void FitFromSelectedVertices(CObject3D* a, CObject3D* b);

// Turns the object about the centre of the oriented box of its selection
// (the faces touching a selected vertex, else the selected faces, else
// everything) so that the box's axes become the world axes. Vertex and face
// tags are left marking the part used. Normals are not recomputed; Modified
// is set when a box was built.
void UnsetFromOrientedBox(CObject3D* obj);

// Lengthens the part above (StretchDown) or below (StretchUp) the mean height of
// the selected vertices in up to 16 passes, each scaling the heights beyond
// its level by 1.1. The selection is cleared and Modified set; with no
// selection, or all selected vertices at one height, nothing moves.
void StretchDown(CObject3D* obj);
void StretchUp(CObject3D* obj);
