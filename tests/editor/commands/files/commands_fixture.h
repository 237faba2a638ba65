// The in-process editor for the file, selection and view command tests: the
// editor started on an empty scene, commands run through the command frame,
// and small scenes of cubes.
#pragma once

#include <string>
#include <vector>

#include "command_fixture.h"
#include "startup_fixture.h"

class CObject3D;

class CommandTest : public EditorRun, public CommandHelpers {
 protected:
  using CommandHelpers::Run;  // not the test's own Run()

  void SetUp() override;
  void TearDown() override;

  // Runs deferred action code as the frame step does (one frame).
  void Act(int code);

  // A cube of side 1 at (x, y, z), appended to its table; world objects get
  // their world positions computed.
  static CObject3D* World(float x = 0, float y = 0, float z = 0);
  static CObject3D* Added(float x = 0, float y = 0, float z = 0);
  // Releases every world and added object; both tables end empty.
  static void EmptyTables();

  // The state column of the toolbar row of id, -1 without a row.
  static int ButtonState(int id);
  // Number of information messages shown since the set-up.
  static int Infos();
};
