// The editor's the script, template and snippet commands.
#include "editor/commands/commands.h"

void RegisterScriptCommands() {}
