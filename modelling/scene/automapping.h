// Automatic and cut mappings on the editor's scene: the box-like mappers of
// all world objects or of one object's selected faces, the mapping butcher's
// new chart slot, and the relaxation of the current object's mapping.
#pragma once

class CObject3D;

// Every world object projected along its faces' nearest sampled directions
// (either side). Objects with a face corner outside their vertices are left
// alone. Returns how many were mapped.
int WorldMapper(float scale);
// The selected faces (all when none is) of world object index, projected
// along the directions they face; the selection is cleared afterwards. False,
// with nothing changed, for an index outside the table, an empty slot or a
// refused object.
bool WorldMapperSingle(int index, float scale);
// The same on added object index; the faces stay selected.
bool WorldMapperSingleA(int index, float scale);
// The object menu's mapper: with multiple selection every flagged object of
// the world table (WorldMapperSingle) or, with TOGGLE_ADDED, of the added
// table (WorldMapperSingleA), else the current object of the active table.
// Returns how many were mapped; 0 means nothing to do.
int ObjectMapper(float scale);

// The mapping butcher in a new texture slot: obj's patches laid out in cells
// (MappingButcher) or in six regions (MappingButcher6F), the chart stored in
// the first free slot and every face given that slot. Returns the slot; -1
// with nothing changed when no slot is free ("Can not insert a new texture.")
// or obj is refused.
int MappingButcher(CObject3D* obj);
int MappingButcher6F(CObject3D* obj);

// Relaxation of the current object's mapping: with multiple selection every
// flagged object of the active table is relaxed whole; otherwise the current
// object, first given vertices of its own on its selected faces when shift is
// set, relaxes its selected faces (selectedFaces set) or its whole mapping.
// Returns how many objects were relaxed.
int MappingDoradoveCurrent(int shift, int selectedFaces);
