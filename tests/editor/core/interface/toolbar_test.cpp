// The toolbar's button states: the table, the enabling rules over the modes
// (the empty scene, vegetation, super-rendering, light editing, the brush, a
// current object), the refresh that runs only after a change, the resets, and
// the command classifications checked as data.
#include "editor/core/interface/toolbar.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editor/dialogs/dialogs.h"
#include "editor/state/banks.h"
#include "editor/state/modes.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/delegate.h"
#include "platform/duzod/startup.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

// The editor with no modes on and an empty scene; the table as at start. Objects
// the test adds are released with it.
class ToolbarTest : public ::testing::Test {
 public:
  int saved[TOOLBAR_BUTTONS][TOOLBAR_COLUMNS];
  std::vector<CObject3D*> objects;
  AppMacDelegate delegate;
  AppToolbar bar;

  void SetUp() override {
    memcpy(saved, buttons, sizeof buttons);
    Reset();
    RegisterDialogControllers();
    delegate.set_bar(&bar);
    AppDelegate = &delegate;
  }
  void TearDown() override {
    AppDelegate = nullptr;
    Clear();
    memcpy(buttons, saved, sizeof buttons);
  }
  // The table as at start, no mode on, an empty scene.
  void Reset() {
    for (int i = 0; i < TOOLBAR_BUTTONS; i++) {
      buttons[i][TB_STATE] = i == 24 || i == 25 ? 3 : 1;
      buttons[i][TB_SHOWN] = -1;
    }
    SPRAY_MANIA = SCULPT_MANIA = BRUSH_MANIA = MAPPEREDIT_MANIA = 0;
    GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
    TOGGLE_SELECTSHAPE = TOGGLE_SELECTPATHS = TOGGLE_GREEN = TOGGLE_AMPOULES = 0;
    TOGGLE_POZADDED = TOGGLE_POZGREEN = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    SELECTSHAPE = -1;
    SelectedLight = -1;
    VEGETAL_SELECTED = -1;
    BIDULE_SELECTED = 0;
    ANIM = 0;
    Anim.nbFrames = 0;
    toggle_bank_select = 0;
    Scene.SuperRendu = 0;
    Scene.FacesMode = Scene.VertexTagsMode = Scene.FaceCreationMode = Scene.LightsMode = 0;
    Scene.nbWorld = Scene.nbAdded = Scene.nbVegetals = 0;
    Scene.Focus = -1;
  }
  // The objects the test added go.
  void Clear() {
    for (int i = 0; i < Scene.nbWorld; i++) Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded; i++) Scene.Added[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = Scene.nbVegetals = 0;
    Scene.Focus = -1;
    Scene.SuperRendu = 0;
    for (CObject3D* o : objects) {
      o->Free();
      delete o;
    }
    objects.clear();
  }

  CObject3D* Cube() {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    objects.push_back(o);
    return o;
  }
  void AddWorld() { Scene.World[Scene.nbWorld++] = Cube(); }
  void AddAdded() { Scene.Added[Scene.nbAdded++] = Cube(); }

  static int State(int command) { return buttons[getIndexTB(command)][TB_STATE]; }
  static bool Enabled(int command) { return (State(command) & TB_ENABLED) != 0; }
  // The enabled commands, in table order.
  static std::set<int> EnabledSet() {
    std::set<int> on;
    for (auto& row : buttons)
      if (row[TB_STATE] & TB_ENABLED) on.insert(row[TB_COMMAND]);
    return on;
  }
};

const int kMoves[] = {40045, 40051, 40047, 40048, 40049, 40050};
const int kRotations[] = {40062, 40063, 40064, 40065, 40066, 40067};
const int kScales[] = {40075, 40076, 40077, 40078, 40079, 40080};
const int kBends[] = {40234, 40236, 40239, 40240, 40241, 40242};
const int kSubModes[] = {40096, 40202, 40222};

TEST_F(ToolbarTest, TableRowsAsAtStart) {
  memcpy(buttons, saved, sizeof buttons);
  std::set<int> commands;
  for (int i = 0; i < TOOLBAR_BUTTONS; i++) {
    EXPECT_EQ(buttons[i][TB_INDEX], i);
    EXPECT_EQ(buttons[i][TB_KIND], i < 18 ? 1 : 2) << i;
    EXPECT_EQ(buttons[i][4], 0);
    EXPECT_EQ(buttons[i][5], 0);
    EXPECT_EQ(getIndexTB(buttons[i][TB_COMMAND]), i);
    commands.insert(buttons[i][TB_COMMAND]);
  }
  EXPECT_EQ(commands.size(), (size_t)TOOLBAR_BUTTONS);
  EXPECT_EQ(buttons[0][TB_COMMAND], 40045);
  EXPECT_EQ(buttons[44][TB_COMMAND], 15566);
  EXPECT_EQ(getIndexTB(40094), 24);
  EXPECT_EQ(getIndexTB(57275), 42);
  EXPECT_EQ(getIndexTB(12345), -1);
}

