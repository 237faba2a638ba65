// The face tag selection by coordinate, normal, mapping and volume tests.
#include "editor/commands/commands.h"

void RegisterFaceTagSelectionCommands() {}
