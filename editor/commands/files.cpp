// The editor's the file, export and settings commands.
#include "editor/commands/commands.h"

void RegisterFileCommands() {}
