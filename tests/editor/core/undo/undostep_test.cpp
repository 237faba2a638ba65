// The undo step: what each kind gives back, the log lines each record owns
// (and no others), the kinds that leave both log and record, and the end of
// the deformation modes.
#include <gtest/gtest.h>

#include "editor/state/interface.h"  // PGActif
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/editorhooks.h"
#include "world/vegetal.h"
#include "undo_fixture.h"

namespace {

class UndoStep : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    for (const char* name : {"zero", "one", "two"}) AddWorld(MakeBox(name, 1));
    Scene.Focus = 0;
    Scene.FocusOld = -1;
  }
  static void Undo1() {
    execute_undo();
    marvelous_undo();
  }
};

TEST_F(UndoStep, ATranslationGivesThePlacementBack) {
  CObject3D* o = Scene.World[0];
  o->Coo.Init(1, 2, 3);
  o->Modified = 0;
  CVertex* vertices = o->Vertices;
  backup_undo(40045, 0);
  o->Coo.x += 0.5f;
  o->Rot.y = 90;
  Undo1();
  EXPECT_EQ(Scene.World[0], o);
  EXPECT_EQ(o->Vertices, vertices);
  EXPECT_EQ(o->Coo.x, 1.0f);
  EXPECT_EQ(o->Rot.y, 0.0f);
  EXPECT_EQ(o->Modified, 0) << "no rebuild for a placement";
  EXPECT_EQ(nb_Undo, 0);
}

TEST_F(UndoStep, ThreeCopiesComeBackInSelectionMode) {
  TOGGLE_SELECTION = 1;
  for (int i = 0; i < 3; ++i) WorldObjectSelected[i] = 1;
  const float x = Scene.World[2]->Vertices[0].Stok.x;
  backup_undo(40038, 0);
  for (int i = 0; i < 3; ++i) Scene.World[i]->Scaling(2);
  Undo1();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Scene.World[i]->Modified, 1);
  EXPECT_EQ(Scene.World[2]->Vertices[0].Stok.x, x);
  EXPECT_STREQ(Scene.World[1]->Name, "one");
  EXPECT_FALSE(UndoAsleep(Scene.World[1]));
}

TEST_F(UndoStep, DeleteGivesTheTreeBackAndTheSlotTakerMovesToTheEnd) {
  CTree* tree = new CTree;
  CNode* bones[2] = {new CNode, new CNode};
  Scene.WorldTrees[1] = tree;
  Scene.WorldNodes[1][0] = bones[0];
  Scene.WorldNodes[1][1] = bones[1];
  Scene.WorldNodesCount[1] = 2;
  Scene.Focus = 1;
  backup_undo(40110, 0);
  RemoveCurrentWorld();  // "two" takes slot 1
  ASSERT_EQ(Scene.nbWorld, 2);
  Undo1();
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_STREQ(Scene.World[1]->Name, "one");
  EXPECT_STREQ(Scene.World[2]->Name, "two");
  EXPECT_EQ(Scene.WorldTrees[1], tree);
  EXPECT_EQ(Scene.WorldNodesCount[1], 2);
  EXPECT_EQ(Scene.WorldNodes[1][1], bones[1]);
  EXPECT_EQ(Scene.Focus, 1);
}

TEST_F(UndoStep, ADeletedLightComesBackAtTheEnd) {
  const int lights = Render.lightCount;
  for (int i = 0; i < 3; ++i) {
    CVector p;
    p.Init((float)i, 0, 0);
    Render.SetLightPoint(i, p, 0.1f * i, 0.2f, 0.3f, 1.0f + i, 9.0f);
  }
  Render.lightCount = Scene.nbLights = 3;
  SelectedLight = 0;
  backup_undo(-2345, 0);
  // The deletion: the last light takes the slot.
  Render.lights[0] = Render.lights[2];
  Render.lightCount = Scene.nbLights = 2;
  Undo1();
  EXPECT_EQ(Scene.nbLights, 3);
  EXPECT_EQ(Render.lightCount, 3);
  const CLight3D& l = Render.lights[2];
  EXPECT_EQ(l.pos[0], 0.0f);
  EXPECT_EQ(l.color[0], 0.0f);
  EXPECT_EQ(l.color[1], 0.2f);
  EXPECT_EQ(l.color[2], 0.3f);
  EXPECT_EQ(l.attenuation, 1.0f);
  EXPECT_EQ(l.range, 50.0f);
  Render.lightCount = lights;
  Scene.nbLights = 0;
}

