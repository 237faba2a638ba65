// The dissociation into parts, arrangement in grids and random perturbation.
#include "editor/commands/commands.h"

void RegisterDissociateCommands() {}
