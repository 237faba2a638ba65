// Chart bakings stored in the editor scene's first free texture slot: the
// reference baking (with its bump map when CalculateBumpMapColorRef is on), the
// fixed-resolution baking and the mapping transfer onto the reference's slots.
#pragma once

class CObject3D;

// Job records of the reference baking: min(cores, 32) x 6 once the first
// baking ran (-1 before); its renderers are a sixth of them.
extern int COLREF_NB;

// The reference's look baked into a new slot that the target then uses: true
// when at least one chart was made. False, with the target and the slots
// unchanged: a null object, a corner outside a vertex array, a target without
// faces or whose every chart is abandoned, more than 32,767 charts, no memory,
// or no free slot ("Can not insert a new texture.", checked first).
bool GenerateTextureFromVerticesColorRef(CObject3D* target, CObject3D* reference);
// The same on an explicit number of renderers (1 to 32).
bool GenerateTextureFromVerticesColorRef(CObject3D* target, CObject3D* reference, int workers);

// The fixed-resolution baking: the slot that the target now uses, or -1 with
// nothing changed (the refusals above, a resolution below 1). With bones each
// target vertex is bound wholly to the reference bone seen at its place.
int GenerateTextureFromVerticesColorRefTotal(CObject3D* target, CObject3D* reference, int resolution,
                                             bool bones = false);

// The mapping transfer from the reference onto the target, over the scene's
// slots: 1; 0, nothing changed, for a refused object.
int GenerateTextureFromVerticesColorRefMapCoo(CObject3D* target, CObject3D* reference);
