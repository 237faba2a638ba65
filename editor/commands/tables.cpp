// The editor's the object table commands: conversions, merges, indexes, links and deletion.
#include "editor/commands/commands.h"

void RegisterTableCommands() {}
