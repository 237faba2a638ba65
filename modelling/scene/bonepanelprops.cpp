// Not built yet: no command value is handled.
#include "modelling/scene/bonepanelprops.h"

bool PropTreeCommand(unsigned int) { return false; }
