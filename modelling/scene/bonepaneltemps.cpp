// Not built yet: no command value is handled.
#include "modelling/scene/bonepaneltemps.h"

bool TempNodeCommand(unsigned int) { return false; }
bool TempNodeStepFour(unsigned int) { return false; }
bool NodeStepCommand(unsigned int, bool) { return false; }
