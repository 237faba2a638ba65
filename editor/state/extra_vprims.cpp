// Bone display switches and selections that the view's bone markers read.
#include "editor/state/extra_vprims.h"

int PREV_SELECTED_PIVOT = -1;
int SELECTED_TEMP_NODE = -1;
