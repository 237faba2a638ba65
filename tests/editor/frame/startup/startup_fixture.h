// The editor in process for the start-up and frame tests: the harness opened,
// the hooks the program's entry installs that these paths reach, and the
// editor's start-up, frames and end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "editor_harness.h"

class EditorRun : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The start-up; false when it stopped before the splash went.
  bool Start();
  // n frame steps, each expected to return 0.
  void Frames(int n);
  // The shutdown (once).
  void Stop();

  // The latest "infos" line of the message log without its kind, "" when none.
  static std::string LastInfo();
  // Number of "infos" lines equal to text.
  static int InfoCount(const char* text);
  std::string UserFolder() const { return h.dataHome() + "/RQT/Velmora"; }

  EditorHarness h;
  bool started = false;
};

// The hooks of the program's entry that the start-up, the frame step and the
// scene tabs reach in these tests (the script table stays the empty one).
void InstallEditorTestHooks();
