// Vertex-colour textures and dissociated colour-chart mappings stored in the
// editor scene's first free texture slot.
#pragma once

class CObject3D;

// The square grid of vertex colours (one 2 x 2 block a face) uploaded into the
// first free slot; every face is mapped onto its block and takes the slot.
// Returns the slot, or -1 with nothing changed: an object without faces or
// with a corner outside its vertex array, a grid too large, or no free slot
// ("Can not insert a new texture.").
int GenerateTextureFromVerticesColor(CObject3D* obj);

// The dissociated mapping of obj from the reference shape ref (see
// PrepareDissociateMapping), its colour atlas uploaded into the first free
// slot, every face mapped into its chart's block and given the slot; the
// object is marked modified. Returns the slot, or -1 with the object and the
// slots unchanged: no free slot ("Can not insert a new texture."), a bad
// object or reference, more charts than a face's nT numbers, or no memory.
int CalculateDissociateMapping(CObject3D* obj, CObject3D* ref, float distance, int mode);
