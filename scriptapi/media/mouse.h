// The script mouse: the pointer in view pixels and the render target's size,
// hidden while the shader editor or the public shader-variable mode has the
// mouse; the distance test; and the pointer put back in the middle of the view.
#pragma once

struct Variable;

// The shell's pointer warp to a view position in pixels; the program installs
// it (the editor: its shell's WarpMouse). Unset, the pointer stays.
typedef void (*PointerWarpFunction)(int x, int y);
extern PointerWarpFunction WarpMouseHook;

// The last pointer position handed to the script.
extern int EDIT_SHADERS_XMOUSE, EDIT_SHADERS_YMOUSE;

// Moves the pointer to (RENDERX / 2, the render target's height / 2).
void MouseCenter();
// The pointer as scripts see it: the middle of the view in the shader-variable mode.
int script_x_mouseA();
int script_y_mouseA();

int script_x_mouse(Variable* args);
int script_y_mouse(Variable* args);
int script_x_render(Variable* args);
int script_y_render(Variable* args);
int script_mouse_center(Variable* args);
int script_test_mouse(Variable* args);
int script_fix_mouse(Variable* args);
