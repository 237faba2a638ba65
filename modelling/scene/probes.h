// The vertical settling and the flat-drawing toggle on the objects of the
// scene's tables.
#pragma once

// "Flatten Vertical": FlattenVerticalPose on the current object (Scene.Focus)
// of the added table when TOGGLE_ADDED is set, else of the world table. False,
// nothing done, for an index outside the table or an empty slot.
bool FlattenVerticalCurrent();

// "Toggle Draw Flat": in multiple selection (TOGGLE_SELECTION) ToggleDrawFlat on
// every object of the active table (added when TOGGLE_ADDED is set, else world)
// whose WorldObjectSelected entry is set, otherwise on the current object.
// Returns the number of objects toggled (0 for an index outside the table or an
// empty slot).
int ToggleDrawFlatCurrent();
