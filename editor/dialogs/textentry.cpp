#include "editor/dialogs/textentry.h"

#include "editor/dialogs/registry.h"

unsigned char end_str = 1;

void RegisterTextEntryDialogs() {}
