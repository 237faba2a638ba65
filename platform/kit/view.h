// The drawing view, its window and the main screen as plain records, and the
// operating system's version; the shell fills them, tests set them directly.
#pragma once

namespace kit {

struct Screen {
  double width = 1280, height = 800;  // points
  double backingScaleFactor = 1.0;    // pixels per point
};

struct Window {
  Screen* screen = nullptr;  // null: the window is on no screen
};

struct View {
  double boundsWidth = 0, boundsHeight = 0;  // points
  Window* window = nullptr;
};

// The screen with the menu bar; the view's window uses it when it has no screen.
Screen* MainScreen();
// The window's screen, else the main screen.
Screen* ScreenOf(const View& view);

struct SystemVersion {
  int major = 0, minor = 0;
  bool known = false;  // false: the version cannot be read
};
// The running system's version; on Linux major 10, minor 15 until set.
SystemVersion OperatingSystemVersion();
void SetOperatingSystemVersion(SystemVersion version);

}  // namespace kit
