// The animation paths: not drawn yet.
#include "editor/tabs/animpaths.h"

void SelectVerticesPaths(int, int, int, int) {}
