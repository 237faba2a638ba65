// The UV unwrapping and texture packing commands.
#include "editor/commands/commands.h"

void RegisterUnwrappingCommands() {}
