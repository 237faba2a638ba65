// The generic load and save browsers.
#include "editor/dialogs/registry.h"

void RegisterGenericBrowsers() {}
