// Border fitting and vertex snapping of a mesh in place: the opposite borders
// of a height-field tile agree in height, vertices closer than the shortest
// edge snap together, and that shortest edge, which the welds can use.
#pragma once

class CObject3D;

// The vertices within 0.15 of the +x (+z) side of the box take, with up to four
// partners of the opposite side nearest along z (x), the mean height where
// each counts once and the border vertex twice; then the same from the -x
// (-z) side. Only heights change; Modified is set first.
void BorderFit(CObject3D* obj);

// Reorders the vertices (ReorderY) and, in index order, pulls onto each vertex
// the vertices of its window closer than 0.94 x the shortest face edge longer
// than SMALLF3 (9400 without faces). Modified is set.
void FitCloseVertices(CObject3D* obj);

// The shortest face edge longer than SMALLF; 100000 without one.
float minDistanceVerticesFaces(CObject3D* obj);
