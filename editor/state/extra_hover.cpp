// The table of the last object found under the mouse, at program load.
#include "editor/state/extra_hover.h"

int STATE_TOGGLE_ADDED = 0;
