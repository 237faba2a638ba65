// Not built yet: no command value is handled.
#include "modelling/scene/bonepanelkeys.h"

bool BoneKeyCommand(unsigned int) { return false; }
