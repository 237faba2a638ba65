// Screens, the main window's frame, the pointer warp, sleeping and the clock,
// each replaceable by tests (SDL's dummy driver has no warp and no screens).
#pragma once

struct SDL_Window;

namespace kit {

// Frame in screen coordinates, origin at the bottom left of the main screen.
struct Frame {
  double x = 0, y = 0, w = 0, h = 0;
};

// The main window (SDL's), null until the shell opens it.
void SetMainWindow(SDL_Window* window);
SDL_Window* MainWindow();

// The main screen: its frame in points, its device size in pixels and its
// physical size in millimetres (0 when the display gives no dots per inch).
struct ScreenInfo {
  bool present = false;
  Frame frame;
  double deviceWidth = 0, deviceHeight = 0;
  double millimetresWidth = 0, millimetresHeight = 0;
};
ScreenInfo MainScreenInfo();
typedef ScreenInfo (*ScreenInfoFunction)();
void SetScreenInfoFunction(ScreenInfoFunction info);  // null: SDL's display 0

// The main screen's height in points; 0 without a screen.
double MainScreenHeight();
// Pixels per point of a window (its drawable over its size); 1 without one.
double BackingScale(SDL_Window* window);

// The pointer's visibility: each hide needs its own unhide.
void HideCursor();
void UnhideCursor();
int CursorHideCount();
// The main window's content frame; zero without a window.
Frame MainWindowFrame();
typedef double (*ScreenHeightFunction)();
typedef Frame (*WindowFrameFunction)();
void SetScreenSeams(ScreenHeightFunction height, WindowFrameFunction frame);  // null: SDL's

// Moves the pointer to a global position (points from the main screen's
// top-left corner); the motion event the move causes is swallowed.
void WarpPointer(int x, int y);
typedef void (*WarpFunction)(int x, int y);
void SetWarpFunction(WarpFunction warp);  // null: SDL_WarpMouseGlobal
// True (once) when a motion event at this window position is the warp's own.
bool SwallowWarpMotion(int windowX, int windowY);

// Sleeps; tests count the calls instead.
void SleepMilliseconds(int ms);
typedef void (*SleepFunction)(int ms);
void SetSleepFunction(SleepFunction sleep);  // null: usleep

// Monotonic clock in seconds.
double ClockSeconds();
typedef double (*ClockFunction)();
void SetClockFunction(ClockFunction clock);  // null: CLOCK_MONOTONIC

}  // namespace kit
