// Replicates of a model posed automatically over the faces of a target
// object (sign 1 or -1 by the side they go on), stood on each group of faces,
// folded over its border edges, trimmed and stored as added objects named
// "SINGLE". Each placement takes a -555 undo record first.
#pragma once

class CObject3D;
class QEL;
struct CVector;

// The placements at the point Pointer over the faces tagged `tag`, oriented by
// face `face`: a copy of ReplicateAdded (the source only gives the height), of
// the source, or of the source turned about its y axis by `angle` degrees.
void AutoPatchSillyReplicateTag(CObject3D* source, CObject3D* target, int tag, int face, float sign);
void AutoPatchSillyReplicateTagSpec(CObject3D* source, CObject3D* target, int tag, int face, float sign);
void AutoPatchSillyReplicateTagSpec2(CObject3D* source, CObject3D* target, int tag, int face, float sign, float angle);
// Every coplanar group of the target (only its selected faces when it has
// some) gets a grid of copies at half the model's footprint: plain, a random
// mirror image, or a random mirror image turned by rand() % n - n / 2 degrees.
void AutoPatchSillyReplicate(CObject3D* model, CObject3D* target, float sign);
void AutoPatchSillyReplicateCompose(CObject3D* model, CObject3D* target, float sign);
void AutoPatchSillyReplicateComposeRotate(CObject3D* model, CObject3D* target, float sign, int n);
// The grid over the faces already tagged `tag`, with one undo record for the run.
void AutoPatchSillyReplicatePointer(CObject3D* source, CObject3D* target, int tag, int face, float sign);

// What the functions above read of the editor, for the kernels below.
struct AutoPatchInput {
  QEL* scene = nullptr;            // receives the added objects
  CObject3D* reference = nullptr;  // what the plain placement copies
  bool shift = false;              // copies stand on the faces, fold reach 0.3 h
  float scale = 1.0f;              // uniform scale of the copies
  float angleX = 0.0f, angleY = 0.0f;  // extra turn of the copies, degrees
};
// The editor's current values: the scene, slot 1, left Shift and the settings.
AutoPatchInput AutoPatchEditorInput();

enum AutoPatchCopy { AUTOPATCH_REFERENCE, AUTOPATCH_SOURCE, AUTOPATCH_SOURCE_TURNED };
enum AutoPatchDriver { AUTOPATCH_PLAIN, AUTOPATCH_COMPOSE, AUTOPATCH_COMPOSE_ROTATE };

// One placement at `point`. False when the added table is full (refused with
// the information message), true otherwise, stored or not.
bool AutoPatchPlace(const AutoPatchInput& in, AutoPatchCopy copy, CObject3D* source, CObject3D* target, int tag,
                    int face, float sign, float angle, const CVector& point);
// The group drivers; n is the turn range of AUTOPATCH_COMPOSE_ROTATE (below 1:
// nothing is done). A full added table stops the run, keeping what it placed.
void AutoPatchGroups(const AutoPatchInput& in, AutoPatchDriver driver, CObject3D* model, CObject3D* target,
                     float sign, int n);
void AutoPatchTagged(const AutoPatchInput& in, CObject3D* source, CObject3D* target, int tag, int face, float sign);
