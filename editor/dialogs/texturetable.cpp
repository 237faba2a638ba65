#include "editor/dialogs/texturetable.h"

#include "editor/dialogs/registry.h"

void RegisterTextureTableDialogs() {}
