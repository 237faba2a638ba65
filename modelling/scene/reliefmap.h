// The relief image of the distance from one object's surface to another's,
// written beside the editor as "relief.png".
#pragma once

class CObject3D;

// Writes the grey RELIEF_SIZE x RELIEF_SIZE image of ReliefGrey(ReliefDistances
// (probed, reference)) as a PNG (filter 0) to "<ExecutablePath>/relief.png".
// The probed object is not changed; both objects are placed. False, with no
// file written, for a null object, a path that does not fit its buffer or a
// failed allocation (a failed write is not told).
bool SubstractDiff(CObject3D* probed, CObject3D* reference);

// The editor's relief command: with the world table active (TOGGLE_ADDED 0),
// SubstractDiff of the current world object (Scene.Focus) against the one
// selected before it (Scene.FocusOld). False, doing nothing, for the added
// table, equal indices, an index outside the world table or an empty slot.
bool SubstractDiffCurrent();
