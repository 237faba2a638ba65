// The steps of the decal, segment and pyramid tools that their frames run on
// the current object, for callers that give the pick themselves.
#pragma once

#include "foundation/matrix.h"  // Required for: CMatrix
#include "foundation/vector.h"  // Required for: CVector
#include "editor/tools/marker.h"  // Required for: ObjectPlacement(), DrawSurfaceMarker()

class CObject3D;

// The decal texture: the selected strip entry's slot, else the soft spot 1022.
int DecalTexture();

// Page Up / Page Down move the decal radius by 0.01 each (kept within
// [0.2, 32]); Left / Right turn the decal angle by -5 / +5 degrees.
void DecalKeys();

// The patch of obj's faces with a corner within 2 r of the world point p,
// turned over, lifted by 0.01 along the turned normals and mapped as a spot of
// the given angle around p, faded toward 2 r; seen along the normal of face
// `face` signed by s. Null when no face is near or the face is not obj's. The
// caller frees it. The object's tags and group marks are kept.
CObject3D* ImpostorPatch(CObject3D* obj, int face, const CVector& p, float r, float angle, float s);

// The four corners of the square of half-side r about p on face `face` of obj
// (world normal), turned by s x angle degrees about it; all four at p for a
// face that is not obj's.
void ImpostorQuadCorners(CObject3D* obj, int face, const CVector& p, float r, float angle, float s,
                         CVector corners[4]);

// The square laid on face `face` of obj at p, 0.01 above it; with clip, cut to
// the faces connected to it; with wrap also laid, cut likewise, on the facing
// faces near p seen from camera. Null for a face that is not obj's. The
// caller frees it. The object's tags and group marks are kept.
CObject3D* ImpostorQuad(CObject3D* obj, int face, const CVector& p, const CVector& camera, float r, float angle,
                        float s, bool clip, bool wrap);

// Whether the added table has room; a full table shows its notice once a run.
bool AddedTableHasRoom();
// The notice of a full added table may show again.
void ResetAddedTableNotice();

// The model the segment tool poses: the added object the reference's
// instance source names, else the reference itself; null for no reference.
CObject3D* SegmentModel();

// The stretch S and the placement O of a model from a to p: O stands at
// a + (a - p)/|a - p| e and points y along a - p; with stretch, S scales y by
// |a - p| / (ymax - ymin) about ymax (1 for a model without height). False
// when a and p coincide.
bool SegmentPlacement(const CObject3D* model, const CVector& a, const CVector& p, bool stretch, bool inverted,
                      CMatrix* S, CMatrix* O);

// Replaces face `face` of obj by the nine faces of a pyramid whose apex stands
// at the world point p, pushed by 0.125 r k along the face normal inward
// (push 1) or outward (push 2). False (nothing changed) for a face outside
// obj or with corners outside its vertices.
bool PyramidOnFace(CObject3D* obj, int face, const CVector& p, int push, float k);
