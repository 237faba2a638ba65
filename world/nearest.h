// The nearest object of a table to a point, other than a given one.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Index of the object of table[0 .. count - 1], other than `index`, whose
// position is nearest p (the first of equals wins); -1 when there is none
// closer than 10,000,000.
// Null entries are skipped; a count below 0 counts as 0.
int WorldObjectNearest(CObject3D* const* table, int count, int index, CVector p);
