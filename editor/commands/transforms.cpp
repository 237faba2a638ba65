// The editor's the transform commands: turns, flips, scalings, alignments and pointing.
#include "editor/commands/commands.h"

void RegisterTransformCommands() {}
