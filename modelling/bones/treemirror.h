// Mirrors and scalings of a mesh with its bone tree, key frames included.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class CTree;

// Mirrors the object and its tree through s, which has exactly one negative
// component (the mirror axis): vertices, pivots, positions and key positions
// are multiplied by s and every key rotation (and the current one) becomes
// Euler angles with the mirrored signs, quaternion identity. With `shift` (the
// left Shift key held) the tree is left alone. The faces are turned over,
// normals recomputed, Modified set. False and no change for a scale with no
// negative component or more than one, or an object whose faces name vertices
// outside its array.
bool ApplyScalingTreeMulM(CObject3D* obj, CTree* tree, CVector s, bool shift);
// Scales the object's vertices by s and, with bones, every bone of the tree
// (pivot, position and key positions); an odd number of negative factors turns
// the faces over. Normals recomputed, Modified set. A null tree scales the
// object alone.
void ApplyScalingTree(CObject3D* obj, CTree* tree, const CVector& s, bool bones);
