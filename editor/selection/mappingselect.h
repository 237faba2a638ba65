// Face selection over the mapping: the current object's mapping shown in a
// square in the middle of the view, its faces picked by a rectangle or a lasso
// around their mapping centres; and the mapping window's selection shapes.
#pragma once

class CObject3D;

extern float SIZE_WINDOW_MAPPING;  // side of the centred mapping square: RENDERX / 2, set every frame
extern int TOGGLE_SELCOOMAP;       // 1 while a left drag in the square runs

// The M key and the command: refuses without a current object or with faces of
// more than one texture (with their messages); otherwise releases the edge
// cache and toggles SELECT_FACES_MAPPING_COO. Switching on runs the first frame
// at once; switching off returns to face selection.
void SwitchSelectFacesByMapping();

// One frame of the mode.
void SelectFacesByMappingCoord();
// The rectangle from (x0, y0) to (x1, y1) drawn, and the faces whose mapping
// centre lies strictly inside it selected (the selection is replaced).
void SelectMappingSelectingFaces(int x0, int y0, int x1, int y1);
// The lasso extended with (x, y), drawn, and the faces whose mapping centre lies
// inside it selected. The first two arguments are not read.
void SelectMappingSelectingFacesLasso(int unused1, int unused2, int x, int y);
// The mapping edges of obj in the square, from a cache built once after each
// switch of the mode: (r, g, b) for the unselected faces, half for the selected.
void DrawEdgesMappingObj(CObject3D* obj, float r, float g, float b);

// The selection shapes inside the mapping window. The lasso tags the edited
// vertices inside it; the rectangle is drawn only (the first two lasso
// arguments are not read).
void DrawSelectedVerticesLassoMappermania(int unused1, int unused2, int x, int y);
void DrawSelectedVerticesQuadMappermania(int x0, int y0, int x1, int y1);
