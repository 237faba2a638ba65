// Secondary scenes as the scene scripts keep them: freeing one slot of SCENES,
// the resting state of a scene loaded to run beside the main one, and the name of
// the secondary file whose script failed.
#pragma once

class QEL;

// Name of the secondary scene file whose script raised the pending run-time
// error; null when none did.
extern char* SECONDARIES_RUNTIME_FLAG;

// Frees the secondary scene of the slot: it leaves the drawing lists of Scene and
// ActualScene, then its scene, containers and program are destroyed unless a tab
// lent them (lentByTab: the record alone goes) or another slot still holds them;
// object blocks shared with another slot are only forgotten. The slot becomes
// null. Nothing for an empty or out-of-range slot.
void freeSecondaryScene(int slot);

// Puts a freshly loaded secondary scene at rest before its script runs: the
// start pose of its key frames recorded, every object visible, each object's
// matrix rebuilt from its rotation and position, the settings 33 and 31, and the
// added objects' transform flags cleared. Nothing for null.
void LoadInitScene(QEL* scene);
