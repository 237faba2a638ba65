// Navigation boxes: a box-shaped added object for each owner object, named
// after it ("NAV%d" for a world object, "NAVADD%d" for an added one).
#pragma once

// Box modes: the owner's bounding box, the physics builder's box of its
// selected faces, or (0 and above) its box without the faces of that texture.
enum { NAVBOX_BOUNDS = -666, NAVBOX_SELECTED = -777 };

enum NavBoxesResult {
  NAVBOXES_MADE,     // every owner that had faces got its box
  NAVBOXES_NOTHING,  // no current object and no selection
  NAVBOXES_FULL,     // the added table is full: the boxes made so far stay
};

// One box for every selected object of the current table (multiple selection)
// or for the current object, in the scene's added table.
NavBoxesResult NavigationMeshes(int mode);
// The box of one owner (added: 0 world, 1 added) appended to the added table;
// false, nothing appended, for an owner that is not there, one without faces
// for the mode, or a full table.
bool NavMesh(int added, int index, int mode);
