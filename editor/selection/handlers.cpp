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
void DrawSelectClose() {}
void DrawSelectedVerticesLasso(int, int, int, int) {}
void DrawSelectedVerticesCircle(int, int, int, int) {}
void DrawSelectedVerticesQuad(int, int, int, int) {}
void SelectFacesByMappingCoord() {}
void SelectingForAlphaLasso() {}
void LoadGfxMapperMania() {}
