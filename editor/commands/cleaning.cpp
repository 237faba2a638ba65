// The cleaning and world-object commands.
#include "editor/commands/commands.h"

void RegisterCleaningCommands() {}
