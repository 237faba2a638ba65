// Segment posing and face pyramids: not built yet, they draw nothing and apply nothing.
#include "editor/tools/placingtools.h"

void AddSegment() {}
void AddPetOnFace() {}
