// Flattening of posed replicates and the closing of a selection with its
// selected faces. Not built yet: each leaves the object as it is.
#pragma once

class CObject3D;

void FlattenVerticalPose(CObject3D* obj);
void CloseSelectionWithSelectedFaces(CObject3D* obj);
