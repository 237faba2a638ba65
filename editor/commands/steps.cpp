// The editor's the transform step commands of the toolbar and keys.
#include "editor/commands/commands.h"

void RegisterStepCommands() {}
