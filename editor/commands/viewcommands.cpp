// The editor's the view and snapshot commands.
#include "editor/commands/commands.h"

void RegisterViewCommands() {}
