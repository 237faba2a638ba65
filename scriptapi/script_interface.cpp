// The pointer put back in the middle of the view, through the shell's warp.
#include "scriptapi/script_interface.h"

#include "render/api.h"  // Required for: Render

PointerWarpFunction WarpMouseHook = nullptr;

void MouseCenter() {
  if (WarpMouseHook) WarpMouseHook(Render.width / 2, Render.height / 2);
}
