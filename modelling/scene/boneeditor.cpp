// The editor state record of the bone commands, and the bone panels' switches.
#include "modelling/scene/boneeditor.h"

int TOGGLE_PAINTWEIGHTS = 0;
int TOGGLE_SHOWBONESANDJOINTS = 1;
int TOGGLE_TRANSLATEBONES = 0;

BoneEditorState BoneEditor = {};

int BoneEditorInt(const int* field, int none) { return field ? *field : none; }

void BoneEditorSet(int* field, int value) {
  if (field) *field = value;
}

bool BoneEditorKey(int k) {
  return BoneEditor.tabKeys && k >= 0 && k < BoneEditor.tabKeysCount && BoneEditor.tabKeys[k] != 0;
}

void BoneEditorReleaseMouse() {
  if (BoneEditor.mouseButtons) BoneEditor.mouseButtons[0] = BoneEditor.mouseButtons[1] = 0;
}

int BoneEditorItem(const char* panel, int id) {
  return BoneEditor.itemValue ? BoneEditor.itemValue(panel, id) : 0;
}

void BoneEditorSetItem(const char* panel, int id, int value) {
  if (BoneEditor.setItemValue) BoneEditor.setItemValue(panel, id, value);
}

CObject3D* BoneEditorBank(int n) {
  return BoneEditor.bankObject && n >= 0 && n < BoneEditor.bankSlots ? BoneEditor.bankObject[n] : nullptr;
}
