// Automatic posing of replicates over faces: not built yet.
#include "editor/tools/autopatch.h"

void AutoPatchSillyReplicate(CObject3D*, CObject3D*, float) {}
void AutoPatchSillyReplicateCompose(CObject3D*, CObject3D*, float) {}
void AutoPatchSillyReplicateComposeRotate(CObject3D*, CObject3D*, float, int) {}
