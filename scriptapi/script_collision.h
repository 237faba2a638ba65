// The last collision or intersection result of the scripts' queries: the
// point, normal and result vector, the face, world object and added object
// (-1 for none) and the parameter along the segment, one record per thread
// (the scene tab keeps the main thread's); the margin of the probe box tests,
// and the one way a family wakes a sleeping object.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

extern thread_local CVector script_vpointI, script_vnormalI, script_vresultI;
extern thread_local int script_vfaceI, script_vworldI, script_vaddedI;
extern thread_local float script_vtI;

// The mapping at the last mapped hit: texture coordinates and the texel's
// bytes, one set per thread (the scene tab keeps the main thread's).
extern thread_local CVector2 TexCoord;
extern thread_local int TexR, TexG, TexB, TexA;

// Added to each face's radius by the probe box tests (3 at start, kept by play).
extern float RAYON_MINIMAL_COLLIDE;

// The record takes tested's last hit (point, normal, fraction) with the face
// and the two object numbers; the result vector becomes 0, 0, 0.
void ScriptRecordHit(const CObject3D& tested, int face, int world, int added);

// Restores an object whose geometry sleeps packed away or in a file; nothing
// for a null object or one awake.
void ScriptWakeObject(CObject3D* o);
