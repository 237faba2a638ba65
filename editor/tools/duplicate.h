// Duplication in place: the selected faces of the current object, its tagged
// vertices as loose points, or the current or selected objects into new slots.
#pragma once

// Face-edit mode: the selected faces are copied into the object and the copies
// become the selection. Vertex-edit mode: the tagged vertices are copied as
// loose tagged vertices. Otherwise the current object (or, with a multiple
// selection, every selected one) is appended to its table; a full table is
// refused. Copied vertices take their source vertex's key-frame records.
void ActDuplcate();
