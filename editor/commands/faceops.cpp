// The face operations on tagged faces, and junctions.
#include "editor/commands/commands.h"

void RegisterFaceOperationCommands() {}
