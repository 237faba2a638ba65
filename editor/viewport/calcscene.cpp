// The calculated scene's pass: not drawn yet.
#include "editor/viewport/passes.h"

void DrawCalculatedScene(bool) {}
