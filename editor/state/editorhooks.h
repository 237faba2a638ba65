// Editor entry points that the scene calls. The editor installs them at start-up;
// until then the calls do nothing.
#pragma once

// Texture compression step of added object `index` of the editor scene.
typedef void (*ProcessCompressTexturesFunction)(int index);
extern ProcessCompressTexturesFunction ProcessCompressTexturesHook;
void ProcessCompressTextures(int index);

// Editor command dispatch (target 1, message 12 sets toolbar button id to value).
typedef void (*SendMessageFunction)(int target, int message, int id, int value);
extern SendMessageFunction SendMessageHook;
void SendMessage(int target, int message, int id, int value);

// Information window of the editor: the message is kept in POK_INFO_Text (the
// last one shown) and passed to the installed window, if any.
typedef void (*InfoFunction)(const char* message);
extern InfoFunction POK_INFOHook;
extern char POK_INFO_Text[1024];
void POK_INFO(const char* message);

// Texture strip: whether it is shown (the editor installs the test of its
// switch; none installed: hidden), the count of its entries, and the rebuild of
// its list, which returns that count (none installed: 0).
typedef int (*TextureStripFunction)();
extern TextureStripFunction TextureStripShownHook;
extern TextureStripFunction InitTRenderTexturesHook;
extern int NBRE_TEXTURES_TRENDER;
int TextureStripShown();
int InitTRenderTextures();
