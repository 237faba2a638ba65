// The replicate tool: not built yet, it draws nothing and applies nothing.
#include "editor/tools/placingtools.h"

void DrawSillyReplicate() {}
