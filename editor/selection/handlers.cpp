// The selection and painting tools' frame handlers. No tool is active yet:
// each leaves the mouse, the modes and the scene as they are.
#include "editor/selection/handlers.h"

void Spraymania() {}
void SelectFacesByMappingCoord() {}
void SelectingForAlphaLasso() {}
void LoadGfxMapperMania() {}
