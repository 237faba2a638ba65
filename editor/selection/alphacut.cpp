// The alpha cut.
#include "editor/selection/alphacut.h"

void SelectingForAlphaLasso() {}
