// The metaball "Iter" setting.
#include "editor/state/extra_meta.h"

int METABALLS_ITER = 4;
