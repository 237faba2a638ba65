// The selection and painting tools' frame handlers. No tool is active yet:
// each leaves the mouse, the modes and the scene as they are.
#include "editor/selection/handlers.h"

void ToggleSelection() {}
void SelectVertex() {}
void SelectFaces() {}
bool SelectFaces2() { return false; }
void Spraymania() {}
void Mappermania() {}
void PoseGreenVegetals() {}
void SelectFacesByMappingCoord() {}
void SelectingForAlphaLasso() {}
void LoadGfxMapperMania() {}
