// Oriented boxes of the connected face groups of a mesh (the groups numbered
// 1..n-1 in the face tags), fitted by the principal axes of the group's face
// corners, and the planar mapping that every group takes from its own box.
// The axes come from JacobiResolve (foundation/jacobi.h). None of these frees
// its object; the records returned are the caller's.
#pragma once

class CObject3D;
struct CPOB;

// Kind 2, centre at the mean of the corners of the faces whose tag equals tag
// and the principal axes; the extents are 0. The corners of those faces get
// vertex flags 1, every other vertex 0. A tag without faces gives the origin
// and the world axes. Null for a null object or a face corner outside the
// vertex array. Free with delete.
CPOB* POBFromBaseRaw(CObject3D* obj, int tag);
// The same fit with the extents of the marked vertices along the axes and the
// centre moved to the middle of the box (extentMin = -extentMax); a tag without
// faces gives zero extents.
CPOB* POBFromBase(CObject3D* obj, int tag);
// The boxes of groups 1..n-1 in one pass (record 0 empty), n being the tagging
// result (groups + 1); vertex tags take their faces' group, vertices of no face
// group 0. A group without faces gets the origin, the world axes and zero
// extents. Null for n < 1, n above the face count + 1, or a bad corner. Free
// with delete[].
CPOB* POBsFromBase(CObject3D* obj, int n);

// Tags the groups (mode < 0 by nearness, otherwise by shared vertices) and maps
// every grouped vertex into 0..1 across its group: v along the group's longest
// box axis turned upwards, u along that axis crossed with the group's normal
// (its last face's). Calc takes the vertex's coordinates in its group's frame.
// Mode 0 writes Map, other modes Stok0 (u, v, 0). A coordinate whose group has
// no extent along it is 0. Vertices outside every group keep their mapping.
// Returns the tagging result (groups + 1), or 0 with nothing changed for a null
// object or a face corner outside the vertex array.
int MappingInsideGroups(CObject3D* obj, int mode);
