// The voxel navigation meshes and the boolean menu entries. The booleans
// themselves run before the dispatch (editor/commands/booleans.cpp); here are
// the "Full Boolean" entries that compare two objects or open a dialog.
#include "editor/commands/commands.h"
#include "editor/dialogs/commandbridges.h"  // Required for: FlattenC()
#include "editor/state/messages.h"          // Required for: POK_VOXEL_NAVIGATION_LATER()
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "modelling/scene/reliefmap.h"      // Required for: SubstractDiffCurrent()
#include "platform/duzod/bridge.h"          // Required for: SetWaitMouseCursorC(), InitProgressBar(), EndProgressBar()
#include "platform/duzod/input.h"           // Required for: KEY_LEFT_SHIFT
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION
#include "world/voxelnav.h"

namespace {

const int kLevels[4] = {4, 8, 24, 48};  // low, medium, high, very high

// The builder under a progress window; it builds nothing until the world
// generation brings it, and says so.
int VoxelNavMesh(int id) {
  const bool horizontal = id >= 16020;
  const int level = kLevels[id - (horizontal ? 16020 : 15660)];
  const int shift = TabKeys[KEY_LEFT_SHIFT] ? 1 : 0;
  SetWaitMouseCursorC();
  fonction_progress_traitment = SetValueProgressBar;
  InitProgressBar(horizontal ? "Horizontal Voxel..." : "Voxel...");
  SetValueProgressBar(0);
  const bool built = horizontal ? CreateHorizontalVoxelNavMesh(level, shift) : CreateVoxelNavMesh(level, shift);
  EndProgressBar();
  fonction_progress_traitment = nullptr;
  if (!built) POK_VOXEL_NAVIGATION_LATER();
  return COMMON_END;
}

int SubstractDiff(int) {
  if (TOGGLE_ADDED || !SubstractDiffCurrent()) return NothingToDo();
  return COMMON_END;
}

// Flatten and Flatten Impostors: the dialog does the work from its OK action.
int Flatten(int) {
  if (!TOGGLE_SELECTION && !TOGGLE_ADDED && Scene.Focus != Scene.FocusOld) FlattenC();
  return COMMON_END;
}

}  // namespace

void RegisterVoxelCommands() {
  AddCommands(15660, 15663, VoxelNavMesh);
  AddCommands(16020, 16023, VoxelNavMesh);
  AddCommand(15816, SubstractDiff);
  AddCommand(629, Flatten);
  AddCommand(16450, Flatten);
}
