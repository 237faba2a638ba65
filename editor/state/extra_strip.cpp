// Texture strip state shared with the editor folders below the frame.
#include "editor/state/extra_strip.h"

int DROP_TEXTURE = 0;
int SELECTED_TEXTURE_MODULE = -1;
