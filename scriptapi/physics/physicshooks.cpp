#include "scriptapi/physics/physicshooks.h"

ScriptPhysicsHooks SCRIPT_PHYSICS_HOOKS = {nullptr};

int ScriptAddedNavigation(int n) {
  return SCRIPT_PHYSICS_HOOKS.AddedNavigation ? SCRIPT_PHYSICS_HOOKS.AddedNavigation(n) : -1;
}
