// Bone chains and inverse kinematics: the chain from a bone up to its tree's
// root, its matrices, posed positions and lengths, and the cyclic coordinate
// descent that turns the bones above a bone so that it reaches a point.
// The chain state belongs to the calling thread; callers read it right after
// their own chain computation.
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"

class CNode;
class CTree;

enum { IK_CHAIN_CAPACITY = 128 };

// Chain matrices, identity in every entry when a thread first reads them
// (constant-initialised: no guard on each thread-local read).
struct CChainMatrices {
  CMatrix m[IK_CHAIN_CAPACITY] = {};
  constexpr CChainMatrices() {
    for (int k = 0; k < IK_CHAIN_CAPACITY; ++k)
      for (int d = 0; d < 16; d += 5) m[k].m[d] = 1.0f;
  }
  CMatrix& operator[](int k) { return m[k]; }
  const CMatrix& operator[](int k) const { return m[k]; }
};

// Entry 0 the bone of interest, each next one the Prev of the one before, the
// last one used the tree's Root.
extern thread_local CNode* listnode[IK_CHAIN_CAPACITY];
// Entries in use (root included); a chain holds at most 127 bones.
extern thread_local int nlist;
// Entry k: chain bone k's placement in the tree's coordinates.
extern thread_local CChainMatrices Ms;
// Entry k: chain bone k's posed pivot.
extern thread_local CVector positions[IK_CHAIN_CAPACITY];
// Entry k: the distance between positions k and k + 1.
extern thread_local float lengths[IK_CHAIN_CAPACITY];

// Fills listnode and nlist from `bone` up through Prev to `root` (or to the
// first bone without a parent) and returns nlist. A chain over 127 bones, or a
// null bone, gives nlist 0.
int BuildBoneChain(CNode* bone, CNode* root);

// Ms, positions and lengths of the chain with each bone's full local matrix.
// Nothing happens unless nlist is 1 to 127.
void CalcMatricesAndLengths();
// The same with the root's entry fixed at identity and the local matrices
// without scale and alteration (the solver's form).
void CalcMatricesAndLengthsIC();

// Moves bone `id` towards its position + 8 x (dx, dy, dz) by turning the
// quaternions of the bones above it (10 sweeps at most).
void DoInverseCinematic(CTree* tree, int id, float dx, float dy, float dz);
// The same towards its position - (dx, dy, dz).
void DoInverseCinematicNoScale(CTree* tree, int id, float dx, float dy, float dz);

// -1 for values up to 0, else 1.
int sign(int v);
// 1 for values above 0, else -1.
float sign(float v);
