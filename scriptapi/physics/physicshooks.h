// What the physics built-ins reach of the editor, through hooks the editor
// installs at start-up (tests install their own). An unset hook does nothing
// and reads as said.
#pragma once

#include "foundation/vector.h"

class QEL;

struct ScriptPhysicsHooks {
  // The navigation proxy of added object n found when play started (an added
  // object's number), or -1; unset: -1.
  int (*AddedNavigation)(int n);
  // Moves added object n of scene by d against the world; unset: nothing moves.
  void (*MoveAgainstWorld)(QEL* scene, int n, CVector& d);
};
extern ScriptPhysicsHooks SCRIPT_PHYSICS_HOOKS;

// The hook's answer, -1 while it is unset.
int ScriptAddedNavigation(int n);

// Registers the family's drop: an object released by any family first takes
// its collision copy out of the environments (the entry made inert) and frees
// it, and an added object's prop body leaves every environment and is freed.
void RegisterPhysicsDrop();
