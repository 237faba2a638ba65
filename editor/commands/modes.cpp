// The editor's the selection and editing mode commands.
#include "editor/commands/commands.h"

void RegisterModeCommands() {}