// With no objects and no modes only the buttons that need neither are enabled;
// the two draw filters keep their pressed state.
TEST_F(ToolbarTest, EmptySceneEnablesOnlyTheFreeButtons) {
  const struct {
    int frames;
    std::set<int> enabled;
  } rows[] = {
      {0, {45000, 57175, 40115, 15563, 15566, 40094, 40095}},
      {12, {45000, 45001, 57175, 40115, 15563, 15566, 40094, 40095}},
  };
  for (const auto& r : rows) {
    Anim.nbFrames = r.frames;
    SetEnablingStateToolBar();
    EXPECT_EQ(EnabledSet(), r.enabled) << "frames " << r.frames;
    EXPECT_EQ(State(40094), 3);
    EXPECT_EQ(State(40095), 3);
  }
}

struct ModeCase {
  const char* name;
  std::function<void(ToolbarTest*)> setup;
  std::vector<int> enabled, greyed;
};

std::vector<int> Join(std::initializer_list<const int*> parts, std::initializer_list<size_t> sizes) {
  std::vector<int> out;
  auto s = sizes.begin();
  for (const int* p : parts) out.insert(out.end(), p, p + *s++);
  return out;
}

TEST_F(ToolbarTest, ModesEnableAndGreyTheirButtons) {
  const std::vector<int> transforms = Join({kMoves, kRotations, kScales}, {6, 6, 6});
  const std::vector<int> geometry = Join({kBends, kSubModes}, {6, 3});
  std::vector<int> objectButtons = {40096, 40202, 40222, 40179, 40230, 40232, 40154, 40233, 57275, 40305};
  objectButtons.insert(objectButtons.end(), transforms.begin(), transforms.end());
  objectButtons.insert(objectButtons.end(), kBends, kBends + 6);
  const ModeCase cases[] = {
      {"a current world object", [](ToolbarTest* t) { t->AddWorld(), Scene.Focus = 0; }, objectButtons, {40164}},
      {"an index past the table",
       [](ToolbarTest* t) { t->AddWorld(), Scene.Focus = 1; },
       {40305},
       {40096, 40233, 40045, 40154}},
      {"vegetation keeps the transforms", [](ToolbarTest*) { TOGGLE_GREEN = 1; }, transforms, geometry},
      {"super-rendering on world objects",
       [](ToolbarTest* t) { t->AddWorld(), Scene.Focus = 0, Scene.SuperRendu = 1; },
       {40154},
       Join({kMoves, kRotations, kScales, kBends}, {6, 6, 6, 6})},
      {"super-rendering on added objects",
       [](ToolbarTest* t) { t->AddWorld(), Scene.Focus = 0, Scene.SuperRendu = 1, TOGGLE_ADDED = 1; },
       transforms,
       {40096, 45000, 57275}},
      {"light editing without a light",
       [](ToolbarTest*) { TOGGLE_AMPOULES = 1; },
       {},
       Join({kMoves, kRotations, kScales}, {6, 6, 6})},
      {"light editing with a light", [](ToolbarTest*) { TOGGLE_AMPOULES = 1, SelectedLight = 0; },
       std::vector<int>(kMoves, kMoves + 6), Join({kRotations, kScales}, {6, 6})},
      {"the shape tool", [](ToolbarTest*) { SELECTSHAPE = 1; }, transforms, {15563, 15566, 40096}},
      {"the path tool", [](ToolbarTest*) { TOGGLE_SELECTPATHS = 1; }, Join({kMoves, kRotations}, {6, 6}),
       Join({kScales}, {6})},
      {"multiple selection", [](ToolbarTest*) { TOGGLE_SELECTION = 1; }, {45000}, {15563, 15566}},
      {"added objects and vegetals",
       [](ToolbarTest* t) { t->AddWorld(), t->AddAdded(), Scene.nbVegetals = 2, VEGETAL_SELECTED = 0; },
       {40305, 40164, 40204, 40304},
       {}},
      {"a vegetal placement on added objects",
       [](ToolbarTest* t) {
         t->AddWorld(), t->AddAdded(), Scene.nbVegetals = 2, VEGETAL_SELECTED = 0, TOGGLE_ADDED = 1;
       },
       {40305, 40164, 40204},
       {40304, 15563}},
      {"play", [](ToolbarTest*) { ANIM = 1; }, {45000, 57175}, {40115, 15563, 15566}},
  };
  for (const ModeCase& c : cases) {
    Clear();
    Reset();
    c.setup(this);
    SetEnablingStateToolBar();
    for (int command : c.enabled) EXPECT_TRUE(Enabled(command)) << c.name << ": " << command;
    for (int command : c.greyed) EXPECT_FALSE(Enabled(command)) << c.name << ": " << command;
  }
}

