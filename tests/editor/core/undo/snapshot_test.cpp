// The snapshot before a command: which ids log a line and which record, the
// vertex-edit throttle, the refusals, the special ids and what each kind keeps.
#include <gtest/gtest.h>

#include "editor/state/interface.h"  // PGActif
#include "editor/state/view.h"       // TA_last
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "undo_fixture.h"

namespace {

class Snapshot : public UndoTest {
 protected:
  ParamGen saved = PGActif;
  void SetUp() override {
    UndoTest::SetUp();
    PGActif = ParamGen{8, 4, 4, 4, 8, 0, 0, 0, 2};
    Scene.Focus = AddWorld(MakeBox("zero", 1));
    AddWorld(MakeBox("one", 1));
    Scene.FocusOld = 1;
  }
  void TearDown() override {
    PGActif = saved;
    UndoTest::TearDown();
  }
};

TEST_F(Snapshot, LinesOnlyForIdsWithARow) {
  const struct {
    int id;
    int records;
    const char* line;  // null: none
  } cases[] = {
      {16201, 1, nullptr},                         // object copies, no row
      {40069, 1, "ADD CUBE 4.000 4.000 4.000"},     // appended world object
      {40086, 0, nullptr},                          // row 0, never logged
      {40120, 0, "TAGS RESET"},                     // a row, no record
      {616616, 1, nullptr},                         // the scale gizmo
      {-555, 1, nullptr},
  };
  for (const auto& c : cases) {
    Reset();
    Scene.Focus = AddWorld(MakeBox("zero", 1));
    backup_undo(c.id, 0);
    EXPECT_EQ(nb_Undo, c.records) << c.id;
    if (c.line) {
      ASSERT_EQ(nScriptEdit_Log, 1) << c.id;
      EXPECT_STREQ(ScriptEdit_Log[0], c.line);
    } else {
      EXPECT_EQ(nScriptEdit_Log, 0) << c.id;
    }
    if (c.records) {
      EXPECT_EQ(Undo[0].kind, c.id);
    }
  }
}

TEST_F(Snapshot, VertexEditTranslationsRecordEveryEighthCall) {
  NB_SELECTED_VERTICES = 4;
  std::vector<int> recorded;
  for (int call = 1; call <= 17; ++call) {
    const int before = nb_Undo;
    backup_undo(40045, 0);
    if (nb_Undo > before) recorded.push_back(call);
  }
  EXPECT_EQ(recorded, (std::vector<int>{1, 9, 17}));
  EXPECT_EQ(Undo[0].fullCopy, 1);
  ASSERT_NE(Undo[0].copy, nullptr);
  // A rotation step changes the group: the next translation records again.
  backup_undo(40045, 0);
  const int before = nb_Undo;
  backup_undo(40062, 0);  // rotations record on every call
  backup_undo(40045, 0);
  EXPECT_EQ(nb_Undo, before + 2);
  EXPECT_EQ(Undo[0].kind, 40045);
}

TEST_F(Snapshot, ObjectListsWithNothingSelectedRefuse) {
  TOGGLE_SELECTION = 1;
  backup_undo(261, 0);
  EXPECT_EQ(nb_Undo, 0);
  ASSERT_NE(kit::LastLogLine("infos"), nullptr);
  EXPECT_STREQ(kit::LastLogLine("infos"), "infos You must select at least one object.");
  WorldObjectSelected[1] = 1;
  backup_undo(261, 0);
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].listMode, 1);
  EXPECT_EQ(Undo[0].savedCount, 2);
  EXPECT_EQ(Undo[0].savedCount2, 0);
  EXPECT_EQ(Undo[0].selection[1], 1);
}

TEST_F(Snapshot, RefusedFormsRecordNothing) {
  const struct {
    int id, value, focus, focusOld;
    int lines;  // the line of a row is logged all the same
  } cases[] = {
      {285, 0, 0, 0, 0},      // the same object twice
      {285, 0, 0, 5, 0},      // a second object that is not there
      {-2345, 7, 0, 1, 0},    // neither light form
      {-1234, 5, 0, 1, 0},    // neither vegetal form
      {264, 0, 9, 1, 0},      // no current world object
      {-666666, 3, 0, 1, 0},  // no such added object
      {40110, 0, -1, 1, 1},   // nothing to delete: "DELETE" only
  };
  for (const auto& c : cases) {
    Scene.Focus = c.focus;
    Scene.FocusOld = c.focusOld;
    backup_undo(c.id, c.value);
    EXPECT_EQ(nb_Undo, 0) << c.id << " " << c.value;
    EXPECT_EQ(nScriptEdit_Log, c.lines) << c.id;
  }
}

TEST_F(Snapshot, TextureCoordinateModesRecordWithoutTheirLine) {
  backup_undo(-666, 0);
  ASSERT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].kind, 40152);
  EXPECT_NE(Undo[0].copy, nullptr);
  EXPECT_EQ(nScriptEdit_Log, 0);
  backup_undo(40152, 0);
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_STREQ(ScriptEdit_Log[0], "FACES DEL");
}

TEST_F(Snapshot, GizmoStepsRecordWithoutALine) {
  backup_undo_nolog(40045, 0);
  backup_undo_nolog(40062, 0);
  EXPECT_EQ(nb_Undo, 2);
  EXPECT_EQ(Undo[0].kind, 40062);
  EXPECT_EQ(Undo[1].kind, 40045);
  EXPECT_EQ(nScriptEdit_Log, 0);
}

