// The tessellation, reduction and partial-edit commands.
#include "editor/commands/commands.h"

void RegisterTessellationCommands() {}
