// Selection of objects from empty space in the 3D view: the lasso outline the
// region drags share, and the per-frame space-bar drag that draws the region
// and applies it at the release through the object region slots.
#pragma once

enum { LASSO_POINTS = 4096 };

// The lasso outline in view pixels: x, y of each of the nLASSO points.
extern int LASSO[LASSO_POINTS][2];
extern int nLASSO;
// 1 while the space-bar drag is under way.
extern int TOGGLE_SEL;

// The frame's step: the selection mode's region display, then the space-bar
// drag.
void DrawSelectionFromVoid();
