// Headless kit tests: SDL's dummy video driver, a main window without GL, the
// exit seam recording instead of ending the process, and a pump that hands
// every translated event to the application as the shell's loop does.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/kit/app.h"
#include "platform/kit/drive.h"
#include "platform/kit/log.h"
#include "platform/kit/screen.h"
#include "platform/kit/window.h"

inline int& ExitCalls() {
  static int calls = 0;
  return calls;
}
inline void RecordExit(int) { ExitCalls()++; }

// Events the first responder (the 3D view) received.
inline std::vector<kit::Event>& ViewEvents() {
  static std::vector<kit::Event> events;
  return events;
}
inline void ViewHandler(const kit::Event& e) { ViewEvents().push_back(e); }

class KitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void SetUp() override {
    kit::SetExitFunction(RecordExit);
    ExitCalls() = 0;
    kit::ForgetWindows();
    kit::SetMainMenu(nullptr);
    kit::SetToolbar(nullptr);
    kit::SetScreenSeams([] { return 900.0; }, nullptr);
    char error[256];
    ASSERT_TRUE(kit::OpenMainWindow(100, 100, 640, 480, false, error, sizeof error)) << error;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    kit::ResetEvents();
    kit::ClearDrive();
    kit::ReleaseDriverKeys(nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    kit::SetFirstResponder(ViewHandler);
    ViewEvents().clear();
    kit::ClearLog();
  }
  void TearDown() override {
    kit::ForgetWindows();
    kit::SetMainMenu(nullptr);
    kit::SetToolbar(nullptr);
    kit::CloseMainWindow();
    kit::SetScreenSeams(nullptr, nullptr);
    kit::SetFirstResponder(nullptr);
  }
  // One drain, as the shell's pump does it.
  static void Pump() {
    kit::Event e;
    while (kit::NextEvent(&e)) kit::ApplicationSendEvent(e);
  }
  // View points (y up) to window points (y down), for scripted clicks.
  static int WinX(double x) { return (int)x; }
  static int WinY(double y) {
    const kit::Rect v = kit::ViewRectInWindow();
    return (int)(v.y + v.h - y);
  }
};
