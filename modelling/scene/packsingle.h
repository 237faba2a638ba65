// Gathering the textures an object (or the selected objects) uses into one new
// atlas texture, with every face pointed at it and remapped so that it shows
// the same texels as before. The old textures stay in their slots.
#pragma once

class CObject3D;

enum { PTTS_SLOTS = 448 };

// 1 for each texture slot used by a face of the objects being packed.
extern int PTTS_tex[PTTS_SLOTS];

// Sets PTTS_tex for the texture of every face of obj whose index lies in 0 to
// 447 (null does nothing).
void PTTS_tagtex(CObject3D* obj);

// Packs the textures of the editor scene's chosen objects: the added table
// when TOGGLE_ADDED is set, else the world table; with TOGGLE_SELECTION every
// object flagged in WorldObjectSelected, else the object at Focus. The two
// packings (taller and wider start) compete, the smaller atlas goes into the
// first free slot with its alpha, each used slot's placement into texcoo, and
// every face of the objects takes the atlas. Returns the atlas slot, or -1
// with nothing changed: no object, or no face using a texture with pixels
// ("There is nothing to do with your selection."), no free slot ("Can not
// insert a new texture."), an object with a corner outside its vertex array,
// or an atlas that cannot be allocated or stored. Faces with a negative
// texture index keep their mapping and index.
int PackTexturesToSingle();
