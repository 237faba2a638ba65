// Key frame editing of a bone tree: the pose moved to and from the keys of key
// K, resets, the rotation clipboard along a chain, interpolated and inserted
// keys, deleted frames, the pose baked into the mesh, the rotation forms and
// the animation backup. Each kernel names its command value; "selected" is the
// Id of the selected bone. Kernels without their tree or bone do nothing;
// key numbers outside 0..1023 change no key.
#pragma once

#include "foundation/quaternion.h"  // Required for: CQuaternion
#include "foundation/vector.h"      // Required for: CVector

class CObject3D;
class CTree;
struct CMatrix;

enum {
  KEYEDIT_CLIPBOARD = 16,
  // The "Restore" request: the deferred action that restores BackupAnim.
  KEYEDIT_RESTORE_ACTION = 6,
};

// What a kernel asks the handler to show (KeyEditText gives the text).
enum KeyEditResult {
  KEYEDIT_OK = 0,            // done or nothing to do, no message
  KEYEDIT_NO_TREE_POSE,      // "Fix the pose" without a tree
  KEYEDIT_NO_TREE_TRANSFORM, // "Apply transform" without a tree
  KEYEDIT_EULERS_DONE,       // "Convert to Eulers" done
  KEYEDIT_QUATS_DONE,        // "Convert to Quaternions" done
  KEYEDIT_NO_PIVOT,          // no bone of the selected Id
  KEYEDIT_REFUSED,           // an object naming vertices outside its array: no change
};
// The message of a result, null for KEYEDIT_OK and KEYEDIT_REFUSED.
const char* KeyEditText(int result);

// Rotation clipboard, kept until the next copy.
extern CVector ListSaveEulers[KEYEDIT_CLIPBOARD];
extern CQuaternion ListSaveQ[KEYEDIT_CLIPBOARD];
extern int nListSave;
// The copy made by "Backup"; null until then. Owned here.
extern CTree* BackupAnim;

// "Get" (7169): every bone's pose becomes its key K.
void KeyGet(CTree* tree, int K);
// "Set" (7170): key K of every bone becomes its pose.
void KeySet(CTree* tree, int K);
// "All" (7171): the pose is written into all 1024 keys.
void KeySetAll(CTree* tree);
// "Reset Key" (7425): every bone's pose becomes neutral; keys stay.
void KeyResetPose(CTree* tree);
// "Reset Node" (7426): the selected bone's pose becomes neutral.
void KeyResetNode(CTree* tree, int selected);
// "Reset All" (7427): CleanKey on every key.
void KeyResetAll(CTree* tree);
// "Reset Node on all Keys" (43520): the selected bone's pose neutral and its
// keys K..1023 neutral in all four channels (KeyScale 1, 1, 1).
void KeyResetNodeAllKeys(CTree* tree, int selected, int K);
// "Set Node All Keys" (12544): keys K..1023 of the selected bone take its
// Euler and Quaternion.
void KeySetNodeAllKeys(CTree* tree, int selected, int K);
// "Delete Frame" (13056): every channel of every bone moves down one key from
// K + 1 to 1023; key 1023 keeps its value.
void KeyDeleteFrame(CTree* tree, int K);

// "Copy Recurs Node" (7937): Euler and Quaternion of the selected bone's chain
// (first children) into the clipboard, at most 16; returns nListSave.
int CopyRecursNode(CTree* tree, int selected);
// "Paste Recurs" (7938): the clipboard back into the pose along the chain.
void PasteRecurs(CTree* tree, int selected);
// "Paste All" (7939): the clipboard into KeyEuler and KeyQuaternion of keys
// K..1023 along the chain; the pose stays.
void PasteAll(CTree* tree, int selected, int K);

// "Keyframe Interpolation prev/next" (10496): the pose of every bone between
// keys K - 1 and K + 1 (mean, slerp at 0.5, mean); only for K in 1..1022.
void KeyframeInterpolation(CTree* tree, int K);
// "Insert Keyframe Interpolation prev/next" (10752): keys K..1022 move up one
// in KeyEuler, KeyTranslate and KeyQuaternion (key 1023 is lost), then the
// pose is interpolated as above; only for K in 1..1022.
void InsertKeyframeInterpolation(CTree* tree, int K);

// Stok of every vertex becomes the blend over its four binding slots of Stok
// times the palette matrix of the slot's index; an index at or past count
// takes the identity. Nothing else changes.
void SkinFourSlots(CObject3D* obj, const CMatrix* palette, int count);
// "Fix the pose" (20737): the mesh takes the tree's current pose through its
// four slots, the normals are refreshed, the pose becomes the rest pose and
// the object is marked for rebuilding.
int FixThePoseObject(CObject3D* obj, CTree* tree);
// "Apply transform" (20738): ApplyTransformTree with key K and a rebuild.
int ApplyTransformKey(CObject3D* obj, CTree* tree, int K);
// "Convert to Eulers" (37633) and "Convert to Quaternions" (37634).
int ConvertToEulers(CTree* tree);
int ConvertToQuaternions(CTree* tree);

// "Backup" (12801): BackupAnim becomes a copy of the tree through its stored
// record (bones, pivots, keys, names; translations 0, scales 1). False and
// the previous backup kept when the tree cannot be stored.
bool BackupAnimation(CTree* tree);
// "Restore" (12802): KEYEDIT_RESTORE_ACTION when a backup exists, else 0.
int RestoreAnimRequest();
// Restoring a backup: the four key channels of every bone of BackupAnim go to
// the tree's bone of the same Id, then key K is read; bones without a partner
// stay. Returns the number of bones restored (0 and no change without a backup).
int RestoreBackupAnim(CTree* tree, int K);
// Frees BackupAnim (null afterwards).
void FreeBackupAnim();

// "Reset Eulers" (28161) and "Reset Translate" (28162): keys K..K + frms - 1
// (below 1024) of the selected bone get (0, 0, 0) in KeyEuler or KeyTranslate.
int ResetEulersKeys(CTree* tree, int selected, int K, int frms);
int ResetTranslateKeys(CTree* tree, int selected, int K, int frms);
