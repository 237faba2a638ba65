// Movies and GIFs shown in the main scene's textures: slots made on the
// recording render, the fixtures' folder as the scene folder, the video and GIF
// slots freed and the pending error taken off before and after each case.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "foundation/runtime.h"      // Required for: ActualTextureScene
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesOpen()
#include "play_harness.h"
#include "render/api.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/refuse.h"      // Required for: ScriptMarkScriptThread()
#include "script_args.h"
#include "scriptapi/media/gifplay.h"

namespace frames {

using Args = ::ScriptArgs;

inline std::string Fixture(const std::string& name) {
  return std::string(VELMORA_FIXTURES) + "/scriptapi/media/video/" + name;
}

inline std::vector<unsigned char> Bytes(const std::string& path) {
  std::vector<unsigned char> out;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    unsigned char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) out.insert(out.end(), buffer, buffer + n);
    fclose(f);
  }
  return out;
}

// Texture slot s of w x h on the scene and the renderer, every pixel set to fill.
inline void MakeTexture(int s, int w, int h, unsigned char fill = 0) {
  std::vector<char> rgba((size_t)w * h * 4, (char)fill);
  Scene.InitTexture(s, rgba.data(), w, h);
  Scene.UpdateTextureFromRaw(s);
  Scene.TextureUpdates[s].TextureChanged = 0;
  ASSERT_TRUE(Render.IsActiveTexture(s)) << s;
}

inline void MakeBump(int s, int w, int h) {
  std::vector<char> heights((size_t)w * h, 0);
  Scene.InitBump(s, heights.data(), w, h);
  Scene.TextureUpdates[s].BumpChanged = 0;
}

inline std::vector<unsigned char> Pixels(int s) {
  const TextureSlot& t = Scene.Textures[s];
  if (!t.Pixels) return {};
  return std::vector<unsigned char>(t.Pixels, t.Pixels + (size_t)t.Width * t.Height * 4);
}

class FramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    play::Open();
    ActualScene = ActualTextureScene = &Scene;
    saved_renderer_ = Scene.Renderer;
    Scene.Renderer = &Render;
    ASSERT_TRUE(ScriptFilesOpen(Fixture("").c_str(), nullptr));
    Reset();
  }
  void TearDown() override {
    Reset();
    ScriptFilesClose();
    Scene.Renderer = saved_renderer_;
  }
  virtual void Reset() {
    ScriptMarkScriptThread(false);
    FreeAllGifs();
    for (int s = 0; s < 8; ++s) {
      Scene.EraseTexture(s);
      Scene.EraseBump(s);
      Render.FreeTexture(s);
      Scene.TextureUpdates[s].TextureChanged = Scene.TextureUpdates[s].BumpChanged = 0;
    }
    Scene.DeleteAllInsideFiles();
    ActualScene = ActualTextureScene = &Scene;
    ClearError();
  }
  C3DAPIBASE* saved_renderer_ = nullptr;
  static std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }
  static std::string ErrorFn() { return SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : ""; }
  static void ClearError() { SCRIPT_RUNTIME_ERROR = nullptr, SCRIPT_RUNTIME_ERROR_FN = nullptr; }
};

}  // namespace frames
