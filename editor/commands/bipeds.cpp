// The biped and bone commands.
#include "editor/commands/commands.h"

void RegisterBipedCommands() {}
