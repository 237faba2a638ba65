// The face sorting, unseen faces, inner objects and metric fits.
#include "editor/commands/commands.h"

void RegisterSortingCommands() {}
