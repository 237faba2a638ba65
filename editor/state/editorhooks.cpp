// Editor entry points called by the scene, with their do-nothing defaults.
#include "editor/state/editorhooks.h"

#include <stdio.h>

ProcessCompressTexturesFunction ProcessCompressTexturesHook = nullptr;
SendMessageFunction SendMessageHook = nullptr;

void ProcessCompressTextures(int index) {
  if (ProcessCompressTexturesHook) ProcessCompressTexturesHook(index);
}

void SendMessage(int target, int message, int id, int value) {
  if (SendMessageHook) SendMessageHook(target, message, id, value);
}

InfoFunction POK_INFOHook = nullptr;
char POK_INFO_Text[1024];

void POK_INFO(const char* message) {
  snprintf(POK_INFO_Text, sizeof POK_INFO_Text, "%s", message ? message : "");
  if (POK_INFOHook) POK_INFOHook(POK_INFO_Text);
}

TextureStripFunction TextureStripShownHook = nullptr;
TextureStripFunction InitTRenderTexturesHook = nullptr;
int NBRE_TEXTURES_TRENDER = 0;

int TextureStripShown() { return TextureStripShownHook ? TextureStripShownHook() : 0; }

int InitTRenderTextures() { return InitTRenderTexturesHook ? InitTRenderTexturesHook() : 0; }
