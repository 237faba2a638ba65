// What the texture strip's commands share: the slot of the picked strip entry,
// the slot's undo copy (its texture and bump map together), the mask of the
// texels a filter may change, the fixed-size resize of a slot and the drop of
// a slot's bump map.
#pragma once

// The texture slot shown at the picked strip entry; -1 when no entry is
// picked or the entry names no slot. StripSlot also stores it in TEXTURE_NT.
int StripSlot();
int PickedStripSlot();  // TEXTURE_NT left as it is

// Keeps the undo copy of the slot: its texture and bump map as they are now.
// The copy replaces the slot's earlier one whole, so a part the slot lacks now
// is not in it.
void KeepTextureUndo(int slot);
// Puts the copy back once: the texture while the slot holds one, the bump map
// (also when the slot has lost it since), then drops what is left of the copy.
// False when the slot had no copy to put back.
bool RestoreTextureUndo(int slot);

// A new mask (malloc; the caller frees it) of the slot's texture size (bump:
// its bump map size): the texels under the selected faces of the current
// object while the scene's face selection is on, else every texel (bytes of
// 1). Null when the slot holds no such image or its size is empty.
char* TexelMask(int slot, bool bump);

// The slot's bump map emptied: its heights and what was derived from them
// freed, the slot marked without one.
void DropBumpMap(int slot);
