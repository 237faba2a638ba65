// One pass of the editor's main loop with the editor's frame step on an empty
// scene (input read, the whole frame drawn through the Duzod back end on the
// OpenGL device, presented without pacing). No peer: a bare clear and swap does
// far less work than the editor's frame; the frame against a loop drawing the
// same buffers is the idle-frame pair of frame_bench.cpp. Needs a display (Xvfb
// under tools/dev.sh bench).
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
  WX = w;
  WY = h;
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

void Setup() {
  benchmark::RegisterBenchmark("BM_EditorPass_Ours", BM_EditorPass_Ours)->Unit(benchmark::kMicrosecond);
}

BenchSetup setup(Setup);

}  // namespace
