// The editor's the scene-wide edits, switches and the edit-log replay.
#include "editor/commands/commands.h"

void RegisterSceneWideCommands() {}
