// Posing added objects and the replica icons: not built yet.
#include "editor/tools/placingtools.h"
#include "editor/tools/poseadded.h"
#include "editor/tools/tools.h"

void ReplicateDrawSecondary(CObject3D*) {}
void QuickDrawSecondary(CObject3D*, CVertexBuffer*) {}
void PoseAddedDraw() {}
void PoseAdded() {}
