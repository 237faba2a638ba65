// The placing tools under the mouse, not built yet: each draws nothing and
// applies nothing.
#include "editor/tools/placingtools.h"

void AddSegment() {}
void AddPetOnFace() {}
void DrawSillyReplicate() {}
void DrawImpostor() {}
void DrawImpostorQuad() {}
void PoseAddedDraw() {}
