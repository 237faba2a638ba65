// The editor's dialogs in process: the harness opened (SDL's dummy driver, the
// recording GPU, a temporary user folder), the main interface file loaded with
// a test delegate in place of the application's, the delegate's outlets
// connected, and helpers that act through the kit's driver and pump events.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "editor_harness.h"
#include "platform/duzod/delegate.h"
#include "platform/kit/controls.h"
#include "platform/kit/uifile.h"

// What a dialog shows when its operation has nothing to work on or waits.
inline const char kNothing[] = "There is nothing to do with your selection.";

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The controller, window and a control of an outlet of the interface file.
  void* Controller(const char* outlet) const;
  kit::DialogWindow* Window(const char* outlet) const;
  kit::Control* Control(const char* outlet, const char* control) const;
  template <class T>
  T* Get(const char* outlet, const char* control) const {
    return static_cast<T*>(Control(outlet, control));
  }
  // n passes of the event pump (ReadEvents), as a waiting caller runs them.
  void Pump(int n = 2);
  // Clicks a control through SDL events, then pumps; false when it is missing
  // or its window is not shown.
  bool Press(const char* outlet, const char* control);
  // A fixture folder under the harness's base, made empty.
  std::string Folder(const char* name) const;

  EditorHarness h;
  kit::InterfaceFile* file = nullptr;
  AppMacDelegate delegate;
};