TEST_F(UndoStep, TwoUndosGoBackTwoCommandsAndAThirdDoesNothing) {
  CObject3D* o = Scene.World[0];
  backup_undo(40045, 0);
  o->Coo.x = 1;
  backup_undo(40047, 0);
  o->Coo.y = 1;
  EXPECT_EQ(nScriptEdit_Log, 2);
  Undo1();
  EXPECT_EQ(o->Coo.y, 0.0f);
  EXPECT_EQ(o->Coo.x, 1.0f);
  Undo1();
  EXPECT_EQ(o->Coo.x, 0.0f);
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(nScriptEdit_Log, 0);
  o->Coo.z = 4;
  Undo1();
  EXPECT_EQ(o->Coo.z, 4.0f);
  EXPECT_EQ(nScriptEdit_Log, 0);
}

TEST_F(UndoStep, EachRecordRemovesItsOwnLines) {
  // A record without a line leaves the line of the command before it.
  PGActif = ParamGen{8, 4, 4, 4, 8, 0, 0, 0, 2};
  backup_undo(40069, 0);  // ADD CUBE
  AddWorld(MakeBox("cube", 1));
  FinishUndoLines();
  backup_undo(16201, 0);
  FinishUndoLines();
  Undo1();
  EXPECT_EQ(Log(), (std::vector<std::string>{"ADD CUBE 4.000 4.000 4.000"}));
  // Lines of edits without a record, after a command, stay.
  backup_undo(40045, 0);
  ADDSCRIPT("APPLY");  // within the command: its own
  FinishUndoLines();
  ADDSCRIPT("SELECTED", 2);
  ADDSCRIPT("WOS", 1);
  ADDSCRIPT("TOGGLE ADDED");
  Undo1();
  EXPECT_EQ(Log(), (std::vector<std::string>{"ADD CUBE 4.000 4.000 4.000", "SELECTED 2", "WOS 1", "TOGGLE ADDED"}));
  // And the older record's undo removes its line from between them.
  Undo1();
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 2", "WOS 1", "TOGGLE ADDED"}));
  EXPECT_EQ(Scene.nbWorld, 3);
}

TEST_F(UndoStep, AKindWithoutUndoLeavesLogAndRecord) {
  backup_undo(40045, 0);
  FinishUndoLines();
  InsertUndo();  // a command that opened a record of its own kind
  Undo[0].kind = 608;
  Undo[0].logFirst = nScriptEdit_Log;
  ADDSCRIPT("EXTRUDE");
  FinishUndoLines();
  Undo[0].logCount = 1;
  Undo1();
  EXPECT_EQ(nb_Undo, 2);
  EXPECT_EQ(Undo[0].kind, 608);
  EXPECT_EQ(Log(), (std::vector<std::string>{"TPOSX", "EXTRUDE"}));
}

TEST_F(UndoStep, TheSplitWaitsOutsideSelectionMode) {
  Scene.FocusOld = 1;
  backup_undo(111444, 0);
  ADDSCRIPT("SPLIT");
  AddWorld(MakeBox("piece", 1));
  FinishUndoLines();
  TOGGLE_SELECTION = 1;
  Undo1();
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(nScriptEdit_Log, 1);
  EXPECT_EQ(Scene.nbWorld, 4);
  TOGGLE_SELECTION = 0;
  Undo1();
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(nScriptEdit_Log, 0);
  EXPECT_EQ(Scene.nbWorld, 3);
  EXPECT_STREQ(Scene.World[0]->Name, "zero");
}

TEST_F(UndoStep, TheTypedLineBelongsToItsRecord) {
  ADDSCRIPT("SELECTED", 0);
  const int mark = nScriptEdit_Log;
  ADDSCRIPT("MOVETO 1 2 3");  // the command line appends the typed line first
  backup_undo(99999, 0);
  UndoClaimLines(mark);
  Scene.World[0]->Coo.Init(1, 2, 3);
  FinishUndoLines();
  ADDSCRIPT("UNDO");  // typed, never appended
  Undo1();
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 0"}));
  EXPECT_EQ(Scene.World[0]->Coo.x, 0.0f);
  EXPECT_EQ(Scene.nbWorld, 3);
}

TEST_F(UndoStep, AnEmptyLogStaysEmpty) {
  backup_undo(16201, 0);
  ScriptEditLogReset();  // a loaded edit log replaced the lines
  Undo1();
  EXPECT_EQ(nScriptEdit_Log, 0);
  EXPECT_EQ(nb_Undo, 0);
}

TEST_F(UndoStep, AppendedObjectsGoAgain) {
  Scene.Focus = 2;
  backup_undo(40069, 0);
  Scene.Focus = AddWorld(MakeBox("cube", 1));
  Undo1();
  EXPECT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(Scene.Focus, 2);
  // Added objects created in a row.
  TOGGLE_ADDED = 1;
  backup_undo(15670, 0);
  for (int i = 0; i < 3; ++i) AddAdded(MakeBox("replicate", 1));
  WorldObjectSelected[1] = 1;
  Undo1();
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(WorldObjectSelected[1], 0);
}

