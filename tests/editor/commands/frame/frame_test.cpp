// The command frame step by step: the re-entry guard, the toolbar path, the
// module refusal, the alpha selection reset, the texture wait, the animation
// flag, the creation point, the snapshots skipped, the boolean and element
// paths, the tooltips, the dispatch by range and the common end.
#include "editor/toolkit/panel.h"
#include "formats/import.h"  // Required for: ImportErrorHook
#include "frame_fixture.h"
#include "platform/duzod/bridge.h"  // Required for: InitInfosC()
#include "scene/lighting/calculate.h"

namespace {

int ran = 0;          // bodies run since the test started
int worldsInside = -1;  // the world count seen inside the outer body
int stateInside = -1;   // the state of 40179's button just after the body set it

int Count(int) {
  ran++;
  return SHORT_END;
}
int CountCommon(int) {
  ran++;
  return COMMON_END;
}

// A cube appended, as the creation command does (used only while the creation
// commands are not in the frame's creation path).
int AppendCube(int) {
  Scene.World[Scene.nbWorld++] = Box("OBJ", 4);
  return SHORT_END;
}

// Sends 40069 and a toolbar state from inside a running command.
int SendsFromInside(int) {
  SendMessage(0, 666, 40069, 0);
  worldsInside = Scene.nbWorld;
  SendMessage(1, 12, 40179, 3);
  stateInside = buttons[getIndexTB(40179)][TB_STATE];
  return SHORT_END;
}

const char kModule[] = "You can not apply this operation while in -Module- mode.";
const char kBoolean[] = "Bad selection for boolean operation.";
const char kNaN[] = "Selected Object has incorrect vertex data (NaN)...has been corrected.";
const char kNothing[] = "There is nothing to do with your selection.";

}  // namespace

class CommandFrame : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ran = 0;
    worldsInside = stateInside = -1;
  }
};

TEST_F(CommandFrame, CommandSentFromInsideACommandIsDroppedAndRunsAfterwards) {
  Register(230, SendsFromInside);
  Register(40069, AppendCube);
  Run(230);
  EXPECT_EQ(worldsInside, 0) << "the inner 40069 must be dropped, not queued";
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(stateInside, 3) << "toolbar states are set while a command runs";
  EXPECT_EQ(recurs, 0);
  Run(40069);
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(recurs, 0);
}

TEST_F(CommandFrame, ToolbarMessageSetsOnlyTheRowOfItsCommand) {
  struct Row {
    int target, msg, id, value;
    bool sets;
  } rows[] = {
      {1, 12, 40179, 3, true},  {1, 12, 40045, 0, true},   {1, 12, 12345, 3, false},
      {1, 12, 40129, 3, false}, {1, 12, 40182, 3, false},  {1, 5, 40179, 3, false},
      {2, 12, 40179, 3, false},
  };
  for (const Row& r : rows) {
    int before[TOOLBAR_BUTTONS][TOOLBAR_COLUMNS];
    memcpy(before, buttons, sizeof buttons);
    recurs = 1;  // the toolbar path works while a command runs and leaves the guard alone
    SendMessage(r.target, r.msg, r.id, r.value);
    EXPECT_EQ(recurs, 1);
    recurs = 0;
    const int row = getIndexTB(r.id);
    if (r.sets) {
      ASSERT_GE(row, 0) << r.id;
      EXPECT_EQ(buttons[row][TB_STATE], r.value) << r.id;
      before[row][TB_STATE] = r.value;
    }
    EXPECT_EQ(memcmp(before, buttons, sizeof buttons), 0) << r.target << " " << r.msg << " " << r.id;
  }
}

TEST_F(CommandFrame, OtherMessageOfTargetZeroOnlyRecomputesTheEnabling) {
  Register(40069, CountCommon);
  const int row = getIndexTB(45000);  // enabled outside super-render mode
  buttons[row][TB_STATE] = 0;
  SendMessage(0, 7, 40069, 0);
  EXPECT_EQ(buttons[row][TB_STATE] & TB_ENABLED, TB_ENABLED);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(TOGGLE_SHOWTEXTURES_DRAW, 0) << "no common end";
  EXPECT_EQ(recurs, 0);
}

