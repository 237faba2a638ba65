// Dressing selected quads with copies of another mesh (a bank or replicate
// element): one copy per quad, stretched over its corners by the texture tile
// it lies in, or set unscaled on its centre; the quads themselves go.
#pragma once

#include "foundation/vector.h"  // Required for: CVector, CVector2

class CObject3D;

// In place; source is not changed. A quad is a piece (faces connected through
// shared vertex indices, selected or not) of exactly two faces holding a
// selected face. Without shift each copy is fitted: the source's x runs from
// the quad's D-A side to its C-B side, its z from the D-C side to the A-B side
// (bilinearly, over the source's box), its y along the quad's unit normal
// (C - D) x (B - D), times sqrt(max(|C - D|^2, |B - D|^2) / |s|^2) when
// scaleDepth is non-zero (s the source's box size); its mapping is the
// source's moved by the quad's tile offset. With shift each copy keeps the
// source's size and mapping, its origin at the quad's centre raised to the
// quad's highest corner. Copies carry the source's face fields, tag and
// selection 0. orient >= 1 turns the object's winding over around the work
// (so the copies end up turned against the source's). Pieces that are no
// quad stay, and so do quads whose corners cannot be read (mapping fitting no
// pattern, faces sharing no edge) and, when fitted, degenerate quads (zero
// normal). Key frames follow the kept vertices; copies take their rest pose.
// With a selected face the object's arrays are rebuilt from the kept faces and
// Modified set (unless nothing at all is kept). False, with nothing changed,
// for a null object or source, the source being the object, a face corner
// outside either's vertex array, a fitted run with a source without x or z
// extent, or copies past an int's count.
bool ReplaceQuadsByMeshOriented(CObject3D* obj, CObject3D* source, int scaleDepth, int orient, int shift);

// The fitted corners A, B, C, D of the quad whose faces carry tag (A and B on
// the tile's low-v side, C and D the next two) and the tile offset (1 on an
// axis whose mean corner coordinate is above 1). The corners K0..K3 follow the
// first face's winding from its corner 0, the second face's free corner put in
// at the shared edge ((0, 0, 0), mapped (0, 0), when the second face runs that
// edge the same way). Needs the face adjacency (SetF012). True when A to D are
// written; false, with A to D left alone, when no corner v pattern fits (a v
// of exactly 0.5 fits none), the faces share no edge, fewer than two faces
// carry the tag, a pointer is null or a face corner lies outside the vertex
// array. The offset is written whenever the two faces share an edge.
bool QuadFromSelectedTag(CObject3D* obj, int tag, CVector* A, CVector* B, CVector* C, CVector* D, CVector2* offset);

// The position (and, for the Map form, the mapping) of the face's third corner
// when corner i is vertex a and corner i + 1 is vertex b for some i; (0, 0, 0)
// or (0, 0) otherwise, also for a face or corner outside the object.
CVector FaceCompletion(CObject3D* obj, int face, int b, int a);
CVector2 FaceCompletionMap(CObject3D* obj, int face, int b, int a);
