// Scalings of the current object that keep the objects inside it at their size.
#include "modelling/scene/insideobjects.h"

#include "mesh/object/object3d.h"
#include "modelling/groups/innergroups.h"  // Required for: ScaleKeepingInsideObjectsBasic()
#include "modelling/scene/innergroups.h"   // Required for: CurrentInsideObject()

bool ScaleKeepingInsideObjects(float x, float y, float z, int s) {
  CObject3D* o = CurrentInsideObject();
  if (!ScaleKeepingInsideObjectsBasic(o, x, y, z, s)) return false;
  if (o->child) ScaleKeepingInsideObjectsBasic(o->child, x, y, z, s);
  return true;
}
