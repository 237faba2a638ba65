// Mouse work in the 3D view.
#include "editor/frame/mouse.h"

void onInteractions() {}