TEST_F(Snapshot, TwoObjectsKeepBoth) {
  Scene.WorldAttribute[0] = 0;
  backup_undo(285, 0);
  ASSERT_EQ(nb_Undo, 1);
  const Modification& r = Undo[0];
  EXPECT_EQ(r.kept, 1);
  EXPECT_EQ(r.kept2, 1);
  EXPECT_EQ(r.index, 0);
  EXPECT_EQ(r.index2, 1);
  ASSERT_NE(r.copy, nullptr);
  ASSERT_NE(r.copy2, nullptr);
  EXPECT_TRUE(UndoAsleep(r.copy));
  EXPECT_EQ(r.smoothing, 0);
  EXPECT_EQ(r.smoothing2, 1);
  EXPECT_EQ(r.copyCount, 2);
}

TEST_F(Snapshot, SelectionModeWithReturnKeepsPositions) {
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  Scene.World[1]->Coo.Init(1, 2, 3);
  TabKeys[13] = 1;
  backup_undo(40038, 0);
  ASSERT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].listMode, 2);
  ASSERT_EQ(Undo[0].items.Count(), 2);
  EXPECT_EQ(Undo[0].items.Last->data.flags, 1);
  EXPECT_EQ(Undo[0].items.Last->data.position.z, 3.0f);
  EXPECT_EQ(Undo[0].items.Last->data.copy, nullptr);
  TabKeys[13] = 0;
  backup_undo(40038, 0);
  EXPECT_EQ(Undo[0].listMode, 1);
  ASSERT_EQ(Undo[0].items.Count(), 2);
  EXPECT_TRUE(UndoAsleep(Undo[0].items.First->data.copy));
}

TEST_F(Snapshot, SpaceHeldClearsTheReleaseMark) {
  TA_last = 1;
  TabKeys[32] = 1;
  backup_undo(40045, 0);
  EXPECT_EQ(TA_last, 0);
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_STREQ(ScriptEdit_Log[0], "TPOSX SPACE");
}

TEST_F(Snapshot, LinkedAddedObjectsMoveTogether) {
  TOGGLE_ADDED = 1;
  for (int i = 0; i < 4; ++i) AddAdded(MakeBox("added", 1));
  CVector offset;
  offset.Init(0, 1, 0);
  ASSERT_EQ(Scene.setlink(1, 2, offset), 0);
  ASSERT_EQ(Scene.setlink(2, 3, offset), 0);
  Scene.Focus = 1;
  backup_undo(40045, 0);
  ASSERT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].listMode, 1);
  std::vector<int> slots;
  for (CElement<UndoItem>* e = Undo[0].items.First; e; e = e->next) slots.push_back(e->data.index);
  EXPECT_EQ(slots, (std::vector<int>{1, 2, 3}));
  Scene.Focus = 3;  // no child of its own
  backup_undo(40045, 0);
  EXPECT_EQ(Undo[0].listMode, 0);
  EXPECT_EQ(Undo[0].items.Count(), 0);
}

TEST_F(Snapshot, DeleteTakesTheBoneTree) {
  CTree* tree = new CTree;
  CNode* a = new CNode;
  CNode* b = new CNode;
  Scene.WorldTrees[0] = tree;
  Scene.WorldNodes[0][0] = a;
  Scene.WorldNodes[0][1] = b;
  Scene.WorldNodesCount[0] = 2;
  backup_undo(40110, 0);
  ASSERT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].tree, tree);
  EXPECT_EQ(Undo[0].boneCount, 2);
  EXPECT_EQ(Undo[0].bones[1], b);
  EXPECT_EQ(Scene.WorldTrees[0], nullptr);
  EXPECT_EQ(Scene.WorldNodes[0][0], nullptr);
  EXPECT_EQ(Scene.WorldNodesCount[0], 0);
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_STREQ(ScriptEdit_Log[0], "DELETE");
}

TEST_F(Snapshot, AllObjectsKeepSmoothingAndSelection) {
  Scene.WorldAttribute[0] = 0;
  Scene.WorldAttribute[1] = 1;
  WorldObjectSelected[0] = 1;
  backup_undo(99999, 0);
  ASSERT_EQ(nb_Undo, 1);
  const Modification& r = Undo[0];
  EXPECT_EQ(r.copyCount, 2);
  EXPECT_EQ(r.savedCount, 2);
  ASSERT_EQ(r.items.Count(), 2);
  EXPECT_EQ(r.items.First->data.flags, 4);
  EXPECT_EQ(r.items.Last->data.flags, 1);
  EXPECT_FALSE(UndoAsleep(r.items.First->data.copy));  // kept awake
}

TEST_F(Snapshot, TheLightAboutToBeDeleted) {
  const int lights = Render.lightCount;
  CVector p;
  p.Init(1, 2, 3);
  Render.SetLightPoint(0, p, 0.1f, 0.2f, 0.3f, 4.0f, 5.0f);
  Render.lightCount = 1;
  SelectedLight = 0;
  backup_undo(-2345, 0);
  Render.lightCount = lights;
  ASSERT_EQ(nb_Undo, 1);
  const Modification& r = Undo[0];
  EXPECT_EQ(r.kind, -333);
  EXPECT_EQ(r.position.y, 2.0f);
  EXPECT_EQ(r.light[0], 0.1f);
  EXPECT_EQ(r.light[1], 0.3f);  // first, third, second
  EXPECT_EQ(r.light[2], 0.2f);
  EXPECT_EQ(r.light[3], 4.0f);
  EXPECT_EQ(r.listMode, 1);
  backup_undo(-2345, 1);
  EXPECT_EQ(Undo[0].kind, -444);
}

}  // namespace
