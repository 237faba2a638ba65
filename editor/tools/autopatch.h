// Replicates of a model posed automatically over the faces of a target
// object (sign 1 or -1 by the side they go on).
#pragma once

class CObject3D;

void AutoPatchSillyReplicateTag(CObject3D* source, CObject3D* target, int tag, int face, float sign);
void AutoPatchSillyReplicateTagSpec(CObject3D* source, CObject3D* target, int tag, int face, float sign);
void AutoPatchSillyReplicateTagSpec2(CObject3D* source, CObject3D* target, int tag, int face, float sign, float angle);
void AutoPatchSillyReplicate(CObject3D* model, CObject3D* target, float sign);
void AutoPatchSillyReplicateCompose(CObject3D* model, CObject3D* target, float sign);
void AutoPatchSillyReplicateComposeRotate(CObject3D* model, CObject3D* target, float sign, int n);
void AutoPatchSillyReplicatePointer(CObject3D* source, CObject3D* target, int tag, int face, float sign);
