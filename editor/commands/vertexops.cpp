// The vertex operations: vertex tags set by tools, and tagged vertices merged, collapsed, duplicated and split.
#include "editor/commands/commands.h"

void RegisterVertexOperationCommands() {}
