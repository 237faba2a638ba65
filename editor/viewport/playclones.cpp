// Clones while playing: not drawn yet.
#include "editor/viewport/passes.h"

void DrawPlayClones() {}
