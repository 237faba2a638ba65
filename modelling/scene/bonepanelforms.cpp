// Not built yet: no command value is handled.
#include "modelling/scene/bonepanelforms.h"

bool BonePosingCommand(unsigned int) { return false; }
bool BoneNamingCommand(unsigned int) { return false; }
bool VirtualGroundCommand(unsigned int) { return false; }
bool MorphCompileCommand(unsigned int) { return false; }
