// The toolbar's button states.
#include "editor/core/interface/toolbar.h"

void SetEnablingStateToolBar() {}
