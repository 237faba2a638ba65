// Vertex selections made from a mesh's shape: the vertices on its contours and
// the vertices close to its selected faces.
#pragma once

class CObject3D;

// Not computed yet: both show that there is nothing to do and leave the
// object's tags as they are.
void SelectVerticesOnContours(CObject3D* object);
void VerticesCloseToFaces(CObject3D* object, float factor);
