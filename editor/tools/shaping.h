// The shaping path: one editable polyline of world points kept beside the
// scene, its point tags, the point last found under the mouse, its drawing,
// its picking and the rectangle that tags its points.
#pragma once

#include "editor/state/extra_drawing.h"  // Required for: SHAPING
#include "editor/state/shapingpath.h"    // Required for: tags_shaping, PointerShaping, SHAPING_POINTS
#include "foundation/list.h"             // Required for: CList
#include "foundation/vector.h"           // Required for: CVector

// Rebuilds the default path, a closed circle of 37 points of radius 8 in the
// XZ plane, and clears the tags.
void InitShaping();
// True when some path point projects within 10 pixels of the mouse;
// PointerShaping then holds the last such point in list order.
bool IfShaping();
// Draws the path and its point markers in the 3D view; the argument is not read.
void DrawShapingShape(bool unused);
// Draws the window rectangle (x1, y1)-(x2, y2) and tags exactly the path
// points that project strictly inside it.
void SelectVerticesShaping(int x1, int y1, int x2, int y2);
// Clears every tag (after the whole path was replaced).
void ResetShapping();
// The mean segment length of the path; 0 for fewer than two points.
float SizeShaping();

// The path's share of a scene tab's record: the first SHAPING_POINTS points
// with their count, SHAPING_POINTS tags and PointerShaping.
long ShapingTabBytes();
void SaveShapingTab(void* block);
// flag 1 puts the saved path back; 0 gives a fresh tab the default path.
void LoadShapingTab(const void* block, int flag);
