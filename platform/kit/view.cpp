// The drawing view, its window and the main screen.
#include "platform/kit/view.h"

namespace kit {

namespace {
Screen main_screen;
SystemVersion system_version{10, 15, true};
}  // namespace

Screen* MainScreen() { return &main_screen; }

Screen* ScreenOf(const View& view) {
  return view.window && view.window->screen ? view.window->screen : MainScreen();
}

SystemVersion OperatingSystemVersion() { return system_version; }
void SetOperatingSystemVersion(SystemVersion version) { system_version = version; }

}  // namespace kit
