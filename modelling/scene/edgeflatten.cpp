// Edge and pose flattening and selection closing: not built yet.
#include "modelling/scene/edgeflatten.h"

void FlattenEdges(CObject3D*, int) {}
void FlattenEdgesShort(CObject3D*, int) {}
void FlattenVerticalPose(CObject3D*) {}
void CloseSelectionWithSelectedFaces(CObject3D*) {}
