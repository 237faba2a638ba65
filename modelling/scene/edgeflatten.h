// Flattening of a replicate model's edges and of posed replicates, and the
// closing of a selection with its selected faces. Not built yet: each leaves
// the object as it is.
#pragma once

class CObject3D;

void FlattenEdges(CObject3D* obj, int mode);
void FlattenEdgesShort(CObject3D* obj, int mode);
void FlattenVerticalPose(CObject3D* obj);
void CloseSelectionWithSelectedFaces(CObject3D* obj);
