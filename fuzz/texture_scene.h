// The main scene on the recording back end with texture slot 0 (and bump slot
// 1 when asked) of side x side grey pixels, made once, for the harnesses that
// play pictures into textures.
#pragma once

#include <string.h>

#include <vector>

#include "foundation/runtime.h"  // Required for: ActualTextureScene
#include "recording_render.h"
#include "scene/qel.h"

inline QEL& FuzzTextureScene(int side, bool bump) {
  FuzzOpenRecordingRender();
  Scene.Renderer = &Render;
  ActualScene = ActualTextureScene = &Scene;
  static bool made = [side, bump] {
    std::vector<char> grey((size_t)side * side * 4, 50);
    Scene.InitTexture(0, grey.data(), side, side);
    Scene.UpdateTextureFromRaw(0);
    if (bump) Scene.InitBump(1, grey.data(), side, side);
    return true;
  }();
  (void)made;
  return Scene;
}
