// The progress, calculation and information windows and the small fixed windows.
#include "editor/dialogs/registry.h"

void RegisterProgressDialogs() {}
