// The object copies that undo records keep: the whole object (what Duplicate2
// copies and the object-level values it leaves out), its geometry packed while
// the copy waits in the ring. The packed form keeps every byte of the vertex,
// face and key arrays: waking gives back the arrays as they were taken.
#pragma once

#include <stddef.h>  // Required for: size_t

class CObject3D;

// A copy of o, awake; null for a null object.
CObject3D* UndoCopy(CObject3D* o);
// A copy of o with its geometry packed (awake when packing runs out of memory).
CObject3D* UndoAsleepCopy(CObject3D* o);
// Packs an awake copy's geometry; false (the copy left awake) without memory.
bool UndoSleep(CObject3D* copy);
// Gives a packed copy its arrays back; nothing for an awake one.
void UndoWake(CObject3D* copy);
bool UndoAsleep(const CObject3D* copy);
// True when the copy (asleep or awake) holds what a scene file keeps of live:
// the values and the vertices' positions and mapping, the faces' corners,
// textures and marks, the keys' positions; skin: the vertices' bone indices
// and weights too.
bool UndoCopySame(const CObject3D* copy, const CObject3D* live, bool added, bool skin);
// h with n bytes mixed in (a digest, not a checksum meant to last).
unsigned long long UndoDigestBytes(unsigned long long h, const void* data, size_t n);
// A digest of the values a scene file keeps of a world (added) object besides
// its arrays; withArrays: the arrays' addresses and counts too (the same
// object unchanged keeps its digest); withPlacement: its position and rotation.
unsigned long long UndoObjectDigest(const CObject3D* o, bool added, bool withArrays, bool withPlacement = true);
// Bytes the packed copies hold.
long long UndoPackedBytes();
