// The texture slot and clipboard commands: the slot's undo, mirrors, quarter
// turns and 2 x 2 repeats, duplicating a slot, copy and paste through the
// texture clipboard, tiling, duplicate removal, scattering the mapping of a
// texture's faces and the impostor cube.
#include "editor/commands/commands.h"
#include "editor/commands/textureundo.h"
#include "editor/selection/alphacut.h"  // Required for: ReloadTexture22()

namespace {

// The picked slot's undo copy put back, once.
int Undo(int) {
  const int nt = StripSlot();
  if (nt >= 0 && RestoreTextureUndo(nt)) ReloadTexture22(nt);
  return COMMON_END;
}

}  // namespace

void RegisterTextureSlotCommands() { AddCommand(16087, Undo); }
