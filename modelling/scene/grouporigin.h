// One common origin for the objects selected in multiple-selection mode, and
// the horizontal bounding centre of each, on the table TOGGLE_ADDED chooses
// (1 the added table, 0 the world table). The scaling of the group's
// positions is in groupscale.h.
#pragma once

class QEL;

// Every selected object takes one origin without moving in the world: its
// vertices, normals and key frames are re-expressed about the pivot, its
// position becomes the pivot and its rotation 0 (Modified set). The pivot is
// the mean of the world vertex positions of all selected objects (with shift,
// the position of the object at the scene's selected index), the centre of
// their joint box, or the centre of that box's face at the largest y (ground)
// or at the smallest y (upper). Only the centre form on the world table moves
// the objects' bone trees along, by old position - pivot. False, with nothing
// changed, for a null scene, an empty table, no vertex in any selected object,
// or, with shift, no object at the selected index.
bool CenterGroupObjects(QEL* scene, bool shift);
bool BoundCenterGroupObjects(QEL* scene);
bool GroundGroupObjects(QEL* scene);
bool UpperGroupObjects(QEL* scene);

// "Bound Horizontal" on every selected object, in index order: rotation baked
// in, origin over the middle of its box in x and z (BoundHorizontal). Returns
// the number of objects changed.
int BoundHorizontalGroupObjects(QEL* scene);
