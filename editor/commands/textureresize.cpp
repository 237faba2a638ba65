// The texture resize commands.
#include "editor/commands/commands.h"

void RegisterTextureResizeCommands() {}
