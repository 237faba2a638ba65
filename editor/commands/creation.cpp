// The editor's object creation commands: primitives, elements, bank and
// replicate copies, metaballs and tags.
#include "editor/commands/creation.h"

#include "editor/commands/commands.h"

bool CreateObjectWorldFunction(int, int) { return false; }

void RegisterCreationCommands() {}
