// Splitting an object into two closed pieces along a plane: the surface is cut
// into its two sides and each side is capped from its own cut edges, the cap
// mapped as a large triangle in the plane maps it. Where those edges do not
// close into loops (or a hole lies in no outline), the part of that triangle
// inside the object caps the side (turned over for the second). A plane that
// meets no face but passes between parts of the object sends each part whole
// to its side. None of these changes its input; the pieces are new objects
// the caller owns.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// While non-zero, SplitObject raises the object by 0.2 of its height before
// cutting, so that its pieces land higher (0 at start).
extern int SplitObjectDown;

// The plane through the centre of the object's box whose normal is the
// direction of face nf's centre (in the object normalised into the unit box),
// turned by rx, ry, rz degrees and times -s. *out1 gets the piece behind the
// plane, *out2 the piece in front; both hold their vertices' mean in Coo. A
// plane missing the object, or without a normal: *out1 a copy of the input,
// *out2 null. An object without faces or a face index outside it: both null.
// A side whose clean-up leaves no face keeps the caller's value.
void SplitObject(CObject3D* obj, int nf, float s, float rx, float ry, float rz, CObject3D** out1, CObject3D** out2);
// The plane SplitObject(obj, nf, s, rx, ry, rz) cuts by, in the input's placed
// space (before SplitObjectDown raises it): through *P with unit normal *N,
// the first piece on the side *N looks away from. False when it cuts nothing
// (no face nf, no normal).
bool SplitObjectPlane(CObject3D* obj, int nf, float s, float rx, float ry, float rz, CVector* P, CVector* N);
// The plane through P (placed space of the input) with normal N times s; the
// pieces take the input's name. Where a side takes the triangle's cap, only the
// disc of radius 0.866 (in the object's unit box) about P is sure to be capped.
// A face corner outside the vertex array: both null (and true from the test
// form).
void SplitObjectPN(CObject3D* obj, CVector P, CVector N, float s, CObject3D** out1, CObject3D** out2);
// The sculpting tool's cut: a triangle twice as large, a finer bias and merge,
// the pieces left in placed space (Coo 0). True when the plane misses or the
// triangle reached across the object; false when it did not cover the
// object's cross-section.
bool SplitObjectPNTest(CObject3D* obj, CVector P, CVector N, float s, CObject3D** out1, CObject3D** out2);

// a's vertices and faces, then b's (positions, normals, mapping; faces with
// their normal, textures, light-map index, tag and reference). Null when
// either is missing or has a face corner outside its vertex array.
CObject3D* AddObjs(CObject3D* a, CObject3D* b);
// The same with a's faces turned over and their normals negated.
CObject3D* AddObjsI(CObject3D* a, CObject3D* b);
// OptimizeCP with the weld distance times COEF_MUL_OPTIMIZEFROM_LOCAL (the
// sculpting tool's cut sets 100).
CObject3D* OptimizeCPX(CObject3D* obj);
