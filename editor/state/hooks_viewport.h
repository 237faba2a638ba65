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

typedef bool (*ViewQueryFunction)();

// Whether the mouse lies inside the mapping editor's window. Unset, false.
extern ViewQueryFunction MapperWindowInHook;
bool MapperWindowInThroughHook();
