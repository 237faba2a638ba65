// The script API's interface: the pointer put back in the middle of the view.
#pragma once

// The shell's pointer warp to a view position in pixels; the program installs
// it (the editor: its shell's WarpMouse). Unset, the pointer stays.
typedef void (*PointerWarpFunction)(int x, int y);
extern PointerWarpFunction WarpMouseHook;

// Moves the pointer to the centre of the rendering interface's view.
void MouseCenter();
