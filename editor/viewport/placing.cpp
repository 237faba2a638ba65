// Placing previews and selection axes: not drawn yet.
#include "editor/viewport/passes.h"

void DrawPlacingPreviews() {}
void DrawSelectionAxes() {}
