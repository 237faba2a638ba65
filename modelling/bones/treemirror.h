// Mirrors and scalings of a mesh with its bone tree, key frames included.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class CTree;

// Scales the object and its tree by s, turning the bones' key rotations for a
// mirror. False when nothing was done: the key-frame mirror is not available
// yet.
bool ApplyScalingTreeMulM(CObject3D* obj, CTree* tree, CVector s);
// Scales the object's vertices by s and, with bones, every bone of the tree
// (pivot, position and key positions); an odd number of negative factors turns
// the faces over. Normals recomputed, Modified set. A null tree scales the
// object alone.
void ApplyScalingTree(CObject3D* obj, CTree* tree, const CVector& s, bool bones);
