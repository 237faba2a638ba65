// The accessory and vertex commands.
#include "editor/commands/commands.h"

void RegisterAccessoryCommands() {}
