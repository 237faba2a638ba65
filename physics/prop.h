// The physics prop of an impostor or a clone: its body and an optional collision mesh.
#pragma once

class CObject3D;
class CPhysicObject;

struct CPhysicProp {
  CPhysicObject* Body;   // owned: volume tree, sphere tree and partition
  CObject3D* Collision;  // owned collision mesh, null when none
};

// Releases the body, the collision mesh and the record itself; null does nothing.
void FreePhysicProp(CPhysicProp* prop);
