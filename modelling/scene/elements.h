// Edge extrusion and element dissociation of the object being edited: the
// current object of the added table while TOGGLE_ADDED is set, else of the
// world table.
#pragma once

// Copies the selected vertices (vertex tag2) and joins every edge whose two
// ends are selected to its copy by two faces, a strip of zero width mapped as
// a square of the edge's mapping length; edges inside a selected area are
// taken too, once per face that holds them. The copies become the selection.
// False with nothing changed for an index outside the table, an empty slot or
// fewer than two selected vertices (faces with a negative corner are dropped
// first all the same).
bool ExtrudeEdges();

// Replaces the edited object (in multiple-selection mode, every selected object
// of its table) by one new object per connected element, named "ELEMENTS",
// appended to the table and selected, with multiple selection on. An object of
// one element gives one piece, one without faces none. The number of pieces
// appended; -1, with nothing changed, for an index outside the table, an empty
// slot, or pieces that would not fit the table once the deletion is done.
int DissociateElements();
