// Navigation meshes joining the global scene's added objects.
#include "scene/navmeshappend.h"

#include <stdio.h>  // Required for: snprintf

#include "mesh/object/object3d.h"
#include "physics/navmesh.h"
#include "scene/qel.h"

bool AppendNavMesh(CObject3D* result, int index, int added) {
  QEL& q = Scene;
  if (!result || q.nbAdded < 0 || q.nbAdded >= SCENE_OBJECTS) return false;
  snprintf(result->Name, sizeof result->Name, added ? "NAVADD%d" : "NAV%d", index);
  result->Status = 2;
  result->Status2 = 10;
  result->Layer = q.CurrentType;
  result->Modified = 1;
  q.Added[q.nbAdded++] = result;
  return true;
}

void SceneInstallHooks() { NavMeshAppendHook = AppendNavMesh; }