TEST_F(CommandFrame, ModuleRunningRefusesSceneCommandsOnly) {
  int module = 0;
  struct Row {
    int id;
    bool module, refused;
  } rows[] = {{347, true, true}, {541, true, true}, {231, true, false}, {347, false, false}};
  for (const Row& r : rows) {
    Reset();
    kit::ClearLog();
    ran = 0;
    AddWorld(Box("A", 1));
    Register(r.id, Count);
    SCENEMODULE = r.module ? &module : nullptr;
    Run(r.id);
    const auto infos = Shown("infos");
    if (r.refused) {
      ASSERT_EQ(infos.size(), 1u) << r.id;
      EXPECT_EQ(infos[0], kModule);
      EXPECT_EQ(ran, 0) << r.id;
      EXPECT_EQ(nb_Undo, 0) << r.id << ": no snapshot";
      EXPECT_TRUE(Shown("tooltip").empty()) << r.id;
    } else {
      EXPECT_TRUE(infos.empty()) << r.id;
      EXPECT_EQ(ran, 1) << r.id;
    }
    EXPECT_EQ(recurs, 0);
  }
  SCENEMODULE = nullptr;
}

TEST_F(CommandFrame, CommandsRefusedWhileTheSceneIsCalculated) {
  Register(230, Count);
  const int row = getIndexTB(40179);
  struct Row {
    int illumination;
    bool runs;
  } rows[] = {{1, false}, {-1, true}, {0, true}};
  for (const Row& r : rows) {
    ran = 0;
    processing_world_illumination = r.illumination;
    SendMessage(0, 666, 230, 0);
    EXPECT_EQ(ran, r.runs ? 1 : 0) << r.illumination;
    SendMessage(1, 12, 40179, 3);  // toolbar states still change
    EXPECT_EQ(buttons[row][TB_STATE], 3) << r.illumination;
    buttons[row][TB_STATE] = 0;
    EXPECT_EQ(recurs, 0);
  }
  processing_world_illumination = 0;
}

TEST_F(CommandFrame, InSelectionKeepsTheAlphaSelection) {
  InitUserOptions();
  WItem* item = GetPanelItem(GetPanelByName("Mapper/Painting"), 60);
  ASSERT_NE(item, nullptr);
  struct Row {
    int id;
    bool kept;
  } rows[] = {{40233, true}, {231, false}, {541, false}};
  for (const Row& r : rows) {
    Register(r.id, Count);
    item->value = 1;
    SELECTION_ALPHA_QUADSELECT = 4;
    Run(r.id);
    EXPECT_EQ(SELECTION_ALPHA_QUADSELECT, r.kept ? 4 : -1) << r.id;
    EXPECT_EQ(item->value, r.kept ? 1 : 0) << r.id;
  }
}

TEST_F(CommandFrame, LoadAndSaveWaitForDeferredTextures) {
  struct Row {
    int id;
    bool waits;
  } rows[] = {{40003, true}, {40004, true}, {16304, true}, {541, false}, {40233, false}};
  for (const Row& r : rows) {
    Register(r.id, Count);
    for (auto& job : Scene.DeferredJobs) job.State.store(-1);
    Scene.DeferredPending = 1;  // a load's decoding under way, every job already done
    Run(r.id);
    EXPECT_EQ(Scene.DeferredPending, r.waits ? 0 : 1) << r.id;
  }
  Scene.DeferredPending = 0;
}

TEST_F(CommandFrame, AnimationRefreshFlagByKindOfCommand) {
  struct Row {
    int id, expected;
  } rows[] = {{40045, 888}, {347, 888}, {40110, 999}, {40086, 999}, {541, 5}, {231, 5}};
  for (const Row& r : rows) {
    Register(r.id, Count);
    FLAG_NEWOBJECT = 5;
    Run(r.id);
    EXPECT_EQ(FLAG_NEWOBJECT, r.expected) << r.id;
  }
}

TEST_F(CommandFrame, CreationOnAOneFrameAnimationLeavesTheChangedFlag) {
  struct Row {
    int frames, expected;
  } rows[] = {{1, 888}, {2, 999}, {0, 999}};
  for (const Row& r : rows) {
    Reset();
    Anim.nbFrames = r.frames;
    Run(40069);
    ASSERT_GT(Scene.nbWorld, 0) << "the cube command made nothing";
    EXPECT_EQ(FLAG_NEWOBJECT, r.expected) << r.frames << " frames";
  }
}

