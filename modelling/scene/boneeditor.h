// The editor state the bone commands read: the bone selection and link-action
// globals, the mouse, the key table, the current key, the mini player, the
// banks, the panels' item values and the editor services the bone panels call.
// The editor fills BoneEditor at start-up; a field left null reads as 0 and a
// service left null does nothing (or reports failure), so the handlers then do
// nothing.
#pragma once

class CObject3D;
class CTree;

// The bone panels' switches, read by the drawing and the keyboard step.
extern int TOGGLE_PAINTWEIGHTS;        // "Paint Weights": the mouse paints the selected bone's weights
extern int TOGGLE_SHOWBONESANDJOINTS;  // bones and joints shown (1 at start); 0 hides every bone marker
extern int TOGGLE_TRANSLATEBONES;      // "Camera Position on Bones Bound": the camera follows the bones

// The entries of the key table the bone commands read.
enum {
  BONE_KEY_SPACE = 32,
  BONE_KEY_LSHIFT = 329,
  BONE_KEY_RSHIFT = 330,
  BONE_KEY_LCONTROL = 332,
  BONE_KEY_LOPTION = 335,
};

struct BoneEditorState {
  int* selectedTempNode;    // SELECTED_TEMP_NODE: the selected temporary node, -1 none
  int* selectionNodeTemp;   // SELECTIONNODE_TEMP: the temporary node under the mouse, -1 none
  int* createLink;          // TAG_ACTIVE_CREATELINK
  int* deleteLink;          // TAG_ACTIVE_DELETELINK
  int* optimize;            // TAG_ACTIVE_OPTIMIZE: 0, 1 optimise, 2 merge
  int* paintWeights;        // TOGGLE_PAINTWEIGHTS
  int* doNotAffectTempNode; // DONOTAFFECTTEMPNODE
  int* keyNum;              // KEYFRAMER_KEYNUM: the bone panels' current key
  int* tabKeys;             // TabKeys, tabKeysCount entries (329 the left Shift)
  int tabKeysCount;
  int* mouseButtons;        // Bouton: left, right
  int* mouseX;              // xMouse
  int* mouseY;              // yMouse
  int* addedMode;           // TOGGLE_ADDED: added objects are edited

  // Bone selection and the space bar's release.
  int* selectedPivot;       // SELECTED_PIVOT: Id of the selected bone, -1 none
  int* prevSelectedPivot;   // PREV_SELECTED_PIVOT
  int* actSpace;            // ACT_SPACE: 1 keeps the space bar's release from the 3D view

  // Mini player.
  int* miniplay;            // MINIPLAY
  int* startKeyMiniplay;    // START_KEY_MINIPLAY
  int* endKeyMiniplay;      // END_KEY_MINIPLAY
  float* tMiniplay;         // T_MINIPLAY

  // Banks.
  CObject3D** bankObject;   // Bank_Object, bankSlots entries
  int bankSlots;
  int* bankObjNumber;       // BANK_OBJ_NUMBER
  CObject3D** replicate;    // ReplicateAdded: the replication tool's pattern object

  // The value word of the item with action id `id` of the panel titled `panel`
  // (0 without one), and its writer.
  int (*itemValue)(const char* panel, int id);
  void (*setItemValue)(const char* panel, int id, int value);

  // The editor's undo record (backup_undo).
  void (*backupUndo)(int id, int value);

  // Bone-tree files (the file formats' readers and writers): a new tree or
  // null; 1 when done, else 0.
  CTree* (*loadSkeletonXml)(const char* path);
  int (*loadSkeletonXmlAnimOnly)(const char* path, CTree* tree, int key);
  int (*loadDataAnimAnimOnly)(const char* path, CTree* tree, int key, int animOnly);
  int (*writeSkeletonXml)(const char* path, CTree* tree);
  int (*writeDataAnim)(const char* path, CTree* tree);
  int* loadTreeOnlyAnim;    // LoadTreeOnlyAnim: the browser's bone file is read for its animation
  int* startXmlAnim;        // START_XML_SKELETION_ANIM
  int* endXmlAnim;          // END_XML_SKELETION_ANIM
};

extern BoneEditorState BoneEditor;

// Reads of the record: 0 (or `none`) where the editor gave no address.
int BoneEditorInt(const int* field, int none = 0);
void BoneEditorSet(int* field, int value);
// Whether key k of the key table is down; false outside it or without one.
bool BoneEditorKey(int k);
// Both mouse buttons up (Bouton cleared).
void BoneEditorReleaseMouse();
// The panels' item values through the record: 0, or nothing, without the service.
int BoneEditorItem(const char* panel, int id);
void BoneEditorSetItem(const char* panel, int id, int value);
// Bank slot n (null outside the slots or without the banks).
CObject3D* BoneEditorBank(int n);
