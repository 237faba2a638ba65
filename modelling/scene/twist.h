// Twisting the object being edited.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// Twist (first, second degrees, axis) of the current object: the current added
// object while TOGGLE_ADDED is set, else the current world object. False, with
// everything unchanged, for a current index outside its table or an empty slot.
bool Twist(float first, float second, CVector axis);