TEST_F(UndoStep, TheDeformationModesEnd) {
  static std::vector<int> buttons;
  buttons.clear();
  SendMessageHook = [](int target, int message, int id, int value) {
    if (target == 1 && message == 12 && value == 1) buttons.push_back(id);
  };
  GEOMETRY_BLENDING = -2;
  GEOMETRY_TAPING = 1;
  BIDULE_SELECTED = 1;
  marvelous_undo();
  SendMessageHook = nullptr;
  EXPECT_EQ(buttons, (std::vector<int>{40234, 40236, 40239, 40240, 40241, 40242}));
  EXPECT_EQ(GEOMETRY_BLENDING, 0);
  EXPECT_EQ(GEOMETRY_TAPING, 0);
  EXPECT_EQ(BIDULE_SELECTED, 0);
}

TEST_F(UndoStep, TheStepResetsTheGizmoAndTheThrottle) {
  backup_undo(40045, 0);
  ACTIVATE_TRANSFORM = 2;
  SELECT_VERTICES_COUNT_UNLOAD = 5;
  CALC_METABALLS = 0;
  execute_undo();
  EXPECT_EQ(ACTIVATE_TRANSFORM, 0);
  EXPECT_EQ(SELECT_VERTICES_COUNT_UNLOAD, 0);
  EXPECT_EQ(CALC_METABALLS, 1);
}

// Records that no longer fit the scene (a table shortened behind the ring's
// back, a hand-made record) are undone within the tables: copies that cannot go
// back are released, nothing is written past a table.
TEST_F(UndoStep, RecordsOutsideTheTablesStayInside) {
  struct Row {
    const char* what;
    int kind, index, listMode, itemIndex, savedCount;
  } rows[] = {
      {"copy past the count", 40038, 7, 0, 0, -1},
      {"copy at -1", 40038, -1, 0, 0, -1},
      {"item past the table", 40038, 0, 1, 9000, -1},
      {"all objects, item past the table", 99999, 0, 0, 9000, 3},
      {"delete past the count", 40110, 50, 0, 0, -1},
      {"appended objects below zero", 534, 0, 0, 0, -5},
      {"duplicates past the count", 687, 0, 0, 0, 9000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    InsertUndo();
    Modification& m = Undo[0];
    m.kind = r.kind;
    m.index = r.index;
    m.index2 = -1;
    m.listMode = r.listMode;
    m.savedCount = r.savedCount;
    m.copy = UndoAsleepCopy(Scene.World[0]);
    UndoItem* it = m.items.InsertLast();
    it->index = r.itemIndex;
    it->flags = 0;
    it->copy = UndoCopy(Scene.World[0]);
    Undo1();
    EXPECT_EQ(nb_Undo, 0);
    EXPECT_GE(Scene.nbWorld, 0);
    EXPECT_LE(Scene.nbWorld, SCENE_OBJECTS);
    Reset();
    SetUp();
  }
}

TEST_F(UndoStep, ADeletedVegetalGrowsAgain) {
  unsigned char* record = (unsigned char*)calloc(UNDO_VEGETAL_BYTES, 1);
  const int levels = 3, slot = 12;
  const float trunk = 2.5f;
  memcpy(record, &levels, 4);
  memcpy(record + 36, &trunk, 4);
  memcpy(record + 18 * 4, &slot, 4);
  Scene.VegetalData[0] = record;
  Scene.Vegetals[0].Near = new CVegetal;
  Scene.Vegetals[0].Near->params = new CVegetalParams{};
  Scene.Vegetals[0].Near->position.Init(4, 0, 1);
  Scene.Vegetals[0].Far = new CVegetal;
  Scene.nbVegetals = 1;
  TOGGLE_GREEN = 1;
  Scene.Focus = 0;
  backup_undo(-1234, 1);
  ASSERT_EQ(Undo[0].kind, -222);
  TOGGLE_GREEN = 0;
  Undo1();
  ASSERT_EQ(Scene.nbVegetals, 2);
  ASSERT_NE(Scene.VegetalData[1], nullptr);
  EXPECT_EQ(memcmp(Scene.VegetalData[1], record, UNDO_VEGETAL_BYTES), 0);
  const CVegetal* grown = Scene.Vegetals[1].Near;
  ASSERT_NE(grown, nullptr);
  ASSERT_NE(Scene.Vegetals[1].Far, nullptr);
  EXPECT_EQ(grown->position.x, 4.0f);
  EXPECT_EQ(grown->tex[0], 12);
  ASSERT_NE(grown->params, nullptr);
  EXPECT_EQ(grown->params->levels, 3);
  EXPECT_EQ(TOGGLE_GREEN, 1);
  // And one about to be added goes again through the selection tools.
  static int removed;
  removed = -1;
  DeleteVegetalHook = [] { removed = Scene.Focus; };
  backup_undo(-1234, 0);
  Undo1();
  EXPECT_EQ(removed, 2);
}

}  // namespace
