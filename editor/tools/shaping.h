// The shaping path: one editable polyline of world points kept beside the
// scene, its point tags and the point last found under the mouse.
#pragma once

#include "editor/state/extra_drawing.h"  // Required for: SHAPING
#include "foundation/list.h"    // Required for: CList
#include "foundation/vector.h"  // Required for: CVector

enum { SHAPING_POINTS = 4096 };
extern int tags_shaping[SHAPING_POINTS];    // 1 for each tagged point index
extern CVector PointerShaping;              // the path point last found under the mouse

// Creates the default shaping path and clears the tags.
void InitShaping();
// True when the mouse is over a point of the path (PointerShaping then holds it).
bool IfShaping();
// Draws the path and its point markers in the 3D view; the argument is not read.
void DrawShapingShape(bool unused);
// Tags the path points inside the window rectangle (x0, y0)-(x1, y1).
void SelectVerticesShaping(int x0, int y0, int x1, int y1);
// Resets the tool's state after the path was replaced (nothing to reset yet).
void ResetShapping();
