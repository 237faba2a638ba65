// Mouse work in the 3D view.
#pragma once

#include "editor/state/view.h"  // Required for: oldMegaBoutonGauche, actMegaBoutonGauche

// Once a frame: picking, the orbit camera, dragging and the mouse tools. Its
// result is left in `activated` (this call consumed the mouse).
void onInteractions();
