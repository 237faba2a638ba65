// Scalings of the current object that keep the objects inside it (its
// connected groups of selected faces) at their size.
#pragma once

// The selected groups of the current object of the active table move as
// growing the object by (x, y, z) as added half sizes would move them (their
// foot when s, the left Shift state, is 1; their centroid otherwise), keeping
// their size; its level-of-detail copy follows. False when nothing was done:
// no current object, or no face (or every face) selected.
bool ScaleKeepingInsideObjects(float x, float y, float z, int s);
