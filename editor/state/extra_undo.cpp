// The selected-vertex count and the metaball request.
#include "editor/state/extra_undo.h"

int NB_SELECTED_VERTICES = 0;
int CALC_METABALLS = 0;
