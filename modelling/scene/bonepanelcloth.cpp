// Not built yet: no command value is handled.
#include "modelling/scene/bonepanelcloth.h"

bool ClothCommand(unsigned int) { return false; }
bool StickCommand(unsigned int) { return false; }
bool GetBankCommand(unsigned int) { return false; }
