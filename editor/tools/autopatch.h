// Replicates of a model posed automatically over the faces of a target
// object (sign 1 or -1 by the side they go on). Not built yet: each leaves
// both objects and the scene as they are.
#pragma once

class CObject3D;

void AutoPatchSillyReplicate(CObject3D* model, CObject3D* target, float sign);
void AutoPatchSillyReplicateCompose(CObject3D* model, CObject3D* target, float sign);
void AutoPatchSillyReplicateComposeRotate(CObject3D* model, CObject3D* target, float sign, int n);