TEST_F(CommandFrame, CreationPointIsTheOffsetTruncatedToTenths) {
  struct Row {
    CVector offset, point;
  } rows[] = {
      {{1.27f, -1.27f, 0.05f}, {1.2f, -1.2f, 0.0f}},
      {{0.09f, -0.09f, 12.34f}, {0.0f, 0.0f, 12.3f}},
      {{-3.0f, 100.99f, 0.1f}, {-3.0f, 100.9f, 0.1f}},
  };
  for (const Row& r : rows) {
    Decalage = r.offset;
    Run(541);
    EXPECT_FLOAT_EQ(LOCAL_CREATE_OBJECT.x, r.point.x);
    EXPECT_FLOAT_EQ(LOCAL_CREATE_OBJECT.y, r.point.y);
    EXPECT_FLOAT_EQ(LOCAL_CREATE_OBJECT.z, r.point.z);
    EXPECT_FLOAT_EQ(Decalage.x, r.offset.x) << "the offset itself stays";
  }
}

TEST_F(CommandFrame, SnapshotAndLineSkippedWhereTheFrameSaysSo) {
  struct Row {
    int id;
    int* mode;  // set to 1 for the row
    bool snapshot;
  } rows[] = {
      {40110, nullptr, true},          {40110, &TOGGLE_AMPOULES, false}, {40110, &TOGGLE_GREEN, false},
      {40234, nullptr, false},         {40236, nullptr, false},          {40239, nullptr, false},
      {40240, nullptr, false},         {40241, nullptr, false},          {40242, nullptr, false},
      {347, nullptr, true},
  };
  for (const Row& r : rows) {
    Reset();
    AddWorld(Box("A", 1));
    Register(r.id, Count);
    if (r.mode) *r.mode = 1;
    Run(r.id);
    EXPECT_EQ(nb_Undo, r.snapshot ? 1 : 0) << r.id;
    // Those of these ids that have a keyword log it with their snapshot only.
    if (!r.snapshot) {
      EXPECT_TRUE(Log().empty()) << r.id;
    }
    if (r.id == 40110 && r.snapshot) {
      EXPECT_EQ(Log(), std::vector<std::string>{"DELETE"});
    }
    if (r.mode) *r.mode = 0;
  }
}

TEST_F(CommandFrame, RefusedBooleanShowsItsMessageAndLogsNothing) {
  for (int id : {324, 15806, 16242, 16358, 16359, 16360, 16361, 40034, 40035}) {
    Reset();
    kit::ClearLog();
    ran = 0;
    AddWorld(Box("A", 1));
    AddWorld(Box("B", 1));
    Scene.World[1]->Coo.x = 10;  // the bounding spheres do not overlap
    Scene.Focus = 1;
    Register(id, CountCommon);
    TabKeys[KEY_LEFT_SHIFT] = 1;
    Run(id);
    EXPECT_EQ(FUSIONMERGE_OPTION, 1) << id;
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{kBoolean}) << id;
    EXPECT_TRUE(Log().empty()) << id << ": a boolean that never ran must not be replayed";
    EXPECT_EQ(nb_Undo, 0) << id;
    EXPECT_EQ(ran, 0) << id << ": booleans take no further step";
    EXPECT_EQ(TOGGLE_SHOWTEXTURES_DRAW, 0) << id << ": the short end";
    EXPECT_EQ(recurs, 0);
  }
}

TEST_F(CommandFrame, ElementCommandPaths) {
  static const char kInvalid[] = "Error: File invalid.";
  char chair[] = "Chair", table[] = "Table", crate[] = "Crate";
  char* names[] = {chair, table, crate};
  char** savedNames = array_elements;
  const int savedCount = n_array_elements;
  array_elements = names;
  n_array_elements = 3;
  struct Row {
    const char* name;
    int id;
    const char* label;
    int added, tempNoAdded;
    std::vector<std::string> infos, tooltips;
    int undo;
  } rows[] = {
      {"empty socket, named", 1502, "<none>", 0, 0,
       {"The socket in \"data/elements/Crate\" is empty..."}, {}, 0},
      {"empty socket past the list", 1531, "<none>", 0, 0,
       {"The socket in \"data/elements/31\" is empty..."}, {}, 0},
      {"added objects active", 1500, "", 1, 0, {}, {}, 0},
      // The resources hold no element files here: the read is refused.
      {"world objects", 1501, "", 0, 0, {kInvalid}, {"CREATE ELEMENT"}, 1},
      {"empty-space menu over added objects", 1501, "", 1, 1, {kInvalid}, {"CREATE ELEMENT"}, 1},
  };
  ImportErrorHook = InitInfosC;
  for (const Row& r : rows) {
    Reset();
    kit::ClearLog();
    snprintf(ELEMENT_LABELS[r.id - 1500], ELEMENT_LABEL_SIZE, "%s", r.label);
    TOGGLE_ADDED = r.added;
    TOGGLE_TEMPNOADDED = r.tempNoAdded;
    Run(r.id);
    EXPECT_EQ(Shown("infos"), r.infos) << r.name;
    EXPECT_EQ(Shown("tooltip"), r.tooltips) << r.name;
    EXPECT_EQ(nb_Undo, r.undo) << r.name;
    EXPECT_EQ(Scene.nbWorld, 0) << r.name;
    if (r.undo) {
      EXPECT_EQ(TOGGLE_TEMPNOADDED, 0) << r.name;
    }
    EXPECT_EQ(recurs, 0);
  }
  ImportErrorHook = nullptr;
  array_elements = savedNames;
  n_array_elements = savedCount;
}

