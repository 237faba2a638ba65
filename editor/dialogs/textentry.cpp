#include "editor/dialogs/textentry.h"

#include "editor/dialogs/registry.h"

void RegisterTextEntryDialogs() {}
