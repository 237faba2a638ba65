// Editor entry points called by the scene, with their do-nothing defaults.
#include "scene/editorhooks.h"

ProcessCompressTexturesFunction ProcessCompressTexturesHook = nullptr;
SendMessageFunction SendMessageHook = nullptr;

void ProcessCompressTextures(int index) {
  if (ProcessCompressTexturesHook) ProcessCompressTexturesHook(index);
}

void SendMessage(int target, int message, int id, int value) {
  if (SendMessageHook) SendMessageHook(target, message, id, value);
}
