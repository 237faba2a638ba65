// Not built yet: no command value is handled.
#include "modelling/scene/bonepanelpivots.h"

bool LimbPivotCommand(unsigned int) { return false; }
