// The object copies that undo records keep: the whole object (what Duplicate2
// copies and the object-level values it leaves out), its geometry packed while
// the copy waits in the ring. The packed form keeps every byte of the vertex,
// face and key arrays: waking gives back the arrays as they were taken.
#pragma once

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
// Bytes the packed copies hold.
long long UndoPackedBytes();
