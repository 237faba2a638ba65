// The texture strip.
#include "editor/frame/strip.h"

int TRenderTexturesRebuild() { return 0; }
int InitTRenderTexturesStart() { return 0; }
void MargeTexturePanel(int) {}
void RenderTextureMenu() {}
int GetTextureNumPanel(int) { return -1; }
void SetTextureNumPanel(int) {}
void InteractTexturesWindow() {}
bool SceneTextureUsed(int) { return false; }
void SelectObjectwithTexture(int) {}
