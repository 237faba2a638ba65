#include "editor/dialogs/displacement.h"

#include "editor/dialogs/registry.h"

void RegisterPromptDialogs() {}
