// Transforms of the current or selected objects that the commands use beside
// the per-object moves: group turns, scalings about the local origin (with a
// bone tree when the object has one) and the radial scale.
#pragma once

#include "editor/selection/bonenodes.h"  // IWYU pragma: export
#include "editor/selection/collision.h"  // IWYU pragma: export

class CObject3D;
class CTree;
struct CVector;

// Turns every selected object of the active table about their common centre;
// while Return is held the turn goes into the vertices and the angles become 0.
void RotSelectedWOs(float x, float y, float z);
// Scales the current object about its local origin (with its skeleton).
void ScaleSelectedWOa(float x, float y, float z);
// Scales the current (or every selected) object, then turns its faces over.
void ScaleSelectedWOraw(float x, float y, float z);
// Scales a skinned world object by the factors s: its bones (pivots, second
// positions and key positions; not while left Shift is held) and its vertices.
// The faces turn over only when an odd number of factors is negative.
void ApplyScalingTree(CObject3D* o, CTree* tree, const CVector& s);
// Local y of every vertex grows by its distance from the local y axis.
void RadialScaleSelectedWO(float x, float y, float z);
