// Entry points of the selection tools that the undo step and the spray undo
// call: removing the object, light or vegetal at the current index, and the
// re-upload mark of a texture slot. The program installs the selection
// subsystem's functions; unset, the calls do nothing.
#pragma once

typedef void (*UndoRemoveFunction)();
typedef void (*UndoSlotFunction)(int slot);

// The world (added) object at the scene's current index is removed and the
// nearest remaining one made current (DeleteWorldSelected, DeleteAddedSelected).
extern UndoRemoveFunction DeleteWorldSelectedHook;
extern UndoRemoveFunction DeleteAddedSelectedHook;
// The light at SelectedLight is removed, the last light taking its slot (DeleteAmpoules).
extern UndoRemoveFunction DeleteAmpoulesHook;
// The vegetal at the scene's current index is removed (DeleteVegetal).
extern UndoRemoveFunction DeleteVegetalHook;
// Texture slot marked for re-upload (AddNT).
extern UndoSlotFunction AddNTHook;
