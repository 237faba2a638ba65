// Small overlays over the 3D view.
#include "editor/frame/overlays.h"

void DrawMeasureLine() {}
void DrawSprayCursor() {}
void DrawBendTaperHints() {}
void DrawVertexHover() {}
void DrawSelectionShapes() {}
void DrawDebugMode() {}
void DrawUndoHint() {}
