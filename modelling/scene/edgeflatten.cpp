// Pose flattening: not built yet.
#include "modelling/scene/edgeflatten.h"

void FlattenVerticalPose(CObject3D*) {}
