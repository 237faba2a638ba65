#include "scriptapi/physics/physicshooks.h"

#include "scene/qel.h"
#include "scriptapi/sceneobjects.h"

ScriptPhysicsHooks SCRIPT_PHYSICS_HOOKS = {nullptr};

int ScriptAddedNavigation(int n) {
  return SCRIPT_PHYSICS_HOOKS.AddedNavigation ? SCRIPT_PHYSICS_HOOKS.AddedNavigation(n) : -1;
}

namespace {

void DropBody(const QEL* scene, int table, int index, const CObject3D* obj) {
  if (!scene || table != SCRIPT_ADDED_TABLE || index < 0 || index >= SCENE_OBJECTS) return;
  if (scene->Added[index] != obj || !scene->AddedBodies[index]) return;
  // The scene handed to a drop is the one whose table is changing.
  const_cast<QEL*>(scene)->ReleaseAddedBody(index);
}

}  // namespace

void RegisterPhysicsDrop() { ScriptAddObjectDrop(DropBody); }
