// The region shapes drawn over the 3D view while a selection drag runs, with
// the vertices they tag marked live, and the close-selection brush.
#pragma once

#include "editor/selection/handlers.h"  // Required for: DrawSelectedVerticesLasso, DrawSelectClose ...

class CObject3D;
struct CVertex;

extern float RADIUS_SELECT;  // brush radius in scene units, kept within 0.1 .. 32

// Tags the faces around `start` reached through tagged neighbours with a
// corner within `radius` of the start face's centre, and marks those corners
// in the brush's visible array.
void TagCloseToCloseFacesVertexSelect(CObject3D* o, int start, float radius, float sign);
// The brush's per-vertex marks and screen positions of the last call (sized to
// the object they were made for).
unsigned char* BrushVisible();
int BrushVisibleCount();
const float* BrushScreenPosition(int vertex);  // (sx, sy, 0), null out of range

// One painting step of the selected bone node on a vertex seen at (sx, sy),
// the brush of size `size` being centred on (mx, my).
void BrushPaintWeights(CVertex& v, float sx, float sy, float mx, float my, float size);
// The two skin weights and bone indices of a vertex.
float VertexWeight(const CVertex& v, int k);
int VertexBone(const CVertex& v, int k);
void SetVertexBone(CVertex& v, int k, int bone);
