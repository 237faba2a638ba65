// What the physics built-ins reach of the editor, through hooks the editor
// installs at start-up (tests install their own). An unset hook does nothing
// and reads as said.
#pragma once

struct ScriptPhysicsHooks {
  // The navigation proxy of added object n found when play started (an added
  // object's number), or -1; unset: -1.
  int (*AddedNavigation)(int n);
};
extern ScriptPhysicsHooks SCRIPT_PHYSICS_HOOKS;

// The hook's answer, -1 while it is unset.
int ScriptAddedNavigation(int n);

// Registers the family's drop: an added object released by any family first
// takes its prop body out of every environment and frees it.
void RegisterPhysicsDrop();
