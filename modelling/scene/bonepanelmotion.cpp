// Not built yet: no command value is handled.
#include "modelling/scene/bonepanelmotion.h"

bool LayoutCommand(unsigned int) { return false; }
bool ProgrammedCommand(unsigned int) { return false; }
