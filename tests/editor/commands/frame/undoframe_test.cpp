// What a command's undo gives back beside its record's kind, and the record a
// command that changed nothing does not keep: saved files before the command
// and after its undo compared, on one box in the world or the added table.
#include "frame_fixture.h"

namespace {

class UndoFrame : public CommandFixture {};

TEST_F(UndoFrame, UndoGivesBackTheFileBeforeTheCommand) {
  struct Case {
    const char* name;
    int id;
    bool added;  // the box in the added table, which is current
  } cases[] = {
      // Ids whose record was missing: the undo took back the command before.
      {"a turn of -90 about x", 40195, false},
      {"a flip along x", 246, false},
      {"a thickness", 15886, false},
      // The creation points the camera at the new object and makes the box the
      // previous object.
      {"a cube created", 40069, false},
      // The ribbon goes into the added table, the record copied the box.
      {"a ribbon", 15865, false},
      // Deleting the only added object leaves the added table.
      {"the delete of the last added object", 40110, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* box = Box("box", 2, c.added ? 2 : 0);
    box->Coo.Init(1, 0, 0);
    if (c.added)
      AddAdded(box);
    else
      AddWorld(box);
    TOGGLE_ADDED = c.added ? 1 : 0;
    Scene.Focus = 0;
    Scene.FocusOld = -1;
    Scene.CamZoom = 15;
    const std::vector<unsigned char> before = Save("before.qel");
    Run(c.id);
    EXPECT_NE(Save("after.qel"), before);
    EXPECT_EQ(nb_Undo, 1);
    UndoStep();
    EXPECT_EQ(Save("undone.qel"), before);
    EXPECT_EQ(TOGGLE_ADDED, c.added ? 1 : 0);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(Scene.FocusOld, -1);
    EXPECT_EQ(Scene.CamZoom, 15.0f);
    EXPECT_EQ(nb_Undo, 0);
  }
}

TEST_F(UndoFrame, CommandThatChangesNothingKeepsNoRecordButItsLine) {
  ThreeBoxes();
  const float x = Scene.World[2]->Coo.x;
  Run(40045);  // a step: the record the undo falls back on
  ASSERT_EQ(nb_Undo, 1);
  ASSERT_NE(Scene.World[2]->Coo.x, x);
  // No face is selected: the faces' deletion finds nothing to delete. The undo
  // after it takes back the step.
  Run(40152);
  UndoStep();
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(Scene.World[2]->Coo.x, x);
  EXPECT_EQ(Log(), std::vector<std::string>{"FACES DEL"});
}

}  // namespace
