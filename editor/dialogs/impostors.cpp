#include "editor/dialogs/impostors.h"

#include "editor/dialogs/registry.h"

void RegisterGenerationDialogs() {}
