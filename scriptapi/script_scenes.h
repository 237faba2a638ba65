// Secondary scenes as the scene scripts keep them: freeing one slot of SCENES,
// the resting state of a scene loaded to run beside the main one, and the name of
// the secondary file whose script failed.
#pragma once

class QEL;

// Name of the secondary scene file whose script raised the pending run-time
// error; null when none did.
extern char* SECONDARIES_RUNTIME_FLAG;

enum { SECONDARY_STACK = 8 };
// The slots whose script functions are running, innermost last: a call into a
// slot pushes its number before and pops it after.
extern int stackSecondaries[SECONDARY_STACK];
extern int nstackSecondaries;

// Frees the secondary scene of the slot: it leaves the drawing lists of Scene and
// ActualScene, then its scene, containers and program are destroyed unless a tab
// lent them (lentByTab: the record alone goes) or another slot still holds them;
// object blocks shared with another slot are only forgotten, and so are the
// objects a borrowedObjects slot lends from the acting scene. Freeing the owner of
// duplicates (records with sourceSlot naming it) hands scene, program and
// containers to the first of them. The slot becomes null. Nothing for an empty
// or out-of-range slot.
void freeSecondaryScene(int slot);

// Whether freeing the slot would free code or data in use: its number is on
// stackSecondaries, its scene acts, or its program is still compiling.
bool SecondarySceneInUse(int slot);

// Frees every slot in order, skipping (with a log line) the ones in use.
void ClearSecondaryScenes();

// Puts a freshly loaded secondary scene at rest before its script runs: the
// start pose of its key frames recorded, every object visible, each object's
// matrix rebuilt from its rotation and position, the settings 33 and 31, and the
// added objects' transform flags cleared. Nothing for null.
void LoadInitScene(QEL* scene);
