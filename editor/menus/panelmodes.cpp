// The "Modes" panel's switches rewritten from the editor's drawing filters.
// The panel holds no filter switch yet, so there is nothing to rewrite.
#include "editor/menus/menus.h"

void ManagePanelModes() {}
