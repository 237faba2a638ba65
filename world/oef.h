// The object epuration: a mesh rebuilt at a coarse scale, its near vertices
// welded and its flat regions merged.
#pragma once

class CObject3D;

// A new object (the caller's): a copy of obj scaled by 1 / factor, welded
// (SMALLF, SMALLF2 x 0.1), its coplanar faces merged, scaled back and welded
// again, with fresh face marks. It keeps obj's name, placement, attribute
// value and object group; obj is not changed. Null for a null object, a factor
// that is not above 0, or a mesh the weld leaves empty.
CObject3D* OEF_Function(CObject3D* obj, float factor);