// The brush greys everything but the buttons whose own rules leave it out.
TEST_F(ToolbarTest, BrushLeavesOnlyItsOwnButtons) {
  AddWorld();
  AddAdded();
  Scene.Focus = 0;
  Scene.nbVegetals = 1;
  VEGETAL_SELECTED = 0;
  Anim.nbFrames = 5;
  BRUSH_MANIA = 1;
  SetEnablingStateToolBar();
  EXPECT_EQ(EnabledSet(), (std::set<int>{40305, 40164, 40204, 40304, 40094, 40095, 40233, 57275}));
}

// The rules move the enabled bit only: a pressed button stays pressed.
TEST_F(ToolbarTest, RulesKeepThePressedBit) {
  SetToolbarButtonState(40179, 3);
  SetEnablingStateToolBar();
  EXPECT_EQ(State(40179), 2);
  AddWorld();
  Scene.Focus = 0;
  SetEnablingStateToolBar();
  EXPECT_EQ(State(40179), 3);
  TBset(40179, false);
  EXPECT_EQ(State(40179), 2);
  TBset(40179, false);
  EXPECT_EQ(State(40179), 2);
  TBset(40179, true);
  EXPECT_EQ(State(40179), 3);
}

// The controller copies each state into the shown column; a second pass of the
// rules without a change does not refresh it (the marker stays).
TEST_F(ToolbarTest, RefreshesOnlyAfterAChange) {
  SetEnablingStateToolBar();
  for (auto& row : buttons) EXPECT_EQ(row[TB_SHOWN], row[TB_STATE]) << row[TB_COMMAND];
  buttons[0][TB_SHOWN] = -7;
  SetEnablingStateToolBar();
  EXPECT_EQ(buttons[0][TB_SHOWN], -7);
  BRUSH_MANIA = 1;
  SetEnablingStateToolBar();
  EXPECT_EQ(buttons[0][TB_SHOWN], buttons[0][TB_STATE]);
  EXPECT_EQ(buttons[getIndexTB(57175)][TB_SHOWN], 0);
  EXPECT_FALSE(bar.manage());
  buttons[3][TB_STATE] = 3;
  EXPECT_TRUE(bar.manage());
  EXPECT_EQ(buttons[3][TB_SHOWN], 3);
}

TEST_F(ToolbarTest, CommandsWithoutARowAreIgnored) {
  int before[TOOLBAR_BUTTONS][TOOLBAR_COLUMNS];
  SetEnablingStateToolBar();
  buttons[0][TB_SHOWN] = -7;
  memcpy(before, buttons, sizeof buttons);
  TBset(12345, false);
  TBset(0xFFFFFFFFu, true);
  SetToolbarButtonState(-1, 3);
  SetToolbarButtonState(40046, 3);
  EXPECT_EQ(memcmp(before, buttons, sizeof buttons), 0);
}

TEST_F(ToolbarTest, BankButtonShowsTheBrowser) {
  toggle_bank_select = 1;
  ToolbarBank();
  EXPECT_EQ(State(15566), 3);
  EXPECT_EQ(buttons[44][TB_SHOWN], 3);
  toggle_bank_select = 0;
  ToolbarBank();
  EXPECT_EQ(State(15566), 1);
}

