// Automatic posing of replicates over faces: not built yet.
#include "editor/tools/autopatch.h"

void AutoPatchSillyReplicateTag(CObject3D*, CObject3D*, int, int, float) {}
void AutoPatchSillyReplicateTagSpec(CObject3D*, CObject3D*, int, int, float) {}
void AutoPatchSillyReplicateTagSpec2(CObject3D*, CObject3D*, int, int, float, float) {}
void AutoPatchSillyReplicate(CObject3D*, CObject3D*, float) {}
void AutoPatchSillyReplicateCompose(CObject3D*, CObject3D*, float) {}
void AutoPatchSillyReplicateComposeRotate(CObject3D*, CObject3D*, float, int) {}
void AutoPatchSillyReplicatePointer(CObject3D*, CObject3D*, int, int, float) {}
