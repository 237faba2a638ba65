// The modelling tools of the view. No tool is active yet: each leaves the
// scene and the view as they are.
#include "editor/tools/tools.h"

void PoseAdded() {}
void QuickDrawSecondary(CObject3D*, CVertexBuffer*) {}
