// The in-process editor for the file, selection and view command tests: the
// editor started on an empty scene, commands run through the command frame,
// and small scenes of cubes.
#pragma once

#include <string>
#include <vector>

#include "startup_fixture.h"

class CObject3D;

class CommandTest : public EditorRun {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs command id through the frame, as a menu item does.
  static void Run(int id);
  // Runs deferred action code as the frame step does (one frame).
  void Act(int code);

  // A cube of side 1 at (x, y, z), appended to its table; world objects get
  // their world positions computed.
  static CObject3D* World(float x = 0, float y = 0, float z = 0);
  static CObject3D* Added(float x = 0, float y = 0, float z = 0);
  // Releases every world and added object; both tables end empty.
  static void EmptyTables();

  // The edit-log lines from `from` on.
  static std::vector<std::string> LogLines(int from = 0);
  // The state column of the toolbar row of id, -1 without a row.
  static int ButtonState(int id);
  // Names of the dialog bridges called since the set-up, oldest first.
  static std::vector<std::string> Dialogs();
  // Number of information messages shown since the set-up.
  static int Infos();
};
