// Defaults of the interface state read by the vertex buffer's effect code.
#include "render/interface_state.h"

C3DAPI* TheClass3DAPI = nullptr;

CMatrix InterfaceWorldMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
CMatrix InterfaceViewMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
CMatrix InterfaceProjectionMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

InterfaceTextureLookup InterfaceTextureId = nullptr;
InterfaceTextureLookup InterfaceLightmapId = nullptr;

int TextureApiId(int slot) { return InterfaceTextureId ? InterfaceTextureId(slot) : 0; }
int LightmapApiId(int slot) { return InterfaceLightmapId ? InterfaceLightmapId(slot) : 0; }

unsigned char LOGING = 0;
InterfaceLogWriter InterfaceLog = nullptr;

void LIB3DLog(const char* text) {
  if (InterfaceLog && text) InterfaceLog(text);
}
