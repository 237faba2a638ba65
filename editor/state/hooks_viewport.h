// Slots through which the view drawing and the selection code reach routines of
// higher editor libraries: the grid of the scene tabs and the bone-tree frame
// of a world object, and the mapping editor's window. The program's entry
// installs them; unset, they do nothing.
#pragma once

typedef void (*ViewStepFunction)();
typedef int (*ViewObjectFunction)(int n);

// Draws the reference grid of the 3D view.
extern ViewStepFunction DrawGridHook;
void DrawGridThroughHook();

// Poses world object n on its bone tree (world positions and normals of its
// vertices and faces); 1 when posed. Unset, the object is placed by
// CObject3D::Calculate instead.
extern ViewObjectFunction AltDOFrameHook;
int AltDOFrameThroughHook(int n);

// The selection of whole objects from empty space, which the view's space-bar
// drag drives: the lasso and rectangle drawings and their selections (true when
// an object was selected). Unset, nothing is drawn and nothing selected.
typedef void (*ObjectRegionDrawFunction)(int a, int b, int c, int d);
typedef bool (*ObjectRegionSelectFunction)(int a, int b, int c, int d);
extern ObjectRegionDrawFunction DrawObjectsFromVoidLassoHook;
extern ObjectRegionDrawFunction DrawSelectedObjectQuadHook;
extern ObjectRegionSelectFunction SelectObjectsFromVoidLassoHook;
extern ObjectRegionSelectFunction SelectObjectsFromVoidHook;
void DrawObjectsFromVoidLassoThroughHook(int a, int b, int x, int y);
void DrawSelectedObjectQuadThroughHook(int x1, int y1, int x2, int y2);
bool SelectObjectsFromVoidLassoThroughHook(int a, int b, int x, int y);
bool SelectObjectsFromVoidThroughHook(int x1, int y1, int x2, int y2);

typedef bool (*ViewQueryFunction)();

// Whether the mouse lies inside the mapping editor's window. Unset, false.
extern ViewQueryFunction MapperWindowInHook;
bool MapperWindowInThroughHook();

// Places the orbit camera from the scene's angles and distance (or the fixed
// camera) and aims the view at the current object. Unset, nothing.
extern ViewStepFunction OrbitCameraHook;
void OrbitCameraThroughHook();
