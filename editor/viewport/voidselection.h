// Selection of objects from empty space in the 3D view: the rectangle and the
// lasso drawn while dragging, the pick of the objects whose projected position
// falls inside, and the per-frame drag run with the space bar held.
#pragma once

enum { LASSO_POINTS = 4096, LASSO_STEP = 4 };

// The lasso polygon in view pixels: x, y of each of the nLASSO points.
extern int LASSO[LASSO_POINTS][2];
extern int nLASSO;
// 1 while the space-bar drag is under way.
extern int TOGGLE_SEL;

// Adds (x, y) when it lies at least LASSO_STEP pixels from the last point and
// room is left; true when it was added. The first point is always taken.
bool AddLassoPoint(int x, int y);
// Even-odd rule: (x, y) inside the closed polygon of n points.
bool InsideLasso(const int (*points)[2], int n, float x, float y);

// Adds (x, y) and draws the lasso; the first two arguments are not read.
void DrawObjectsFromVoidLasso(int unused1, int unused2, int x, int y);
// The rectangle between two corners: a translucent fill and a white outline.
void DrawSelectedObjectQuad(int x0, int y0, int x1, int y1);
// Selects the objects of the current table inside the rectangle; true when any
// was.
bool SelectObjectsFromVoid(int x0, int y0, int x1, int y1);
// Adds the last point and selects the objects inside the lasso; true when any
// was.
bool SelectObjectsFromVoidLasso(int unused1, int unused2, int x, int y);

// The frame's step: the selection mode's drag display, then the space-bar drag.
void DrawSelectionFromVoid();
