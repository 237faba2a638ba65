// Construction and release of the physics body embedded in mesh objects.
#include "mesh/object/physicobject.h"

#include <stdlib.h>  // Required for: free()

#include "mesh/collision/spherepartition.h"

void CSphereTree::Free() {
  count = 0;
  free(nodes);
  nodes = nullptr;
}

CPhysicObject::CPhysicObject() : pob(nullptr), sphereTree(nullptr), partition(nullptr), mesh(nullptr) {
  Q.Id();
  Pos.Init(0, 0, 0);
}

CPhysicObject::~CPhysicObject() { Release(); }

void CPhysicObject::FreePob(CPOB* node) {
  if (!node) return;
  FreePob(node->extra);
  FreePob(node->first);
  FreePob(node->second);
  delete node;
}

void CPhysicObject::Free() {
  if (sphereTree) {
    sphereTree->Free();
    delete sphereTree;
    sphereTree = nullptr;
  }
  FreePob(pob);
  pob = nullptr;
}

void CPhysicObject::Release() {
  Free();
  delete partition;
  partition = nullptr;
}

CMatrix CPhysicObject::ActualOrientationMatrix() const {
  CMatrix r;
  r.Id();
  r.OrientationQuaternion(Q);
  return r;
}

CMatrix CPhysicObject::ActualMatrix() const {
  CMatrix m = ActualOrientationMatrix();
  m.Translation(Pos);
  return m;
}
