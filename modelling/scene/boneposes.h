// World-object forms of the pose tools: the winds in the scene's vertex
// selection mode, and the reversal of a range of a world object's bone keys.
#pragma once

struct CMatrix;
class CObject3D;

// The kernels with the scene's vertex selection mode.
void CalculatePosesWind(CObject3D* obj, CMatrix* m, int count);
void CalculatePosesWind2(CObject3D* obj, CMatrix* m, int count);

// Reverses keys start to end - 1 (clamped to 0..1024) of the tree of world
// object `object`; nothing for an index that names no world object or an
// object without a tree.
void InvertAnimBones(int object, int start, int end);
