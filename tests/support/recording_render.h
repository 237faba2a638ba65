// The editor's rendering interface `Render` over the recording back end for
// the tests that draw or compile effects, and sleeps counted, never slept.
#pragma once

#include "../render/interface_fixture.h"  // Required for: FreeBuiltins()
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/shaderhooks.h"
#include "scene/qel.h"
#include "shader/vertexprogram.h"

// The recording back end and the shader compiler installed and `Render` made
// on a w x h window; `configure` runs just before the video is made. 1 when
// the video was made.
inline int OpenRecordingRender(int w, int h, void (*configure)() = nullptr) {
  DuzodInstallRecording();
  ShaderInstallCompiler();
  FreeBuiltins();
  TheClass3DAPI = nullptr;
  if (configure) configure();
  return Render.InitVideoWindowed(w, h, 0);
}

// The scene unbound, the video and the built-in effects freed, the compiler
// and the back end uninstalled.
inline void CloseRecordingRender() {
  Scene.Renderer = nullptr;
  Render.FreeVideo();
  FreeBuiltins();
  ShaderInstall(nullptr);
  DuzodUninstallRecording();
}

// Sleeps asked for since the last reset, and their milliseconds.
inline int sleeps = 0;
inline int slept_ms = 0;
inline void CountSleep(int ms) {
  ++sleeps;
  slept_ms += ms;
}
