// The selection tools' entry points of the undo code, unset until the program
// installs them.
#include "editor/state/hooks_undo.h"

UndoRemoveFunction DeleteWorldSelectedHook = nullptr;
UndoRemoveFunction DeleteAddedSelectedHook = nullptr;
UndoRemoveFunction DeleteAmpoulesHook = nullptr;
UndoRemoveFunction DeleteVegetalHook = nullptr;
UndoSlotFunction AddNTHook = nullptr;
