// Spherical mapping about an object's origin with its longitude seam repaired,
// the organic form that relaxes it, and a few small mapping utilities (box
// projection, fit into a rectangle, vertex splits, the longest face edge).
#pragma once

#include <vector>

#include "foundation/vector.h"  // Required for: CVector2

class CObject3D;

// Spherical mapping about axis 0, 1 or 2 (X, Y, Z), seams repaired, relaxed
// when organic is not 0, then fitted into 0..1 and the unused vertices
// dropped. Every face tag, face tag2 and vertex tag2 ends at 0. False, with
// nothing changed, for a null object or a face corner outside the vertex array.
bool MapAplatir(CObject3D* obj, int axis, int organic);
// Appends copies of the vertices sources[0..] after the existing ones; the key
// frames follow. False, with nothing changed, when memory runs out.
bool AppendVertexCopies(CObject3D* obj, const std::vector<int>& sources);
// Every vertex's Map from its latitude (u) and longitude (v) about the axis;
// a vertex at the origin takes latitude 0 and longitude 3 pi / 2. Other axis
// values change nothing.
void MappingBdCyl(CObject3D* obj, int axis);
// One seam pass: a face whose corners' v (u) differ by more than 0.75 gives its
// first corner above 0.75 a copy of its vertex lowered by 1. 1 when a copy was
// made; 0 otherwise, and for a null object, bad corners or counts that would
// overflow (nothing changed).
int DoubleVerticesTagDegen(CObject3D* obj);
// Box projection: type 0 (y, z), 1 (x, z), 2 (x, y) over the position ranges;
// other types change nothing. A coordinate without range gets 0.
void MappingBd(CObject3D* obj, int type);
// Fits the Map of every vertex into (uOrigin, vOrigin) + (uSize, vSize); a
// coordinate without range gets its origin.
void MappingCooOfs(CObject3D* obj, float uOrigin, float vOrigin, float uSize, float vSize);
// The first face to use a vertex whose tag is 2 or more gets a copy of it (the
// vertex's tag becomes 1); later faces keep the vertex. Refuses bad corners.
void DoubleVerticesTag(CObject3D* obj);
// (longitude / 2 pi about (z, x), asin(y / r) / pi + 0.5).
CVector2 MapSpherie(float x, float y, float z);
// The longest edge of a face; 0 for a face or corner outside the arrays.
float lenFace(CObject3D* obj, int face);
