// Rebuilding scene objects from groups of their faces: regrouping by texture,
// detaching by quarters or by connected groups, and removing faceless objects.
// The flag added names the added table when non-zero, else the world table.
#pragma once

// Object index of the table rebuilt as its faces grouped by texture number
// (RegroupByTexture). Nothing for an index outside the table or an empty slot.
void RemodelizeTex(int index, int added);

// Object index (made the current object) replaced by up to four new objects,
// appended in quarter order: each coplanar region, centred on the object's box
// centre, goes with the x-z quarter its first face lies in. The number of
// objects appended; -1 with nothing changed for an index outside the table,
// an empty slot, an object without faces or with a face corner outside its
// vertex array, or quarters that would not fit the table.
int DetachQuads(int index, int added);

// The current object of the table TOGGLE_ADDED names replaced by one selected
// object named "DETACH" per group of faces connected through coinciding
// edges, in the order of their lowest face. The number appended; -1 with
// nothing changed in the cases of DetachQuads.
int DetachAllFacesGroupingSelected();

// Deletes the world and then the added objects without faces, one pass over
// each table (an object moved into a freed slot is not looked at again).
// Returns the added count afterwards.
int CleanAll();
