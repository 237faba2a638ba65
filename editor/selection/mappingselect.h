// Face selection over the mapping, and the mapping window's selection shapes.
#pragma once

// One frame of the face selection by mapping coordinates.
void SelectFacesByMappingCoord();
// The selection shapes inside the mapping window (the first two lasso
// arguments are not read).
void DrawSelectedVerticesLassoMappermania(int unused1, int unused2, int x, int y);
void DrawSelectedVerticesQuadMappermania(int x0, int y0, int x, int y);
