// Construction and release of the physics body embedded in mesh objects.
#include "mesh/object/physicobject.h"

#include <stdlib.h>  // Required for: free()

#include <vector>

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

void CPOB::InitCube(float sx, float sy, float sz) {
  axis[0].Init(1, 0, 0);
  axis[1].Init(0, 1, 0);
  axis[2].Init(0, 0, 1);
  centre.Init(0, 0, 0);
  const float h[3] = {sx / 2, sy / 2, sz / 2};
  for (int k = 0; k < 3; ++k) {
    extentMax[k] = h[k];
    extentMin[k] = -h[k];
  }
  first = second = nullptr;
  kind = 2;
}

void CPhysicObject::FreePob(CPOB* node) {
  // Each entry is a node and how many of its links (extra, first, second) have
  // been taken; a node goes once all three are released.
  struct Entry {
    CPOB* node;
    int next;
  };
  std::vector<Entry> stack;
  if (node) stack.push_back({node, 0});
  while (!stack.empty()) {
    Entry& e = stack.back();
    if (e.next == 3) {
      delete e.node;
      stack.pop_back();
      continue;
    }
    CPOB* const links[3] = {e.node->extra, e.node->first, e.node->second};
    CPOB* child = links[e.next++];
    if (child) stack.push_back({child, 0});
  }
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
