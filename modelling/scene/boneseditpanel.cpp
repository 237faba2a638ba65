// Not built yet: a click changes nothing.
#include "modelling/scene/bonepanels.h"

void command_wotree(unsigned int) {}
