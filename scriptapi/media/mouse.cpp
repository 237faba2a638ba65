// The pointer for scene scripts.
#include "scriptapi/media/mouse.h"

#include <float.h>  // Required for: FLT_MIN
#include <math.h>

#include "editor/text/editinput.h"     // Required for: xMouse, yMouse, RENDERX, RENDERY
#include "editor/text/publicvalues.h"  // Required for: MODE_EDIT_PUBLIC_SHADER_VARIABLES
#include "foundation/globals.h"        // Required for: TOGGLE_EDIT_SHADERS
#include "render/api.h"
#include "scriptapi/builtin.h"

PointerWarpFunction WarpMouseHook = nullptr;
int EDIT_SHADERS_XMOUSE = 0, EDIT_SHADERS_YMOUSE = 0;

void MouseCenter() {
  if (WarpMouseHook) WarpMouseHook(RENDERX / 2, Render.GetHeight() / 2);
}

int script_x_mouseA() { return MODE_EDIT_PUBLIC_SHADER_VARIABLES ? RENDERX / 2 : xMouse; }
int script_y_mouseA() { return MODE_EDIT_PUBLIC_SHADER_VARIABLES ? RENDERY / 2 : yMouse; }

int script_x_mouse(Variable*) {
  if (TOGGLE_EDIT_SHADERS) return EDIT_SHADERS_XMOUSE;
  return EDIT_SHADERS_XMOUSE = script_x_mouseA();
}

int script_y_mouse(Variable*) {
  if (TOGGLE_EDIT_SHADERS) return EDIT_SHADERS_YMOUSE;
  return EDIT_SHADERS_YMOUSE = script_y_mouseA();
}

int script_x_render(Variable*) { return Render.GetWidth(); }
int script_y_render(Variable*) { return Render.GetHeight(); }

int script_mouse_center(Variable*) {
  if (ScriptRefuseOnScriptThread("mouseCenter")) return -1;
  if (!MODE_EDIT_PUBLIC_SHADER_VARIABLES && !TOGGLE_EDIT_SHADERS) MouseCenter();
  return 0;
}

int script_test_mouse(Variable* args) {
  // Differences and the distance past an int's range are taken as far as they are.
  const float dx = (float)((long long)xMouse - ArgInt(args, 0)), dy = (float)((long long)yMouse - ArgInt(args, 1));
  const float d2 = dx * dx + dy * dy;
  const float d = d2 < FLT_MIN ? 0 : truncf(sqrtf(d2));
  return d < 2147483648.0f && (int)d < ArgInt(args, 2) ? 1 : 0;
}

int script_fix_mouse(Variable*) { return 0; }
