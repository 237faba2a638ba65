// The editor's texture strip as the renderer's scene slots ask about it: whether
// it is shown (the editor installs the test of its switch; none installed:
// hidden), the count of its entries, and the rebuild of its list, which returns
// that count (none installed: 0).
#pragma once

typedef int (*TextureStripFunction)();
extern TextureStripFunction TextureStripShownHook;
extern TextureStripFunction InitTRenderTexturesHook;
extern int NBRE_TEXTURES_TRENDER;
int TextureStripShown();
int InitTRenderTextures();
