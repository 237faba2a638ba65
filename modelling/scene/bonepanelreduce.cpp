// Not built yet: no command value is handled.
#include "modelling/scene/bonepanelreduce.h"

bool ReductionCommand(unsigned int) { return false; }
