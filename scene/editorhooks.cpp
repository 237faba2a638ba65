// Editor entry points called by the scene, with their do-nothing defaults.
#include "scene/editorhooks.h"

#include <stdio.h>  // Required for: snprintf()

ProcessCompressTexturesFunction ProcessCompressTexturesHook = nullptr;
SendMessageFunction SendMessageHook = nullptr;

void ProcessCompressTextures(int index) {
  if (ProcessCompressTexturesHook) ProcessCompressTexturesHook(index);
}

void SendMessage(int target, int message, int id, int value) {
  if (SendMessageHook) SendMessageHook(target, message, id, value);
}

EditLogLineFunction EditLogLineHook = nullptr;
char EditLogLineText[256];

void EditLogLine(const char* line) {
  snprintf(EditLogLineText, sizeof EditLogLineText, "%s", line ? line : "");
  if (EditLogLineHook) EditLogLineHook(EditLogLineText);
}

UndoRecordFunction UndoRecordHook = nullptr;
int UndoRecordId = 0;

void UndoRecord(int id, int value) {
  UndoRecordId = id;
  if (UndoRecordHook) UndoRecordHook(id, value);
}
