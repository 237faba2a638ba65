// Screens, the main window's frame, pointer warp, sleep and clock over SDL2 and POSIX.
#include "platform/kit/screen.h"

#include <SDL2/SDL.h>  // Required for: displays, windows, SDL_WarpMouseGlobal()
#include <time.h>      // Required for: clock_gettime()
#include <unistd.h>    // Required for: usleep()

namespace kit {

namespace {
SDL_Window* mainWindow = nullptr;
ScreenHeightFunction screenHeight = nullptr;
WindowFrameFunction windowFrame = nullptr;
WarpFunction warp = nullptr;
SleepFunction sleeper = nullptr;
ClockFunction clockFunction = nullptr;
ScreenInfoFunction screenInfo = nullptr;
int cursorHides = 0;
bool swallowPending = false;
int swallowX = 0, swallowY = 0;
}  // namespace

void SetMainWindow(SDL_Window* window) { mainWindow = window; }
SDL_Window* MainWindow() { return mainWindow; }

ScreenInfo MainScreenInfo() {
  if (screenInfo) return screenInfo();
  ScreenInfo info;
  SDL_Rect r;
  if (SDL_GetDisplayBounds(0, &r) != 0) return info;
  info.present = true;
  info.frame.w = info.deviceWidth = r.w;
  info.frame.h = info.deviceHeight = r.h;
  float hdpi = 0, vdpi = 0;
  if (SDL_GetDisplayDPI(0, nullptr, &hdpi, &vdpi) == 0 && hdpi > 0 && vdpi > 0) {
    info.millimetresWidth = r.w / (double)hdpi * 25.4;
    info.millimetresHeight = r.h / (double)vdpi * 25.4;
  }
  return info;
}

void SetScreenInfoFunction(ScreenInfoFunction f) { screenInfo = f; }

double MainScreenHeight() {
  if (screenHeight) return screenHeight();
  return MainScreenInfo().frame.h;
}

double BackingScale(SDL_Window* window) {
  if (!window) return 1;
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowSizeInPixels(window, &pw, &ph);
  return w > 0 && pw > 0 ? (double)pw / w : 1;
}

void HideCursor() {
  if (++cursorHides == 1) SDL_ShowCursor(SDL_DISABLE);
}

void UnhideCursor() {
  if (--cursorHides == 0) SDL_ShowCursor(SDL_ENABLE);
}

int CursorHideCount() { return cursorHides; }

Frame MainWindowFrame() {
  if (windowFrame) return windowFrame();
  Frame f;
  if (!mainWindow) return f;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(mainWindow, &x, &y);
  SDL_GetWindowSize(mainWindow, &w, &h);
  f.x = x;
  f.y = MainScreenHeight() - (y + h);
  f.w = w;
  f.h = h;
  return f;
}

void SetScreenSeams(ScreenHeightFunction height, WindowFrameFunction frame) {
  screenHeight = height;
  windowFrame = frame;
}

void WarpPointer(int x, int y) {
  if (warp) {
    warp(x, y);
  } else {
    SDL_WarpMouseGlobal(x, y);
  }
  // The motion SDL reports for the move, in the window's coordinates.
  int wx = 0, wy = 0;
  if (mainWindow) SDL_GetWindowPosition(mainWindow, &wx, &wy);
  swallowPending = true;
  swallowX = x - wx;
  swallowY = y - wy;
}

void SetWarpFunction(WarpFunction f) { warp = f; }

bool SwallowWarpMotion(int x, int y) {
  if (!swallowPending) return false;
  swallowPending = false;
  return x == swallowX && y == swallowY;
}

void SleepMilliseconds(int ms) {
  if (sleeper) {
    sleeper(ms);
  } else if (ms > 0) {
    usleep((useconds_t)ms * 1000);
  }
}

void SetSleepFunction(SleepFunction f) { sleeper = f; }

double ClockSeconds() {
  if (clockFunction) return clockFunction();
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

void SetClockFunction(ClockFunction f) { clockFunction = f; }

}  // namespace kit
