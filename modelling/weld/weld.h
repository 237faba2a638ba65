// The welding and repair kit that the modelling operations run after they have
// made raw geometry: vertices within a position and a mapping tolerance merge,
// collapsed faces go. Each functional form returns a new object that the caller
// owns (or null) and never frees its argument; it does change the argument's
// order (ReorderY), vertex marks and, through CleanNaN, its arrays.
#pragma once

#include <vector>

class CObject3D;

// The weld. A negative mapping tolerance accepts any mapping difference. With
// any face selected (tag2), only the corners of selected faces can be merged
// away. Afterwards every source vertex's tag2 holds its index in the result and
// its coef (read as an int) the vertex it merged into, -1 when it was kept;
// every face of the result has tag 1. With lightmapFlag 0 each face's nL is the
// index of the source face it came from. Null when no face survives or a face
// corner lies outside the vertex array.
CObject3D* ConvertLinear(CObject3D* obj, float dist, float mapDist, int lightmapFlag);
// The same weld (lightmapFlag 1) within obj's own arrays, for an object without
// key frames: obj ends as it would after its arrays were replaced by those of
// ConvertLinear's result (the arrays keep their room), or as ConvertLinear
// leaves its argument where no face survives. False, with obj unchanged, for
// an object with key frames.
bool ConvertLinearInPlace(CObject3D* obj, float dist, float mapDist);
// The vertex half of that weld, for a caller that builds its own result: obj is
// repaired, reordered and marked as ConvertLinear leaves it but for the vertex
// tag2, which the caller sets to where[i] once it has read the old marks. Vertex
// i becomes welded vertex where[i]; welded vertex j keeps vertex from[j]; a face
// stays where its three welded corners differ. False where a face corner lies
// outside the vertex array. With inPlace the reordering moves the records within
// obj's arrays (ReorderYInPlace), for a caller that holds a large mesh.
bool WeldVertices(CObject3D* obj, float dist, float mapDist, std::vector<int>& where, std::vector<int>& from,
                  bool inPlace = false);
// The same without computing the normals: the result keeps the normals of the
// vertices and faces it was made from, for a caller that recomputes them.
CObject3D* ConvertLinearKeepNormals(CObject3D* obj, float dist, float mapDist, int lightmapFlag);
CObject3D* ConvertLinear(CObject3D* obj, float dist, float mapDist);
// SMALLF and a mapping tolerance of 0.001.
CObject3D* ConvertLinear(CObject3D* obj);
CObject3D* ConvertLinearA(CObject3D* obj, float dist, float mapDist);

// The weld limited to the selected faces, which come back appended to the rest
// with vertices of their own (the seam is not welded). Nothing selected: an
// unwelded copy; everything selected: ConvertLinear. When the object splits into
// a missing part, the object itself is returned: the caller must not free it
// twice.
CObject3D* ConvertLinearSel(CObject3D* obj, float dist, float mapDist);

// The weld (SMALLF, 0.001) and then the coplanar merge of its faces. Null when
// the weld leaves nothing.
CObject3D* Optimize(CObject3D* obj);
// Optimize, or null where its merge would leave out a corner of the object's
// open rim (OptimizeMeshBooleanTagKeepRim): the clean-up of a boolean's part,
// whose rim the other part meets.
CObject3D* OptimizeKeepingRim(CObject3D* obj);
// The weld (SMALLF, SMALLF2), the coplanar merge and the removal of degenerate
// and folded faces. Null when the weld leaves nothing.
CObject3D* Degen(CObject3D* obj);

// Faces whose kept marks fail the degenerate-face tests: all three edges shorter
// than collapse (0: never), an edge not longer than edge, a corner on the
// opposite side within 1 - flat of a straight line, a normal shorter than 0.5,
// a neighbour facing away, repeated or outside corners. Sets face tag 1 on each
// such face and returns their count; the face neighbours are found with
// Face_01/12/20, or with byPosition across corners at the same place (the
// groups of a coplanar merge have vertices of their own).
int MarkDegenerateFaces(CObject3D* obj, float edge, float flat, float collapse = 0.0f, bool byPosition = false);

// In place: vertices with a non-number position lose their faces (face tags
// mark the faces kept), non-number mapping coordinates become 0, non-number
// placement values 0, and the arrays are rebuilt without the dropped faces and
// the vertices no face uses; key frames follow the kept vertices. 1 when
// anything was repaired, else 0. An object whose every face touches a
// non-number position keeps its arrays.
int CleanNaN(CObject3D* obj);

// A new object in which every vertex marked in tag2 becomes one vertex per face
// corner that uses it; unmarked vertices stay shared, key frames follow the
// copies. Null for an object without vertices, without marked vertices, or with
// faces whose corners lie outside the vertex array.
CObject3D* ReMakeVertices(CObject3D* obj);

// Bakes the placement into the vertices and normalises the object into the unit
// box about its centre, per axis; Mini, Maxi and BoxCenter keep the box. An axis
// without extent is only moved.
void OBJScale(CObject3D* obj);
// The inverse for an object whose box is kept in ref: positions scaled back and
// moved, then centred on their mean, which Coo receives.
void OBJRestore(CObject3D* obj, CObject3D* ref);
