// Masks of the texels that an object's selected faces show in one texture (or
// its bump map), which the texture filters use to limit their changes.
#pragma once

class CObject3D;

// A new width x height byte mask (malloc; the caller frees it): 255 under the
// mapping triangle of every face whose texture number is slot and whose
// selection flag is 1, 0 elsewhere. Rasterised through the island module's
// shared mask, which is given back as it was. Null for a null object, one
// with corners outside its vertex array, a size below 1 or a failed allocation.
char* MaskSelectedFaces(CObject3D* obj, int slot, int width, int height);

// A width x height mask of 1 everywhere: the whole texture. Null as above.
char* MaskWholeTexture(int width, int height);
