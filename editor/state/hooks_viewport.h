// Slots through which the view drawing and the selection code reach routines of
// higher editor libraries: the grid of the scene tabs, the bone-tree frame of
// a world object and the screen zone under the mouse. The program's entry installs them; unset, they do nothing.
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

// The screen zone under the mouse: 0 none, 1 the 3D view (or a tool window over
// it), 2 the right-hand panels, 3 the texture strip. Unset, 0.
typedef int (*ViewZoneFunction)();
extern ViewZoneFunction WhereIsItTheMouseHook;
int WhereIsItTheMouseThroughHook();
