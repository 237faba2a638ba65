// The editor's the script editor's paste commands and the shader editor's commands.
#include "editor/commands/commands.h"

void RegisterScriptPasteCommands() {}