TEST_F(CommandFrame, AxisModeTooltipAtMostOncePerHoldOff) {
  for (int id : {40045, 40075, 347, 541}) Register(id, Count);
  Run(40045);
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"TRANSLATION /X"});
  EXPECT_FLOAT_EQ(counter_scale_translation_rotation, 50.0f);
  EXPECT_FLOAT_EQ(WAIT_TOOLTIP, 50.0f);
  Run(40075);
  EXPECT_EQ(Shown("tooltip").size(), 1u) << "held off";
  counter_scale_translation_rotation = 0;
  Run(541);
  EXPECT_FLOAT_EQ(counter_scale_translation_rotation, 50.0f) << "any command starts the hold-off";
  EXPECT_EQ(Shown("tooltip").size(), 1u);
  Run(347);
  Run(347);
  EXPECT_EQ(Shown("tooltip"), (std::vector<std::string>{"TRANSLATION /X", "ALIGN /X", "ALIGN /X"}))
      << "align tooltips are not held off";
}

TEST_F(CommandFrame, BodiesRunOnlyInsideTheCommandRanges) {
  struct Row {
    int id;
    bool runs;
  } rows[] = {{229, false}, {230, true},    {1473, true},  {1474, false}, {15000, true}, {16498, false},
              {40305, true}, {40306, false}, {45000, true}, {45002, false}, {45101, true}, {45102, false},
              {57287, true}, {58004, true},  {58005, false}};
  for (const Row& r : rows) {
    ran = 0;
    TOGGLE_SHOWTEXTURES_DRAW = 0;
    Register(r.id, Count);
    Run(r.id);
    EXPECT_EQ(ran, r.runs ? 1 : 0) << r.id;
    EXPECT_EQ(TOGGLE_SHOWTEXTURES_DRAW, r.runs ? 0 : 1) << r.id << ": without a body, the common end";
    EXPECT_EQ(recurs, 0);
  }
}

TEST_F(CommandFrame, CommonEndRepairsOnlyChangedObjects) {
  struct Row {
    const char* name;
    int id;
    bool superRender;
    bool repaired;  // the changed objects
  } rows[] = {
      {"no body", 541, false, true},
      {"a body that takes the common end", 231, false, true},
      {"a body that takes the short end", 232, false, false},
      {"super-render mode", 541, true, false},
  };
  Register(231, CountCommon);
  Register(232, Count);
  for (const Row& r : rows) {
    Reset();
    kit::ClearLog();
    CObject3D* changed = Box("W0", 1);
    CObject3D* unchanged = Box("W1", 1);
    CObject3D* added = Box("A0", 1);
    changed->Modified = 1, changed->Coo.x = NAN;
    unchanged->Modified = 0, unchanged->Rot.y = NAN;
    added->Modified = 1, added->Rot.z = NAN;
    AddWorld(changed);
    AddWorld(unchanged);
    AddAdded(added);
    Scene.SuperRendu = r.superRender;
    Run(r.id);
    EXPECT_EQ(!isnan(changed->Coo.x), r.repaired) << r.name;
    EXPECT_EQ(!isnan(added->Rot.z), r.repaired) << r.name;
    EXPECT_TRUE(isnan(unchanged->Rot.y)) << r.name << ": unchanged objects are not tested";
    EXPECT_EQ(Shown("infos"), r.repaired ? std::vector<std::string>{kNaN} : std::vector<std::string>{})
        << r.name << ": one message however many objects";
    EXPECT_EQ(recurs, 0);
  }
}

