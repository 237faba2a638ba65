// The steps the bone built-ins share: a world object's tree, keys within the
// trees' 1024 key frames, the node of an id, the chain from a bone to its
// root, palette matrices, and vertices posed by their first bone.
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"

class CNode;
class CObject3D;
class CTree;

enum { BONE_KEY_FRAMES = 1024 };

// World object wo's tree: null with the world table's message for a bad
// index, null silently when the object has none.
CTree* ScriptWorldTree(int wo, const char* name);
// True when k1 and k2 lie in 0 to 1023; else the Overbounds message (1024).
bool ScriptBoneKeysOk(int k1, int k2, const char* name);
// The tree's node count from its root (0 for an empty tree).
int ScriptNodeCount(CTree* tree);
// The node of id, or null when id is outside 0 to count - 1 or names none.
CNode* ScriptNodeOf(CTree* tree, int id, int count);
// The chain from node to the root computed into the chain buffers; false for
// a chain deeper than 127 bones.
bool ScriptChain(CTree* tree, CNode* node);
// The bone's direction: its posed joint less its parent's (0 for the root).
CVector ScriptChainDirection();
// The palette matrix of id after the tree's palette is filled; false when the
// palette holds no such entry.
bool ScriptPalette(const CTree* tree, int id, CMatrix* out);
// Vertex i of o posed by its first bone's palette matrix; a vertex whose bone
// names no palette entry stays at its local position.
CVector ScriptPosedVertex(const CObject3D* o, const CTree* tree, int i);
// Euler angles in degrees of m.
CVector ScriptEulerDegrees(const CMatrix& m);
// The 3 x 3 part of m applied to v.
CVector ScriptTurn(const CVector& v, const CMatrix& m);

inline void ScriptPut(float* out, const CVector& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
