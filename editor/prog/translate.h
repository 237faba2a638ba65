// The script API table of the editor: every built-in variable bound to its global
// and every built-in function bound to its function (a stand-in that fails with
// "Function not available." while its area is not built).
#pragma once

#include "script/registry.h"

extern const TranslationVars Translate[REGISTRY_SIZE];
