// The editor's the physics link commands.
#include "editor/commands/commands.h"

void RegisterPhysicsLinkCommands() {}
