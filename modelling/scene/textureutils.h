// Texture slot utilities of the editor's scene: the renderer upload of a slot
// with its overglow companion, the crop of a texture's top rows with the
// mapping kept in place, the translucency test and the mapping edge pictures.
#pragma once

class CObject3D;

// Uploads texture slot `slot` and its overglow companion (renderer slot
// slot + 2048, like every other upload) to the scene's renderer, rebuilds the
// texture strip when it is shown and the bump map when the slot has one.
// False, nothing uploaded, for a slot outside 0 .. 447 or without pixels.
bool GetNT(int slot);

// Removes the first `rows` pixel rows of texture slot `slot` (an undo backup
// kept first) and moves the mapping of every world and added object onto what
// is left: each vertex of the slot's faces gets v = (max(fmod(v H, H), rows) -
// rows) / (H - rows), H the old height; every object is marked changed. The slot
// is then uploaded again. False, nothing changed, unless the slot is 0 .. 447
// with pixels, 0 <= rows < height, and no face of the slot names a corner
// outside its object's vertex array.
bool TruncateTexture(int slot, int rows);

// True when slot `slot` holds a texture with an alpha below 250.
bool TextureWithAlpha(int slot);

// Writes, for each texture slot that obj's faces use, a copy of the texture with
// the triangle edges of the vertices' mapping pairs drawn over it in black as
// "mapping_edges_<slot>.png" in the current model folder (RGBA, replaced whole
// or not at all). Faces on a slot outside 0 .. 447 or without pixels are
// skipped; the scene's textures are not changed. The count of pictures written;
// 0 for a null object, no faces, or a face whose corners leave the vertex array.
int GenereMappingPicture(CObject3D* obj);

// Uploads a slot again after its pixels changed; the editor installs its own.
// Null: the scene's renderer texture of the slot is made again from the pixels.
extern void (*TextureUtilsReloadHook)(int slot);
