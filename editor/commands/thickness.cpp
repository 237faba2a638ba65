// The thickness, ribbons, alteration, warps and metaballs.
#include "editor/commands/commands.h"

void RegisterThicknessCommands() {}
