// Release of physics props.
#include "physics/prop.h"

#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"

void FreePhysicProp(CPhysicProp* prop) {
  if (!prop) return;
  if (prop->Body) {
    prop->Body->Release();
    delete prop->Body;
    prop->Body = nullptr;
  }
  if (prop->Collision) {
    DeleteObject(prop->Collision);
    prop->Collision = nullptr;
  }
  delete prop;
}
