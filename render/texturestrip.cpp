// The texture strip's hooks with their defaults (hidden, empty).
#include "render/texturestrip.h"

TextureStripFunction TextureStripShownHook = nullptr;
TextureStripFunction InitTRenderTexturesHook = nullptr;
int NBRE_TEXTURES_TRENDER = 0;

int TextureStripShown() { return TextureStripShownHook ? TextureStripShownHook() : 0; }
int InitTRenderTextures() { return InitTRenderTexturesHook ? InitTRenderTexturesHook() : 0; }
