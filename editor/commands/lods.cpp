// The level-of-detail commands.
#include "editor/commands/commands.h"

void RegisterLodCommands() {}
