#include "editor/dialogs/texparams.h"

#include "editor/dialogs/registry.h"

void RegisterTextureParamDialogs() {}
