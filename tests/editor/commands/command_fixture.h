// Shared set-up of the command tests: commands sent through the editor's
// command entry and undone by the undo command, the editor scene and modes
// back at rest around each test, and the small scenes, logs, shown texts and
// saved scene files the tests look at.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/temp_dir.h"
#include "scene_tables.h"  // Required for: AddWorld(), AddAdded()
#include "editor/core/interface/toolbar.h"  // Required for: TOOLBAR_BUTTONS, TOOLBAR_COLUMNS
#include "foundation/vector.h"

class CObject3D;

// A cube of side `side` centred on its origin, named `name`, of kind `kind`.
CObject3D* Box(const char* name, float side = 1, int kind = 0);
// A mesh of the given local vertex positions and faces, normals computed.
CObject3D* Mesh(const char* name, const std::vector<CVector>& points, const std::vector<std::vector<int>>& faces);

// What the command tests share, fixture or not.
struct CommandHelpers {
  // Command id sent as a menu item sends it; the command has ended on return.
  static void Run(int id);
  // The undo command.
  static void UndoStep();

  // The edit-log lines from `from` on; the last one, "" when the log is empty.
  static std::vector<std::string> Log(int from = 0);
  static std::string LastLog();
  // The texts the interface showed of one kind ("infos", "tooltip"), oldest
  // first; the latest, "" when none; and the record of them emptied.
  static std::vector<std::string> Shown(const char* kind);
  static std::string Last(const char* kind);
  static void ClearShown();
  // The tooltip on screen, "" when none.
  static std::string Tooltip();
  // The last message of the information window or a tab, "" when none.
  static std::string Message();
  // Names of the dialog bridges called since the last clear, oldest first.
  static std::vector<std::string> Dialogs();
};

class CommandFixture : public ::testing::Test, public CommandHelpers {
 protected:
  using CommandHelpers::Run;  // not the test's own Run()

  void SetUp() override;
  void TearDown() override;

  // The editor scene emptied, every mode off, no key held, the undo ring, the
  // edit log, the dialog queues and the shown texts cleared.
  static void Reset();

  // The scene saved as a file (no thumbnail) and read back.
  std::vector<unsigned char> Save(const char* name);

  // Three boxes in the world table, "floor", "wall" and "crate" of sides 1, 2
  // and 0.5 and kind 1, 3 apart along x and turned by 15 degrees more each
  // about y; the last one current, the middle one previous.
  static void ThreeBoxes();
  // Command id run on the scene as it is, undone and run again, the scene
  // compared as saved files: the undo gives back the file saved before the
  // command with an empty edit log, the command again the file saved after it
  // (which differs from the one before) and the same log lines. `afterUndo`,
  // when set, runs after the undo (what the undo does not give back and the
  // user sets again). Returns the log lines of the first run.
  std::vector<std::string> UndoAndAgain(int id, const std::function<void()>& afterUndo = nullptr);

 private:
  TempDir saves;
  int savedButtons[TOOLBAR_BUTTONS][TOOLBAR_COLUMNS];
};
