// What the vertex buffer's effect code reads of the rendering interface: the current
// world, view and projection matrices, the texture and light-map id look-ups and the log.
// The interface fills these when it starts; until then they hold safe defaults.
#pragma once

#include "foundation/matrix.h"

class C3DAPI;

// The interface instance; null until it is made. Init gives it to buffers.
extern C3DAPI* TheClass3DAPI;

// Current matrices of the interface (identity at start).
extern CMatrix InterfaceWorldMatrix;
extern CMatrix InterfaceViewMatrix;
extern CMatrix InterfaceProjectionMatrix;

// Back-end id of the texture (or light map) of a slot of the current container,
// 0 for an empty slot. Null until the interface installs its look-ups; then 0.
typedef int (*InterfaceTextureLookup)(int slot);
extern InterfaceTextureLookup InterfaceTextureId;
extern InterfaceTextureLookup InterfaceLightmapId;
int TextureApiId(int slot);
int LightmapApiId(int slot);

// Switches the interface's log on (0 at start); LIB3DLog appends a text to it
// through the installed writer, and does nothing while none is installed.
extern unsigned char LOGING;
typedef void (*InterfaceLogWriter)(const char* text);
extern InterfaceLogWriter InterfaceLog;
void LIB3DLog(const char* text);
