// The image and texture file dialogs and their preview.
#include "editor/dialogs/registry.h"

void RegisterImageDialogs() {}