// The reset leaves the editing modes and releases their buttons; face creation,
// placing added objects, the deformations and the brush stay as they were.
TEST_F(ToolbarTest, ResetLeavesTheEditingModes) {
  AddWorld();
  Scene.Focus = 0;
  BIDULE_SELECTED = TOGGLE_SELECTION = TOGGLE_AMPOULES = TOGGLE_ADDED = 1;
  Scene.LightsMode = Scene.FacesMode = Scene.VertexTagsMode = 1;
  SPRAY_MANIA = MAPPEREDIT_MANIA = TOGGLE_GREEN = TOGGLE_POZGREEN = 1;
  SELECT_VERTICES_COUNT_UNLOAD = 5;
  Scene.FaceCreationMode = TOGGLE_POZADDED = GEOMETRY_BLENDING = 2;
  GEOMETRY_TAPING = -1;
  BRUSH_MANIA = 1;
  const int released[] = {40232, 40230, 40204, 40304, 40305, 40179, 40202, 40154, 40096};
  for (int c : released) SetToolbarButtonState(c, 3);
  SetToolbarButtonState(40115, 3);
  ResetToolBarAndFunctions();
  for (int v : {BIDULE_SELECTED, TOGGLE_SELECTION, TOGGLE_AMPOULES, TOGGLE_ADDED, Scene.LightsMode, Scene.FacesMode,
                SPRAY_MANIA, MAPPEREDIT_MANIA, TOGGLE_GREEN, TOGGLE_POZGREEN, Scene.VertexTagsMode,
                SELECT_VERTICES_COUNT_UNLOAD})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(Scene.FaceCreationMode, 2);
  EXPECT_EQ(TOGGLE_POZADDED, 2);
  EXPECT_EQ(GEOMETRY_BLENDING, 2);
  EXPECT_EQ(GEOMETRY_TAPING, -1);
  EXPECT_EQ(BRUSH_MANIA, 1);
  for (int c : released) EXPECT_EQ(State(c) & TB_PRESSED, 0) << c;
  EXPECT_EQ(State(40115) & TB_PRESSED, 0);
  EXPECT_TRUE(Enabled(40305));   // the rules ran: a world object remains
  EXPECT_FALSE(Enabled(40096));  // the brush greys it

  Scene.SuperRendu = 1;
  ResetToolBarAndFunctions();
  EXPECT_EQ(State(40115) & TB_PRESSED, TB_PRESSED);
}

TEST_F(ToolbarTest, SelectionButtonFollowsTheModeAndTouchesEveryObject) {
  AddWorld();
  AddWorld();
  AddAdded();
  Scene.World[1] = nullptr;  // an empty slot is passed over
  for (CObject3D* o : objects) o->Modified = 0;
  TOGGLE_SELECTION = 1;
  UpdateSelctionToolbar();
  EXPECT_EQ(State(40179) & TB_PRESSED, TB_PRESSED);
  EXPECT_EQ(objects[0]->Modified, 1);
  EXPECT_EQ(objects[1]->Modified, 0);
  EXPECT_EQ(objects[2]->Modified, 1);
  TOGGLE_SELECTION = 0;
  UpdateSelctionToolbar();
  EXPECT_EQ(State(40179) & TB_PRESSED, 0);
}

TEST(ToolbarCommands, ClassificationsAtTheirEdges) {
  const struct {
    int command;
    bool owner;
    int animation;
  } rows[] = {
      {1500, true, 55},    {1531, true, 55},       {1532, false, 0},
      {40110, true, 55},   {40045, true, 111},     {15721, false, 111},
      {15722, false, 55},  {0, true, 0},           {3666777, true, 55},
      {3666778, false, 0}, {-1, false, 0},         {229, false, 0},
      {40046, false, 0},   {616616, true, 0},      {57278, true, 111},
      {57277, true, 0},    {2147483647, false, 0}, {-2147483647 - 1, false, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(is_owner_command(r.command, 0), r.owner) << r.command;
    EXPECT_EQ(is_animation_modifier(r.command, 7), r.animation) << r.command;
  }
}

// The three sets as data: their sizes, and the sum and the sum of squares of
// their members, computed with python3 from the command lists (ranges expanded,
// both ends included).
TEST(ToolbarCommands, SetsAsData) {
  long long owner[3] = {}, created[3] = {}, changed[3] = {};
  for (long long c = -10; c <= 4000000; c++) {
    long long* sets[2] = {is_owner_command((int)c, 0) ? owner : nullptr,
                          is_animation_modifier((int)c, 0) == 55    ? created
                          : is_animation_modifier((int)c, 0) == 111 ? changed
                                                                    : nullptr};
    for (long long* s : sets)
      if (s) s[0]++, s[1] += c, s[2] += c * c;
  }
  EXPECT_EQ(owner[0], 657);
  EXPECT_EQ(owner[1], 19288665);
  EXPECT_EQ(owner[2], 15165338566591LL);
  EXPECT_EQ(created[0], 124);
  EXPECT_EQ(created[1], 6030560);
  EXPECT_EQ(created[2], 13552208657768LL);
  EXPECT_EQ(changed[0], 51);
  EXPECT_EQ(changed[1], 1583726);
  EXPECT_EQ(changed[2], 61908547520LL);
}

}  // namespace
