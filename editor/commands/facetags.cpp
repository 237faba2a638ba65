// The face tag commands by alpha, random subsets, radius, mapping, length, texture and colour.
#include "editor/commands/commands.h"

void RegisterFaceTagCommands() {}
