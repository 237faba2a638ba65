// The editor's the tool mode commands.
#include "editor/commands/commands.h"

void RegisterToolModeCommands() {}
