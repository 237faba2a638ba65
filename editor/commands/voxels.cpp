// The voxel navigation meshes and the boolean menu entries.
#include "editor/commands/commands.h"

void RegisterVoxelCommands() {}
