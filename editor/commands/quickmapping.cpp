// The quick mapping functions: turns, mirrors, scales, clamps and transfers.
#include "editor/commands/commands.h"

void RegisterQuickMappingCommands() {}
