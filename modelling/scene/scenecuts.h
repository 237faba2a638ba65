// Cuts and moves that work on the scene's tables: the 3 x 3 tiling of an object
// into added objects, and the grounding of impostors on the scene's objects.
#pragma once

class CObject3D;

// Cuts obj (not changed) by two vertical planes across x and two across z,
// spaced a third of (bordx + width) and (bordz + depth) about its box centre,
// and appends each non-empty tile to the scene's added objects, rows of low z
// first, low x first in a row: turned over when obj's Status is above 0, scaled
// by (dimx / width, 1, dimz / depth), tags cleared, Status and Status2 2,
// lowered by lower, no rotation, normals made, Layer the scene's CurrentType.
// Returns the number of tiles appended; -1, with nothing appended, for a null
// object, a face corner outside the vertex array, no width or no depth, or
// fewer than nine free added slots.
int Cutting3x3VerticalPlanes(CObject3D* obj, float bordx, float bordz, float dimx, float dimz, float lower);

// Drops obj vertically onto the ground objects: the world table (the added
// table while TOGGLE_ADDED is set), its selected objects in selection mode,
// else the current one. The nearest face above Coo.y - radius along +y, up to
// Coo.y + 1000, takes the largest local y of obj's reference (the added object
// its Impostor names, itself when that is negative or outside the table);
// with no face there obj moves to Coo.y + 1000 minus that y. A reference
// without vertices leaves obj where it is.
void ResetToGround(CObject3D* obj);
// Grounds every impostor of the added table and every added object one stands
// for, in table order, onto the ground objects as ResetToGround(obj) takes
// them, skipping in selection mode the added objects whose WorldObjectSelected
// flag is set, else (while TOGGLE_ADDED is set) the current added object.
// Nothing for an empty added table.
void ResetToGround();
