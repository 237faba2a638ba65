// The twist and morph commands.
#include "editor/commands/commands.h"

void RegisterMorphCommands() {}
