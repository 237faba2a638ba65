// The family of the object under the mouse.
#include "editor/state/extra_objtree.h"

int STATE_TOGGLE_ADDED = 0;
