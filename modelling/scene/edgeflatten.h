// Flattening of posed replicates. Not built yet: it leaves the object as it is.
#pragma once

class CObject3D;

void FlattenVerticalPose(CObject3D* obj);
