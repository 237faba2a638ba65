// Broken faces: faces that repeat an earlier face's edge in the same direction,
// and the rebuild of an object without degenerate, normal-less or folded faces.
#pragma once

class CObject3D;

// A new object without the faces that hold a directed edge (first -> second,
// second -> third, third -> first) of an earlier face, erased or not: repeated
// faces, rotated copies and faces folded back over a neighbour. Only the
// vertices the kept faces use are copied; the result's face tag and tag2 are 0.
// When every face would go, an unchanged copy (Duplicate2). Sets the face tags
// of obj (1 kept, 0 erased). Null for a null object or a face corner outside
// the vertex array.
CObject3D* EraseBuggyFacesObject(CObject3D* obj);

// The object welded (SMALLF, SMALLF2) and merged, without the faces that are
// collapsed (all edges shorter than SMALLF3), have an edge not longer than
// SMALLF or a middle corner on a line within SMALLF2, a normal shorter than
// 0.5, a neighbour facing away, or repeated corners; then welded and merged
// again. Vertex and face tags and face tag2 of the result are 0; Status and
// Layer are obj's. When every face is degenerate the first merge goes on
// unchanged. Null when a weld leaves nothing or a face corner lies outside the
// vertex array. The weld reorders obj and repairs its non-numbers (CleanNaN).
CObject3D* DEGEN(CObject3D* obj);

// Whether a face other than skip uses the first corner of face; false for an
// object without faces or a face index outside it.
bool connected(CObject3D* obj, int skip, int face);

// |x|.
float absf(float x);
