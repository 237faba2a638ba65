#include "scriptapi/physics/physicshooks.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/physics/deformqueries.h"  // Required for: DeformableSphereReleased()
#include "scriptapi/physics/jointtable.h"
#include "scriptapi/physics/props.h"  // Required for: ScriptMeshInert()
#include "scriptapi/sceneobjects.h"

ScriptPhysicsHooks SCRIPT_PHYSICS_HOOKS = {nullptr, nullptr};

int ScriptAddedNavigation(int n) {
  return SCRIPT_PHYSICS_HOOKS.AddedNavigation ? SCRIPT_PHYSICS_HOOKS.AddedNavigation(n) : -1;
}

namespace {

void DropBody(const QEL* scene, int table, int index, const CObject3D* obj) {
  if (!scene || index < 0 || index >= SCENE_OBJECTS) return;
  QEL* q = const_cast<QEL*>(scene);  // the scene handed to a drop is the one whose table is changing
  const bool added = table == SCRIPT_ADDED_TABLE;
  if ((added ? q->Added[index] : q->World[index]) != obj) return;
  // The object's collision copy collides with nothing from now on, and goes.
  CObject3D*& copy = added ? q->AddedPhysicObjects[index] : q->WorldPhysicObjects[index];
  if (copy) {
    ScriptMeshInert(q, copy);
    DeleteObject(copy);
    copy = nullptr;
  }
  ScriptForgetJointLink(obj);
  if (!added) return;
  DeformableSphereReleased(q, index);
  if (q->AddedBodies[index]) {
    ScriptJointsForgetBody(q, q->AddedBodies[index]);
    q->ReleaseAddedBody(index);
  }
}

}  // namespace

void RegisterPhysicsDrop() { ScriptAddObjectDrop(DropBody); }
