// Transforms of the current or selected objects that the commands use beside
// the per-object moves: group turns, scalings about the local origin, the
// radial scale, the free rotation and the temporary nodes.
#pragma once

#include "editor/selection/bonenodes.h"  // IWYU pragma: export
#include "editor/selection/collision.h"  // IWYU pragma: export

// Turns every selected object of the active table about their common centre.
void RotSelectedWOs(float x, float y, float z);
// Scales the current object about its local origin (with its skeleton).
void ScaleSelectedWOa(float x, float y, float z);
// Scales the current (or every selected) object, then turns its faces over.
void ScaleSelectedWOraw(float x, float y, float z);
// Local y of every vertex grows by its distance from the local y axis.
void RadialScaleSelectedWO(float x, float y, float z);
