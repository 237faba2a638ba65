// Small mesh utilities beside the face floods of the nodal generators: a face
// area, a distance from an axis near a point, a box overlap test, a rebuild of
// a mesh with its tag-1 faces first and the welded face adjacency.
#pragma once

struct CFace;
struct CVector;
class CObject3D;

// Half the length of (b - a) x (c - a) over the face's corner positions
// (Stok), the length from the refined reciprocal square root estimate; 0 for a
// squared length below the smallest normal float.
float SArea(CFace* face);

// The distance of a from the axis through b along n when the projection of a
// falls strictly between b - n and b + n; 0 otherwise and for a zero n.
float DistancePlan(CVector& a, CVector& b, CVector& n);

// Whether the box min..max meets the box of the corners p and q (in any order,
// closed intervals): false as soon as both corners lie above max or both below
// min on one axis.
bool MarkerBoxBox(CVector& min, CVector& max, CVector& p, CVector& q);

// Rebuilds the object with its tag-1 faces (and the vertices they use) first,
// then its tag-0 faces with their own vertices: a vertex of both parts is
// doubled, faces of other tags and unused vertices are dropped. Nothing when
// either tag has no face, a face corner lies outside the vertex array or the
// object has key frames. The face neighbours are not rebuilt.
void ReorderTag10(CObject3D* obj);

// Face neighbours (f01, f12, f20) across edges whose ends coincide within
// SMALLF squared (mapping within 0.1), through a welded copy; every face tag
// becomes 0. Sets none of the object's flags. Nothing for an object with a
// face corner outside its vertex array.
void SetF012Near(CObject3D* obj);
