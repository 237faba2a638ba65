// The model import dialogs.
#include "editor/dialogs/registry.h"

void RegisterImportDialogs() {}
