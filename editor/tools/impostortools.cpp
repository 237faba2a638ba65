// The impostor decal tools: not built yet, they draw nothing and apply nothing.
#include "editor/tools/placingtools.h"

void DrawImpostor() {}
void DrawImpostorQuad() {}
