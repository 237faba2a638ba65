// The texture strip along the bottom of the window.
#pragma once

// The strip list rebuild (callers use InitTRenderTextures of render/texturestrip.h,
// which forwards here once the program installs it).
int TRenderTexturesRebuild();
int InitTRenderTexturesStart();
void MargeTexturePanel(int n);
void RenderTextureMenu();
// The strip entry under view x, or -1.
int GetTextureNumPanel(int x);
void SetTextureNumPanel(int slot);
void InteractTexturesWindow();
bool SceneTextureUsed(int slot);
void SelectObjectwithTexture(int slot);
