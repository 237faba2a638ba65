// Edits of whole texture slots of the editor's scene, each with the bump slot
// of the same number: the one-entry texture clipboard, seamless tiling,
// compaction and duplicate removal (applied between frames), the completion of
// dark texels, and the shrinks, halvings and 2 x 2 repeats of slots.
#pragma once

struct TextureSlot;

// The texture operation waiting for the next frame's texture update: -1 none,
// -666 a reorder, a slot number the removal of that slot's duplicates.
enum { TEXTURES_NOTHING_PENDING = -1, TEXTURES_REORDER_PENDING = -666 };
extern int OP_TEXTURES;
// Runs the pending operation, if any, and sets OP_TEXTURES back to -1.
void ApplyPendingTextureOperation();

// The clipboard: created by the first copy, kept until the program ends. Only
// Present, Width, Height and Pixels (owned) are used.
extern TextureSlot* temp_texture;
extern TextureSlot* temp_bump;

// Copies the slot's texture and bump map into the clipboard (a slot without
// pixels empties that half). Nothing for a slot outside 0..447.
void CopyTexture(int slot);
// Pastes the clipboard over the slot, or into the lowest free slot for a
// negative one; the slot used, or -1 (nothing changed) for an empty clipboard,
// a full table, a slot above 447 or a failed allocation.
int PasteTexture(int slot);
// Writes the clipboard's brightness into the alpha bytes of the slot (the
// lowest free slot for a negative one); the slot, or -1 as for PasteTexture.
int PasteTextureAlpha(int slot);
// Makes the slot's texture, and its bump map when it has one, tileable.
void RaccordTexture(int slot);
// Moves the slots with images to 0, 1, 2 ... in order and renumbers every face
// (a face of a slot without an image gets -1).
void ReorderingTextures();
// True when both texture slots are present and hold the same image.
bool CmpTex(int a, int b);
// Erases every other slot equal to slot n, with its bump map, and points its
// faces at n.
void DeleteDuplicates(int n);

// Fills the dark texels of the slot's texture from its painted ones and
// reloads it. Nothing for a slot outside 0..447 or without pixels.
void CompleteShadingTexture(int slot);

// Every present texture, then every present bump map, larger than the limits
// shrunk to them and rebuilt.
void ChangeResolutionTexture(int widthLimit, int heightLimit);
// The same for the slots the faces of the scene's current object use.
void ChangeResolutionTextureSelected(int widthLimit, int heightLimit);
// Every present texture or bump map wider (taller) than the limit gets half its
// width (height), never below 1, and is rebuilt.
void HalfResolutionTexture(int widthLimit, int heightLimit);
// Shrinks the slot's texture (bump map) pixels to the targets; a negative
// target width halves both sides. The caller reloads the renderer's copy.
void ChangeResolutionSingleTexture(int slot, int targetWidth, int targetHeight);
void ChangeResolutionSingleBump(int slot, int targetWidth, int targetHeight);
// The slot's texture tiled 2 x 2, plainly or mirrored.
void Repeat2XSingleTexture(int slot);
void Repeat2XSingleTextureFlip(int slot);
