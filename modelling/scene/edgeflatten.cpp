// Pose flattening and selection closing: not built yet.
#include "modelling/scene/edgeflatten.h"

void FlattenVerticalPose(CObject3D*) {}
void CloseSelectionWithSelectedFaces(CObject3D*) {}
