// The editor's the object selection commands.
#include "editor/commands/commands.h"

void RegisterSelectionCommands() {}
