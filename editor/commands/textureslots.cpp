// The texture slot and clipboard commands.
#include "editor/commands/commands.h"

void RegisterTextureSlotCommands() {}
