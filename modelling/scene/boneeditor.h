// The editor state the bone commands read: the bone selection and link-action
// globals, the mouse, the key table and the current key. The editor fills
// BoneEditor at start-up; a field left null reads as 0 (the handlers then do
// nothing).
#pragma once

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
};

extern BoneEditorState BoneEditor;

// Reads of the record: 0 (or `none`) where the editor gave no address.
int BoneEditorInt(const int* field, int none = 0);
void BoneEditorSet(int* field, int value);
// Whether key k of the key table is down; false outside it or without one.
bool BoneEditorKey(int k);
