// Not built yet: no command value is handled.
#include "modelling/scene/bonepanelweights.h"

bool WeightCommand(unsigned int) { return false; }
