// Not built yet: no command value is handled.
#include "modelling/scene/bonepanelfiles.h"

bool BoneFileCommand(unsigned int) { return false; }
