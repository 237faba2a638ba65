// Placement of a mesh object for the shadow and light-projection operations.
#include "render/placement.h"

#include "mesh/object/object3d.h"
#include "render/backend.h"  // Required for: RenderOpenGL()

void PlaceObject(CObject3D* obj, const CObject3D* stored, CMatrix* world, CMatrix* orientation) {
  if (!RenderOpenGL() && (obj->Flags & 0x100)) {
    *world = obj->Physic.ActualMatrix();
    *orientation = obj->Physic.ActualOrientationMatrix();
    return;
  }
  if (stored && (stored->Flags & 0x200)) {
    *world = stored->M;
    *orientation = stored->MR;
    return;
  }
  world->Id();
  world->RotationDegre(obj->Rot);
  *orientation = *world;
  world->Translation(obj->Coo);
}
