// Surface thickness: an open sheet becomes a closed shell made of the sheet, an
// offset copy along the vertex normals wound the other way and a band of side
// faces along every open border.
#pragma once

class CObject3D;

// The shell of source, a new object the caller owns. The offset is factor times
// the shortest edge longer than SMALLF3 of the welded surface. Vertices: the
// welded surface (n), its offset copy, then copies of both for the side band;
// faces: the surface, the offset copy (selected, tag2 1), two side faces per
// open edge. The source's corner mapping is refreshed and it is reordered by
// the weld. Null for a null object, faces with corners outside the vertex
// array, counts past an int, or a weld that leaves no face.
CObject3D* MakeThickNessRaw(CObject3D* source, float factor);
// The same after turning the source over in place when its Status is 0.
CObject3D* MakeThickNess(CObject3D* source, float factor);
