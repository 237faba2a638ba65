// The remodelling by Delaunay, reduction and voxel methods.
#include "editor/commands/commands.h"

void RegisterRemodelCommands() {}
