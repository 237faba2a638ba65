// The ghost switch of the add boolean.
#include "scene/ghosts.h"

int GHOST_MANIA = 1;
