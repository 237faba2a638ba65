// The colour and alpha edits of the picked texture.
#include "editor/commands/commands.h"

void RegisterTextureColourCommands() {}
