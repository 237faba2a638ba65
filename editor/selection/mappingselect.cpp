// Face selection by mapping coordinates.
#include "editor/selection/mappingselect.h"

void SelectFacesByMappingCoord() {}
void DrawSelectedVerticesLassoMappermania(int, int, int, int) {}
void DrawSelectedVerticesQuadMappermania(int, int, int, int) {}
