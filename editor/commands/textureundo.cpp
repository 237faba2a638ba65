// The picked strip slot, the undo copy of a texture slot, the texel mask of
// the texture filters and the fixed-size resize.
#include "editor/commands/textureundo.h"

#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memset()

#include "editor/dialogs/texturetable.h"   // Required for: TEXTURE_NT
#include "editor/state/interface.h"        // Required for: SELECTED_TEXTURE, CORRESPONDACE_TEXTURE
#include "editor/textcommands/lines.h"     // Required for: SelectedObject()
#include "modelling/scene/separation.h"    // Required for: FilterMask()
#include "modelling/scene/slotedits.h"     // Required for: ChangeResolutionSingleTexture()
#include "render/textureslot.h"
#include "scene/qel.h"

namespace {

bool InTable(int slot) { return slot >= 0 && slot < SCENE_SLOTS; }

}  // namespace

int PickedStripSlot() {
  if (SELECTED_TEXTURE < 0 || SELECTED_TEXTURE >= STRIP_ENTRIES) return -1;
  const int slot = CORRESPONDACE_TEXTURE[SELECTED_TEXTURE];
  return InTable(slot) ? slot : -1;
}

int StripSlot() {
  const int slot = PickedStripSlot();
  if (slot >= 0) TEXTURE_NT = slot;
  return slot;
}

void KeepTextureUndo(int slot) {
  if (!InTable(slot)) return;
  // A PNG worker still writing the slot's packed copy would be copied half done.
  WaitTextureCompression(slot);
  // The scene keeps an earlier bump copy when the slot has no bump map now; it
  // would come back with this copy's texture.
  Scene.FreeBackupTexture(slot);
  Scene.SaveBackupTexture(slot);
}

bool RestoreTextureUndo(int slot) {
  if (!InTable(slot)) return false;
  WaitTextureCompression(slot);
  TextureSlot& bump = Scene.BumpMaps[slot];
  if (Scene.BackupBumpMaps[slot].Present && !bump.Present) {
    // The command removed the bump map: an empty record takes the copy.
    free(bump.Pixels);
    free(bump.Reduced);
    free(bump.Packed);
    free(bump.PackedJ2K);
    free(bump.NormalMap);
    memset(&bump, 0, sizeof bump);
    Scene.ReducedBumpSource[slot] = nullptr;
    bump.Present = 1;
  }
  const bool any = (Scene.Textures[slot].Present && Scene.BackupTextures[slot].Present) ||
                   Scene.BackupBumpMaps[slot].Present;
  Scene.LoadBackupTexture(slot);
  Scene.FreeBackupTexture(slot);
  return any;
}

char* TexelMask(int slot, bool bump) {
  return FilterMask(slot, SelectedObject(&Scene), Scene.FacesMode != 0, bump);
}

void DropBumpMap(int slot) {
  TextureSlot& b = Scene.BumpMaps[slot];
  free(b.Pixels);
  free(b.Reduced);
  free(b.Packed);
  free(b.PackedJ2K);
  free(b.NormalMap);
  b.Pixels = b.Reduced = b.Packed = b.PackedJ2K = b.NormalMap = nullptr;
  b.PackedSize = b.PackedJ2KSize = 0;
  Scene.ReducedBumpSource[slot] = nullptr;
  b.Present = 0;
}
