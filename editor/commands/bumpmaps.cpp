// The bump map commands.
#include "editor/commands/commands.h"

void RegisterBumpMapCommands() {}
