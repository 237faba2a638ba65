// Putting a copy of another object (a bank object, the replicate) in the place
// of an object of the active table.
#pragma once

class CObject3D;
class QEL;

// Slot i of the active table gets a copy of source (Inverse2 when reversed,
// else Duplicate2) with the old object's name, position, rotation, attribute
// value and group, its face marks cleared and its changed flag set; the old
// object is released. The copy, or null with nothing changed when the slot is
// empty, the source null or the copy cannot be made.
CObject3D* ReplaceByCopy(QEL* scene, int i, CObject3D* source, bool reversed);
