// The recording back end opened once for the harnesses that draw: a 64 x 48
// window of the renderer, no graphics library.
#pragma once

#include "platform/duzod/recording.h"
#include "render/api.h"

inline void FuzzOpenRecordingRender() {
  static bool opened = [] {
    DuzodInstallRecording();
    TheClass3DAPI = nullptr;
    if (Render.InitVideoWindowed(64, 48, 0) != 1) __builtin_trap();
    return true;
  }();
  (void)opened;
}
