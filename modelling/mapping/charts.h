// Chart projections: the faces whose tag holds one chart number get corner
// mapping in the unit square, projected onto a plane of the chart's oriented
// box or around a cylinder along one of its axes, with the chart's size in
// units of the object radius for the tiles that the seam atlas makes.
#pragma once

#include "foundation/matrix.h"  // Required for: CMatrix
#include "foundation/vector.h"  // Required for: CVector, CVector2

class CObject3D;

// 1 when the face centres of the chart span less than 0.05 x Radius along x, y
// or z (a chart without faces counts as flat); 0 otherwise and for a null
// object or a face corner outside the vertex array.
int IsPlanarTag(CObject3D* obj, int chart);
// The u of every corner of the chart from its angle about the y axis of m
// (positions times m, translation included), faces across the wrap fixed,
// then brought into 0..1 over the chart (0 when the angles do not vary).
void CylindricalMapping(CObject3D* obj, int chart, CMatrix m);
// Projects the chart flat or around its box axis and gives its size pair; both
// are 0, with nothing changed, for a refused object. Vertex tags end marking
// the chart's corners.
void OrientedMappingTag(CObject3D* obj, int chart, bool planar, float* sU, float* sV);
// Flat projection onto the plane holding the box's longest axis, turned so that
// its top side faces the same way; with apply false nothing changes but the
// vertex tags.
void OrientedMappingTagUp(CObject3D* obj, int chart, bool apply);
// v when v.y <= 0, else -v.
CVector Upie(CVector& v);
// (u, v) -> (1 - v, u), c + 1 times in place (none for c < 0); returns uv.
CVector2 rotateMap(CVector2& uv, int c);

// The same three over a chart given as a list of face indices in increasing
// order, the box fitted over those faces alone (equal to the tag-scan box),
// so that a caller projecting many charts does not scan the object for each.
// These leave the vertex tags alone; corners must be valid.
int IsPlanarFaces(CObject3D* obj, const int* faces, int count);
void OrientedMappingFaces(CObject3D* obj, const int* faces, int count, bool planar, float* sU, float* sV);
void OrientedMappingUpFaces(CObject3D* obj, const int* faces, int count, bool apply);
