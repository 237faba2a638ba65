// The apply and orientation commands.
#include "editor/commands/commands.h"

void RegisterApplyCommands() {}
