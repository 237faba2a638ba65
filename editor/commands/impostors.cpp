// The impostor commands.
#include "editor/commands/commands.h"

void RegisterImpostorCommands() {}
