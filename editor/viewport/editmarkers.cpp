// Markers of the edit view between and after its object loops: not drawn yet.
#include "editor/viewport/passes.h"

void DrawNodeFacesAndFaceMarkers() {}
void DrawBoxPreviewsAndAnchors() {}
