// The replacement of objects, faces and quads by bank objects or the replicate, and duplication.
#include "editor/commands/commands.h"

void RegisterReplaceCommands() {}
