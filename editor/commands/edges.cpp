// The edge and border commands.
#include "editor/commands/commands.h"

void RegisterEdgeCommands() {}
