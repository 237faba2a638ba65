// The model export dialogs.
#include "editor/dialogs/registry.h"

void RegisterExportDialogs() {}
