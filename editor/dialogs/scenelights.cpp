#include "editor/dialogs/scenelights.h"

#include "editor/dialogs/registry.h"

void RegisterSettingsDialogs() {}
