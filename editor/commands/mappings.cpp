// The mapping commands: automatic mapper, projections, unwrappers and painting layouts.
#include "editor/commands/commands.h"

void RegisterMappingCommands() {}
