// Bone tree display: not drawn yet.
#include "editor/viewport/bonetree.h"

void DrawNode(CTree*, CNode*, float) {}
