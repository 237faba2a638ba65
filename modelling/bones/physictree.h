// Bone trees driven by a rigid-body step: every bone a body with angular and
// linear velocity, every parent-child link a joint tying the child to a point
// of its parent; one dense solve of all velocities, the rotations integrated
// over the step and written into a pose key, the state kept in a second key.
#pragma once

#include <vector>

#include "foundation/matrix_mxn.h"  // Required for: CMatrix_MxN
#include "foundation/vector.h"      // Required for: CVector

class CTree;
class CNode;

// Whether the root's pose key takes the simulated rotation (true at start).
extern bool CalculatePhysicBonesTreeRoot;

// The largest tree a step takes: its system has 6 N + 4 (N - 1) unknowns.
enum { PHYSIC_TREE_NODES = 128 };

enum PhysicTreeResult {
  PHYSIC_TREE_DONE = 0,
  PHYSIC_TREE_TOO_LARGE = -1,  // more than PHYSIC_TREE_NODES bones
  PHYSIC_TREE_GAP = -2,        // an id below the count holds no bone
  PHYSIC_TREE_BAD_KEY = -3,    // key or vit outside 0..1023
};

// One step with pose key `key` and state key `vit`: node 0 driven by move,
// gravity added to the other nodes' linear velocities, weights momentum
// (angular) and velocity (linear); base non-zero gives node 0's links a bone of
// rest length along its rotated y axis, base 2 or more puts the identity in the
// root's pose key. Nodes with two or more children keep both keys. A refused
// tree (see the results) is left as it was; an empty tree is done at once.
int CalculatePhysicBonesTree(CTree* tree, int key, int vit, const CVector& move, float dt, int base, float momentum,
                             float velocity, const CVector& gravity);

// The step in its three stages. The system of one step: the bones by id, the
// dense matrix and the right-hand side (A empty when there is nothing to solve).
struct PhysicTreeSystem {
  std::vector<CNode*> nodes;
  CMatrix_MxN A, b;
};
// Builds the system from the state key vit; the results as above, the system
// left empty on any but PHYSIC_TREE_DONE.
int AssemblePhysicTree(CTree* tree, int key, int vit, const CVector& move, int base, float momentum, float velocity,
                       const CVector& gravity, PhysicTreeSystem* out);
// Writes the pose key and the state key from the solution x (6 values a bone first).
void ApplyPhysicTree(const CTree* tree, const PhysicTreeSystem& system, const float* x, int key, int vit, float dt,
                     int base);
