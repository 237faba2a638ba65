// The body/body test chosen by the two shape kinds.
#include "physics/physic.h"

namespace {

// The root of a body's sphere tree, or -1 when it has none.
int TreeRoot(const CPhysicObject* b) {
  if (!b->sphereTree || !b->sphereTree->nodes || b->sphereTree->count <= 0) return -1;
  return b->sphereTree->count - 1;
}

}  // namespace

int CPhysic::IsObj1CollidingObj2(int b1, int b2, int mode, int slot) {
  if (b1 < 0 || b2 < 0 || b1 >= nObjects || b2 >= nObjects || slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  CPhysicObject* o1 = objects[b1];
  CPhysicObject* o2 = objects[b2];
  if (!o1 || !o2) return 0;
  const int k1 = o1->type, k2 = o2->type;
  // Shapes whose data is missing meet nothing.
  const auto ready = [](const CPhysicObject* o) {
    switch (o->type) {
      case PHYSIC_POB:
      case PHYSIC_MESH:
        return o->pob != nullptr;
      case PHYSIC_SPHERE_TREE:
        return TreeRoot(o) >= 0;
      case PHYSIC_CUBE:
      case PHYSIC_SPHERE:
      case PHYSIC_CYLINDER:
        return true;
      default:
        return false;
    }
  };
  if (!ready(o1) || !ready(o2)) return 0;
  const bool pob2 = k2 == PHYSIC_POB || k2 == PHYSIC_MESH;
  switch (k1) {
    case PHYSIC_CUBE:
      if (k2 == PHYSIC_CUBE) return IsCube1CollidingCube2(b1, b2, mode, slot);
      if (k2 == PHYSIC_SPHERE) return IsCube1CollidingSphere2(b1, b2, mode, slot);
      if (k2 == PHYSIC_POB) return IsCube1CollidingPob2(b1, b2, o2->pob, mode, slot);
      return 0;
    case PHYSIC_SPHERE:
      if (k2 == PHYSIC_CUBE) return IsSphere1CollidingCube2(b1, b2, mode, slot);
      if (k2 == PHYSIC_SPHERE) return IsSphere1CollidingSphere2(b1, b2, mode, slot);
      if (pob2) return IsSphere1CollidingPob2(b1, b2, o2->pob, mode, slot);
      if (k2 == PHYSIC_SPHERE_TREE) return IsSphere1CollidingSphereTree2(b1, b2, TreeRoot(o2), mode, slot);
      if (k2 == PHYSIC_CYLINDER) {
        // Tested from the cylinder's side, then turned to read from the sphere's.
        CContactList& list = contacts[slot];
        const int before = list.Count();
        const int r = IsCylinder1CollidingBall2(b2, b1, o1->position, o1->radius, mode, slot);
        if (mode != 0)
          for (int i = before; i < list.Count(); ++i) {
            list[i].normal = list[i].normal * -1.0f;
            list[i].other = b2;
          }
        return r;
      }
      return 0;
    case PHYSIC_POB:
      if (k2 == PHYSIC_CUBE) return IsPob1CollidingCube2(b1, b2, o1->pob, mode, slot);
      if (k2 == PHYSIC_SPHERE) return IsPob1CollidingSphere2(b1, b2, o1->pob, mode, slot);
      if (pob2) return IsPob1CollidingPob2(b1, b2, o1->pob, o2->pob, mode, slot, 0);
      if (k2 == PHYSIC_SPHERE_TREE) return IsPob1CollidingSphereTree2(b1, b2, o1->pob, TreeRoot(o2), mode, slot);
      if (k2 == PHYSIC_CYLINDER) return IsPob1CollidingCylinder2(b1, b2, o1->pob, mode, slot);
      return 0;
    case PHYSIC_SPHERE_TREE:
      if (k2 == PHYSIC_SPHERE) return IsSphereTree1CollidingSphere2(b1, b2, TreeRoot(o1), mode, slot);
      if (k2 == PHYSIC_POB) return IsSphereTree1CollidingPob2(b1, b2, TreeRoot(o1), o2->pob, mode, slot);
      if (k2 == PHYSIC_CYLINDER) return IsSphereTree1CollidingCylinder2(b1, b2, TreeRoot(o1), mode, slot);
      if (k2 == PHYSIC_SPHERE_TREE) {
        // The closing boxes first, when both trees have one.
        if (!o1->pob || !o2->pob) return 0;
        if (!IsPobClosing1CollidingPobClosing2(b1, b2, o1->pob, o2->pob, 0, slot)) return 0;
        return IsSphereTree1CollidingSphereTree2(b1, b2, TreeRoot(o1), TreeRoot(o2), mode, slot, 0);
      }
      return 0;
    case PHYSIC_CYLINDER:
      if (k2 == PHYSIC_SPHERE) return IsCylinder1CollidingBall2(b1, b2, o2->position, o2->radius, mode, slot);
      if (k2 == PHYSIC_SPHERE_TREE) return IsCylinder1CollidingSphereTree2(b1, b2, TreeRoot(o2), mode, slot);
      if (k2 == PHYSIC_POB) return IsCylinder1CollidingPob2(b1, b2, o2->pob, mode, slot);
      if (k2 == PHYSIC_CYLINDER) return IsCylinder1CollidingCylinder2(b1, b2, mode, slot);
      return 0;
    case PHYSIC_MESH:
      if (k2 == PHYSIC_SPHERE) return IsPob1CollidingSphere2(b1, b2, o1->pob, mode, slot);
      if (k2 == PHYSIC_POB) return IsPob1CollidingPob2(b1, b2, o1->pob, o2->pob, mode, slot, 0);
      if (k2 == PHYSIC_MESH) {
        if (!o1->fullMesh || !o2->fullMesh)
          return IsPobClosing1CollidingPobClosing2(b1, b2, o1->pob, o2->pob, mode, slot);
        if (!IsPobClosing1CollidingPobClosing2(b1, b2, o1->pob, o2->pob, 0, slot)) return 0;
        return IsObject1CollidingObject2(b1, b2, mode, slot);
      }
      return 0;
    default:
      return 0;
  }
}
