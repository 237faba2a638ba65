// Marker-object icons: not drawn yet.
#include "editor/viewport/passes.h"

void DrawMarkerObjectIcons() {}
