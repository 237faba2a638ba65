// Texture separation: the islands of texture that an object's faces show are
// cut out and packed into one new atlas texture (or each given a texture of
// its own), and the faces remapped onto them; the old textures stay. Also the
// selected-face masks of a texture or bump slot that the texture filters use.
#pragma once

class CObject3D;

// Results of the separation commands.
enum {
  SEPARATE_DONE = 0,
  SEPARATE_REFUSED = -1,          // mixed textures, too many textures, or (per island) under two islands
  SEPARATE_NO_ISLAND = 1,         // the faces cover no island
  SEPARATE_NO_SLOT = 2,           // no free texture slot ("Can not insert a new texture." shown)
  SEPARATE_TOO_MANY_ISLANDS = 3,  // over 32,767: more than a face's texture number holds
  SEPARATE_BAD_OBJECT = 4,        // null, or a corner outside the vertex array
  SEPARATE_NO_MEMORY = 5,         // the atlas could not be allocated or stored
};

enum { SEPARATE_MAX_TEXTURES = 64, SEPARATE_MAX_ISLANDS = 32767 };

// Every refusal leaves the object, the slots and texcoo as they were.
//
// An object whose faces all use one texture: its islands packed into a new
// atlas in the first free slot, the faces (reordered by height) pointed at it.
// squareStart (the left Shift key) packs both tries from the square start.
int SeparateTexturesObject(CObject3D* obj, bool squareStart = false);
// The same over up to 64 textures; faces of a texture without islands, and
// faces no island claims, are mapped through island 0.
int SeparateTexturesObjectMulti(CObject3D* obj);
// As SeparateTexturesObjectMulti with each mask row filled from the leftmost
// to the rightmost mapping edge of all of a texture's faces.
int SeparateTexturesObjectMultiBlocs(CObject3D* obj);
// An object whose faces all use one texture: each island cut into a texture
// of its own (transparent outside the coverage), the faces of each island
// pointed at it; other faces keep their texture and mapping.
int SeparateTexturesObjectParts(CObject3D* obj);

// Island k of the current island table cut from a texture of the shared
// mask's size, transparent outside the coverage, stored in the first free
// slot; the slot, or -1 with nothing stored (no free slot: "Can not insert a
// new texture.").
int SepCalcTextures(char* pixels, int width, int unused, int k);

// A new mask (malloc) of texture slot (or bump slot) slot's size: 255 under
// the mapping of obj's selected faces of that slot, 0 elsewhere. Null for a
// slot outside the table, one holding nothing, or a refused object.
char* MaskSelectedFacesTexture(int slot, CObject3D* obj);
char* MaskSelectedFacesBump(int slot, CObject3D* obj);
// The mask a texture filter uses: the selected-face mask when there is an
// object and the scene's face selection is on, else all 1 (the whole slot).
// Null as above.
char* FilterMask(int slot, CObject3D* obj, bool faceSelection, bool bump);
