// Surface thickness on an object of the editor's scene.
#pragma once

// Replaces object n of the active table (the added table while TOGGLE_ADDED is
// set, else the world table) with its shell of the given factor: an added
// object as it is, a world object turned over first when its Status is 0. The
// shell takes the scene's current object kind, Status 2 and Status2 2, and the
// old object is released. False, with the table unchanged, for an index
// outside the table, an empty slot or a shell that cannot be built.
bool AddThicknessToObject(int n, float factor);
