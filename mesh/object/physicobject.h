// The physics body record embedded in every mesh object, with the trees it
// owns and its current placement. The physics engine gives it its behaviour;
// the mesh object constructs it, releases what it owns and reads its matrices.
#pragma once

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "foundation/vector.h"

class CObject3D;
struct CSpherePartition;

// One box of an oriented-box volume tree.
struct CPOB {
  unsigned char kind;  // 1 node, 2 leaf box, 3 chain box, 4 multi head
  CVector centre;
  CVector axis[3];
  float extentMax[3];
  float extentMin[3];
  CPOB* extra;
  CPOB* first;
  CPOB* second;
  int leafCount;

  // An axis-aligned leaf box of full edge lengths sx, sy, sz centred at the
  // origin; extra and leafCount are left as they are.
  void InitCube(float sx, float sy, float sz);
};

// One sphere of a sphere tree.
struct CSphereNode {
  float centre[3];
  float radius;
  short children[3];
  signed char level;
};

// A bounding-sphere hierarchy; the root is the last node.
struct CSphereTree {
  int count;
  CSphereNode* nodes;  // C allocator
  int levels;

  // Empties the tree (count 0, nodes released); the record itself stays.
  void Free();
};

// Builds a sphere tree's hierarchy over its placed spheres (nodes 0 to count - 1)
// and returns its level count; installed by the physics engine at start-up.
// Until then the placed spheres keep their links at -1 and levels stays 0.
typedef int (*SphereTreeRecursFunction)(CSphereTree* tree, int first, int second);
extern SphereTreeRecursFunction SphereTreeRecursHook;

class CPhysicObject {
 public:
  CPOB* pob;                    // owned volume tree
  CSphereTree* sphereTree;      // owned sphere tree (record allocated with new)
  CSpherePartition* partition;  // owned sphere partition of the mesh
  CObject3D* mesh;              // not owned
  CQuaternion Q;                // current orientation (identity at start)
  CVector Pos;                  // current position (origin at start)

  CPhysicObject();
  ~CPhysicObject();
  CPhysicObject(const CPhysicObject&) = delete;
  CPhysicObject& operator=(const CPhysicObject&) = delete;

  // Releases a volume tree node with its extra, first and second subtrees, in
  // that order, then the node; deep chains are walked without recursion.
  void FreePob(CPOB* node);
  // Releases the sphere tree and the volume tree; partition and mesh are left.
  void Free();
  // Releases every owned member, as the destructor does.
  void Release();

  // The current world matrix: the orientation of Q, then the translation to Pos.
  CMatrix ActualMatrix() const;
  // The current orientation matrix of Q alone.
  CMatrix ActualOrientationMatrix() const;
};
