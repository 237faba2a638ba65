// One pass of the editor's main loop with the editor's frame step on an empty
// scene (input read, the frame drawn through the Duzod back end on the OpenGL
// device, presented without pacing, the frame colour and clipboard steps)
// beside a bare loop of
// SDL_PollEvent, glClear, the flipped copy to the window and SDL_GL_SwapWindow
// at the same size. Needs a display (Xvfb under tools/dev.sh bench).
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include "editor/frame/framestep.h"
#include "editor/frame/startup.h"
#include "pairs.h"
#include "platform/duzod/startup.h"
#include "platform/kit/screen.h"
#include "platform/kit/view.h"
#include "platform/kit/window.h"

namespace {

int viewWidth = 0, viewHeight = 0;

void NoSleep(int) {}

// The editor's window and view, its frame hook, and frames running; false
// without a display or a 3.3 core context.
bool EditorUp() {
  static int state = 0;
  if (state) return state == 1;
  state = 2;
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  kit::SetSleepFunction(NoSleep);
  // Presents without pacing.
  kit::SetOperatingSystemVersion(kit::SystemVersion{10, 13, true});
  VELMORA_FULL_ON_RETINA = oldVELMORA_FULL_ON_RETINA = 0;
  int w = 1000, h = 750;
  if (!OpenWindowC(0, 0, &w, &h, false)) return false;
  SDL_GL_SetSwapInterval(0);
  viewWidth = WX = w;
  viewHeight = WY = h;
  shellHooks.play = GAMES_PROGRAMME_PRINCIPAL_PLAY;
  GAMES_PROGRAMME_PRINCIPAL_INIT();
  state = MainFrame ? 1 : 2;
  // The first pass compiles the effects it draws with: outside the timing.
  if (state == 1) AppPlayPass();
  return state == 1;
}

void BM_EditorPass_Ours(benchmark::State& state) {
  if (!EditorUp()) {
    state.SkipWithError("no display or no OpenGL 3.3 core context");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(AppPlayPass());
}

void BM_EditorPass_Peer(benchmark::State& state) {
  if (!EditorUp()) {
    state.SkipWithError("no display or no OpenGL 3.3 core context");
    return;
  }
  static GLuint fbo = 0, colour = 0;
  if (!fbo) {
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, viewWidth, viewHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  }
  for (auto _ : state) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) benchmark::DoNotOptimize(e);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, viewWidth, viewHeight, 0, viewHeight, viewWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(AppWnd);
  }
}

void Setup() {
  benchmark::RegisterBenchmark("BM_EditorPass_Ours", BM_EditorPass_Ours)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_EditorPass_Peer", BM_EditorPass_Peer)->Unit(benchmark::kMicrosecond);
  AddPair(
      "One pass of the empty editor vs SDL_PollEvent, glClear, flipped "
      "copy and swap",
      "BM_EditorPass_Ours", "BM_EditorPass_Peer", 1.3);
}

BenchSetup setup(Setup);

}  // namespace
