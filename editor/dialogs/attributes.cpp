#include "editor/dialogs/attributes.h"

#include "editor/dialogs/registry.h"

void RegisterAttributeDialogs() {}
