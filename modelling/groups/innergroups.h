// Inner groups of faces: the connected pieces inside one mesh (leaves, bricks,
// planks, blades) scaled, turned, levelled and moved one by one about pivots
// of their own while the mesh stays one object. All work in place on the
// object given; with some faces selected (tag2) only their groups change.
#pragma once

class CObject3D;

// One random factor: (1 + (r mod 1000) * 0.001) * a / 2, r one staticrandom
// draw; from a / 2 up to 0.9995 a.
float InsideRandomFactor(float a);

// Scales every group about its own pivot. Mode 0: the centroid of its
// vertices; modes 1 and 2: the centroid of its top vertices (v above 0.94 over
// the truncated mean v of their face; mode 1 reads Map.v, mode 2 the group's
// own box mapping written into Stok0 by MappingInsideGroups); mode 3: the
// centre of its box (the mean of its face corners). A group without top
// vertices stays in modes 1 to 3. With random, group g takes the factor of
// draw g of n + 1 draws (n the tagging result) made before anything moves;
// otherwise every group takes s. Afterwards the tags and the face selection
// are cleared; normals are not recomputed. False, with nothing changed, for a
// null object, a face corner outside the vertex array, no faces or another mode.
bool ScaleInsideGroups(CObject3D* obj, float s, int mode, bool random);

// Scales every group about the centre of its bottom (mode non-zero: its
// lowest y) or its top (mode 0: its highest y), at the mean x and z of its
// vertices; random as ScaleInsideGroups.
bool ScaleInsideGroupsVertical(CObject3D* obj, float s, int mode, bool random);

// Welds the object (SMALLF, mapping tolerance 100) and turns every group of
// shared vertices about its centroid: flag 0 about y by InsideRandomFactor(a)
// degrees (one draw a group); otherwise each vertex by the turn that brings
// its normal down onto the horizontal plane, a vertex whose normal is
// vertical staying where it is. False, with nothing changed, for a null
// object, a bad face corner or a weld that leaves nothing.
bool RotateInsideGroups(CObject3D* obj, float a, int flag);

// Tilts every group by half the angle between the line joining its low (Map.v
// below 0.04) and high (above 0.94) vertices and its normal (its last face's),
// about one end: the low one with mode 1, turning all but the low vertices,
// else the high one, turning all but the high vertices. A group without low
// or high vertices, or whose line lies along its normal, stays. Vertex flags
// keep -1 for low, 1 for high, 0 for the others.
void HorizontalInsideGroups(CObject3D* obj, int mode);

// Moves each group of the selected faces as growing the object's half sizes
// by dx, dy, dz about its origin would move its reference point (flag
// non-zero: the centroid of its vertices with Map.v below 0.05, its foot;
// flag 0: the centroid of its vertices), keeping its size. An axis along which
// every vertex lies within SMALLF2 of 0 is not scaled. False, with nothing
// changed, when no face or every face is selected (one part is missing), for
// a null object or a bad face corner.
bool ScaleKeepingInsideObjectsBasic(CObject3D* obj, float dx, float dy, float dz, int flag);
