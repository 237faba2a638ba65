// Bone display switches and selections that the view's bone markers read.
#include "editor/state/extra_vprims.h"

int TOGGLE_SHOWBONESANDJOINTS = 1;
int PREV_SELECTED_PIVOT = -1;
int SELECTED_TEMP_NODE = -1;
