// The editor state record of the bone commands.
#include "modelling/scene/boneeditor.h"

BoneEditorState BoneEditor = {};

int BoneEditorInt(const int* field, int none) { return field ? *field : none; }

void BoneEditorSet(int* field, int value) {
  if (field) *field = value;
}

bool BoneEditorKey(int k) {
  return BoneEditor.tabKeys && k >= 0 && k < BoneEditor.tabKeysCount && BoneEditor.tabKeys[k] != 0;
}
