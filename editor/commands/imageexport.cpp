// The image export, import and generated-content commands.
#include "editor/commands/commands.h"

void RegisterImageExportCommands() {}
