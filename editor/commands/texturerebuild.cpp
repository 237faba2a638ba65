// The texture rebuilding, upscaling and bump-map commands.
#include "editor/commands/commands.h"

void RegisterTextureRebuildCommands() {}
