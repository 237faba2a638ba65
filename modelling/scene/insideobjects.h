// Scalings of the current object that keep the objects inside it (its
// connected groups of tagged faces) at their size.
#pragma once

// The current object of the active table grows by (x, y, z) as added extents
// while its inner groups only move; s is the left Shift state. False when
// nothing was done: the inner-group scaling is not available yet.
bool ScaleKeepingInsideObjects(float x, float y, float z, int s);
