// The object operations: welds, re-centring, splits, copies, snaps, normals and rebuilds.
#include "editor/commands/commands.h"

void RegisterObjectOperationCommands() {}
