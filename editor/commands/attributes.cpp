// The editor's the object attribute commands.
#include "editor/commands/commands.h"

void RegisterAttributeCommands() {}
