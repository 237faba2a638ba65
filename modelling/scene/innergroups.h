// The inner-group commands on the editor's scene: in multiple-selection mode
// every selected object of the active table as a whole, otherwise the groups
// of faces inside its current object (the added table when TOGGLE_ADDED).
#pragma once

class CObject3D;

// The current object (Scene.Focus) of the active table, or null for an index
// outside the table or an empty slot.
CObject3D* CurrentInsideObject();

// Selected objects are re-centred (Centered, the shift added to Coo) and
// scaled by s; otherwise the current object's groups are scaled by s about
// the pivot of the mode (ScaleInsideGroups). False when nothing was done: an
// index outside the table, an empty slot, or an object the kernel refuses.
bool BasicScaleInsideObjects(float s, int mode);
// The same with a random factor InsideRandomFactor(a): one draw per selected
// object after its re-centring, or n + 1 draws for the groups.
bool BasicScaleInsideObjectsRandom(float a, int mode);
// Selected objects are re-centred with CenteredVertical (bottom when mode is
// 1); groups are scaled about their bottom or top centre.
bool BasicScaleInsideObjectsVertical(float s, int mode);
bool BasicScaleInsideObjectsRandomVertical(float a, int mode);
// Selected objects are re-centred and turned about y by InsideRandomFactor(a)
// degrees; otherwise the current object's groups turn (RotateInsideGroups).
bool BasicRotationInsideObjectsRandom(float a, int flag);
