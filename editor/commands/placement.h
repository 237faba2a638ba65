// Where a new object goes: the creation point, moved onto, under the top of or
// onto the bottom of the current object as the generator parameters say.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// LOCAL_CREATE_OBJECT plus the offset the generator parameters (PGEdit) give
// relative to the current object of the active table: its position
// (application 0), its position with y = box top - dy / 2 (1) or box bottom +
// dy / 2 (2), dy / 2 in integers. Without a current object the offset is 0.
// The current object is placed (Calculate) and its box (Mini, Maxi) refreshed
// from its world positions.
CVector ProcessGenerateParameters();
// The same on one table: world objects while TOGGLE_ADDED is 0, added objects
// while it is exactly 1; otherwise there is no current object.
CVector ProcessGenerateParametersWorld();
CVector ProcessGenerateParametersAdded();
// The creation point alone, as for no current object (the generator dialog
// first, when its ask switch is on): what pastes add to the copied positions,
// so that a paste does not move by the object the previous paste selected.
CVector CreationPoint();
