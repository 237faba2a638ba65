// What the object built-ins reach of the editor, through hooks the editor
// installs at start-up (tests install their own). An unset hook does nothing
// and reads 0.
#pragma once

struct ScriptObjectsHooks {
  // The scene texture slot of the texture window's selection.
  int (*TextureWindowSlot)();
};
extern ScriptObjectsHooks SCRIPT_OBJECTS_HOOKS;
