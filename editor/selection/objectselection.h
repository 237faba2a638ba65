// Objects selected from the view: the rectangle and lasso selection of whole
// objects from empty space, the multiple-selection toggles, vegetal posing,
// the wheel zoom and orbit centre of a shown scene, and the free rotation.
#pragma once

// Appends (x, y) to LASSO when the lasso is empty or the point lies more than
// 4 pixels above or below the last one; a full lasso takes no more. True when
// the point was added.
bool AddLassoPoint(int x, int y);

// Adds the mouse point to the lasso and draws it (fill and outline); the first
// two arguments are not read.
void DrawObjectsFromVoidLasso(int unused1, int unused2, int x, int y);
// The rectangle from (x1, y1) to (x2, y2): a translucent fill, a white outline.
void DrawSelectedObjectQuad(int x1, int y1, int x2, int y2);
// Adds the mouse point, draws the lasso and flags every drawn object of the
// current table with a vertex inside it; true when one was flagged.
bool SelectObjectsFromVoidLasso(int unused1, int unused2, int x, int y);
// Flags every drawn object of the current table with a vertex or a face point
// strictly inside the rectangle; true when one was flagged.
bool SelectObjectsFromVoid(int x1, int y1, int x2, int y2);
// Puts the four region routines above into the view's slots.
void InstallObjectRegionHooks();

// The multiple-selection toggles, each frame.
void ToggleSelection();
// Poses a copy of the model vegetal VEGETAL_SELECTED on the surface under the
// mouse.
void PoseGreenVegetals();
// Wheel zoom about the current object and the orbit centre of ActualScene,
// before its camera matrix is built.
void SetFocusAS();
// One frame of the free rotation (EDITION_ROTATE_FREE).
void RotateFree();
