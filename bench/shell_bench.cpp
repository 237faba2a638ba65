// The editor's input read: ReadEvents on 500 queued SDL events (200 motions,
// 100 key presses with their text, 100 releases) beside draining the same
// events with SDL_PollEvent alone.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include "pairs.h"
#include "platform/duzod/input.h"
#include "platform/kit/app.h"
#include "platform/kit/screen.h"

namespace {

void NoSleep(int) {}

void Queue() {
  SDL_Event e;
  for (int i = 0; i < 100; ++i) {
    const SDL_Scancode sc = (SDL_Scancode)(SDL_SCANCODE_A + i % 26);
    for (int m = 0; m < 2; ++m) {
      memset(&e, 0, sizeof e);
      e.type = SDL_MOUSEMOTION;
      e.motion.x = (i * 7 + m) % 800;
      e.motion.y = (i * 13 + m) % 600;
      SDL_PushEvent(&e);
    }
    memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = 'a' + i % 26;
    SDL_PushEvent(&e);
    memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = (char)('a' + i % 26);
    SDL_PushEvent(&e);
    memset(&e, 0, sizeof e);
    e.type = SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = 'a' + i % 26;
    SDL_PushEvent(&e);
  }
}

void BM_ReadEvents_Ours(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Queue();
    state.ResumeTiming();
    ReadEvents(0);
  }
}

void BM_ReadEvents_Peer(benchmark::State& state) {
  SDL_Event e;
  for (auto _ : state) {
    state.PauseTiming();
    Queue();
    state.ResumeTiming();
    while (SDL_PollEvent(&e)) benchmark::DoNotOptimize(e);
  }
}

void Setup() {
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    fprintf(stderr, "shell_bench: %s\n", SDL_GetError());
    return;
  }
  kit::SetSleepFunction(NoSleep);
  kit::SetEventView(0, 0, 800, 600);
  kit::SetFirstResponder(AppDUZODViewInput::handleEvent);
  MainFrame = 1;
  benchmark::RegisterBenchmark("BM_ReadEvents_Ours", BM_ReadEvents_Ours)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ReadEvents_Peer", BM_ReadEvents_Peer)->Unit(benchmark::kMicrosecond);
  AddPair("ReadEvents on 500 queued events vs SDL_PollEvent alone", "BM_ReadEvents_Ours", "BM_ReadEvents_Peer", 1.5);
}

BenchSetup setup(Setup);

}  // namespace
