// The step actions of the shaping path: the eighteen move, turn and grow steps
// of the transform commands applied to the path or to its tagged points.
#pragma once

#include "foundation/matrix.h"  // Required for: CMatrix
#include "foundation/vector.h"  // Required for: CVector

// Point `index` of the path becomes (P - centre) * m + centre (nothing for an
// index outside the path).
void muly(int index, CVector centre, CMatrix m);
// One step of action 0 to 17 (moves 0-5, turns 6-11, scalings 12-17, minus
// x, plus x, minus y ... in each family), on the tagged points in point-edit
// mode, else on every point; then consumes the left button's click.
void DoACTShaping(int action);
