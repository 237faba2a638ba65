// The light and lighting commands.
#include "editor/commands/commands.h"

void RegisterLightCommands() {}
