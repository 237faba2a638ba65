// The toolbar of the main interface file: its 45 items and their actions, the
// picture each row shows (probed by the colours the picture script gives each
// kind), the refresh after a change, the grey button, the axis pairs of the
// step buttons, and the tool items the interface-file loader refuses.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "command_fixture.h"
#include "temp_dir.h"
#include "editor/core/interface/toolbar.h"
#include "editor/dialogs/dialogs.h"
#include "editor/state/queues.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"
#include "scene/qel.h"

namespace {

// The fill colours tools/make_toolbar_icons.py gives each kind, at pixel (3, 3).
enum Picture { NONE, BASE, PRESSED, GREY, OTHER };
Picture Kind(const kit::ToolbarItem& item) {
  if (item.width <= 3) return NONE;
  const unsigned char* p = item.pixels + (3 * item.width + 3) * 4;
  if (p[0] == 60 && p[1] == 120 && p[2] == 200) return BASE;
  if (p[0] == 235 && p[1] == 140 && p[2] == 30) return PRESSED;
  if (p[0] == 150 && p[1] == 150 && p[2] == 150) return GREY;
  return OTHER;
}

// The program's interface file loaded over the table as at start; the table
// and resourcedir are put back afterwards.
class ToolbarItems : public CommandFixture {
 protected:
  int table[TOOLBAR_BUTTONS][TOOLBAR_COLUMNS];
  char resources[sizeof resourcedir];
  kit::InterfaceFile* file = nullptr;
  AppToolbar* bar = nullptr;

  void SetUp() override {
    CommandFixture::SetUp();
    memcpy(table, buttons, sizeof buttons);
    memcpy(resources, resourcedir, sizeof resources);
    for (int i = 0; i < TOOLBAR_BUTTONS; i++) {
      buttons[i][TB_STATE] = i == 24 || i == 25 ? 3 : 1;
      buttons[i][TB_SHOWN] = -1;
    }
    snprintf(resourcedir, sizeof resourcedir, "%s", VELMORA_SHARE);
    Load();
  }
  void TearDown() override {
    kit::FreeInterfaceFile(file);
    memcpy(buttons, table, sizeof buttons);
    memcpy(resourcedir, resources, sizeof resources);
    CommandFixture::TearDown();
  }
  void Load() {
    RegisterDialogControllers();
    char error[512];
    file = kit::LoadInterfaceFile(VELMORA_SHARE "/Velmora.ui", error, sizeof error);
    ASSERT_NE(file, nullptr) << error;
    bar = (AppToolbar*)kit::InterfaceController(file, "bar");
    ASSERT_NE(bar, nullptr);
  }
  Picture Shown(int row) const { return Kind(bar->items.items[row]); }
};

TEST_F(ToolbarItems, TheInterfaceFileGivesFortyFiveItemsSendingTheirRowsActions) {
  ASSERT_EQ(bar->items.count, TOOLBAR_BUTTONS);
  EXPECT_EQ(kit::MainToolbar(), &bar->items);
  const kit::ControllerClass* cls = kit::FindControllerClass("AppToolbar");
  ASSERT_NE(cls, nullptr);
  for (int i = 0; i < TOOLBAR_BUTTONS; i++) {
    SCOPED_TRACE(i);
    const kit::ToolbarItem& item = bar->items.items[i];
    char name[32];
    snprintf(name, sizeof name, "actionToolbar%d:", i);
    EXPECT_NE(item.action, nullptr);
    EXPECT_EQ(item.action, cls->action(name));
    EXPECT_EQ(item.target, bar);
    EXPECT_NE(item.label[0], 0);
    EXPECT_NE(item.toolTip[0], 0);
  }
  // Names that are no button's action.
  for (const char* bad : {"actionToolbar45:", "actionToolbar05:", "actionToolbar1", "actionToolbar:", "actionToolbar-1:",
                          "actionToolbar1:x", "actionToolbar100:"})
    EXPECT_EQ(cls->action(bad), nullptr) << bad;
}

TEST_F(ToolbarItems, AtStartTheDrawingFiltersShowPressedAndTheFirstRefreshReloadsAll) {
  for (int i = 0; i < TOOLBAR_BUTTONS; i++) {
    EXPECT_EQ(Shown(i), i == 24 || i == 25 ? PRESSED : BASE) << i;
    EXPECT_EQ(bar->items.items[i].state, i == 24 || i == 25 ? 1 : 0) << i;
    EXPECT_EQ(bar->items.items[i].width, 24) << i;
  }
  EXPECT_EQ(bar->loads, TOOLBAR_BUTTONS);
  // Every shown state starts at -1: the first refresh reads all 45 again, the next none.
  EXPECT_TRUE(bar->manage());
  EXPECT_EQ(bar->loads, 2 * TOOLBAR_BUTTONS);
  EXPECT_FALSE(bar->manage());
  EXPECT_EQ(bar->loads, 2 * TOOLBAR_BUTTONS);
  // One change reads every picture again.
  buttons[30][TB_STATE] = 3;
  EXPECT_TRUE(bar->manage());
  EXPECT_EQ(bar->loads, 3 * TOOLBAR_BUTTONS);
}

TEST_F(ToolbarItems, PictureByRowState) {
  struct Case {
    int row, state;
    Picture shown;
  };
  const Case cases[] = {
      {3, 3, BASE},      // a push button never shows pressed
      {17, 2, GREY},     // the pressed bit without the enabled one
      {39, 3, PRESSED},  // multiple selection on
      {39, 1, BASE},     // and off again
      {39, 0, GREY},     {44, 3, PRESSED}, {0, 1, BASE},
  };
  bar->manage();
  for (const Case& c : cases) {
    buttons[c.row][TB_STATE] = c.state;
    bar->manage();
    EXPECT_EQ(Shown(c.row), c.shown) << c.row << " " << c.state;
  }
}

TEST_F(ToolbarItems, AButtonQueuesItsCommandOnlyWhileEnabled) {
  struct Case {
    int row, state;
    int queued;  // -1: nothing
  };
  const Case cases[] = {{5, 1, 40050}, {5, 0, -1}, {5, 2, -1}, {24, 3, 40094}, {44, 1, 15566}, {33, 0, -1}};
  for (const Case& c : cases) {
    buttons[c.row][TB_STATE] = c.state;
    bar->manage();
    const int loads = bar->loads;
    do_ID = -1;
    EXPECT_TRUE(kit::PickToolbarItem(c.row));
    EXPECT_EQ(do_ID, c.queued) << c.row << " " << c.state;
    // Nothing changed: the click's refresh reads no picture.
    EXPECT_EQ(bar->loads, loads);
    buttons[c.row][TB_STATE] = 1;
  }
  // A command of no row, and one whose row is disabled, leave do_ID as it was.
  do_ID = 7;
  TBenabledvalidation(12345);
  buttons[0][TB_STATE] = 0;
  TBenabledvalidation(40045);
  EXPECT_EQ(do_ID, 7);
  do_ID = -1;
}

TEST_F(ToolbarItems, AMissingOrDamagedPictureLeavesItsItemWithout) {
  snprintf(resourcedir, sizeof resourcedir, "%s", "/nonexistent");
  buttons[2][TB_STATE] = 0;
  bar->manage();
  for (int i = 0; i < TOOLBAR_BUTTONS; i++) EXPECT_EQ(bar->items.items[i].width, 0) << i;
  // Resources whose first base picture is no PNG, and whose other files are missing.
  TempDir dir;
  const std::string folder = dir.path + "/icons_base", file = folder + "/toolbaricon0.png";
  ASSERT_EQ(system(("mkdir -p " + folder).c_str()), 0);
  FILE* f = fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("\x89PNG but not really", f);
  fclose(f);
  snprintf(resourcedir, sizeof resourcedir, "%s", dir.path.c_str());
  bar->start();
  EXPECT_EQ(bar->items.items[0].width, 0);
  unlink(file.c_str());
  rmdir(folder.c_str());
}

// What one click on row's button does to a box of side 2 at the origin: the
// change along the row's axis (position, turn or extent), and the tool tip.
float StepOf(int row, std::string* tip) {
  CObject3D* o = Box("box", 2);
  Scene.Focus = AddWorld(o);
  do_ID = -1;
  EXPECT_TRUE(kit::PickToolbarItem(row));
  EXPECT_EQ(do_ID, buttons[row][TB_COMMAND]);
  CommandHelpers::Run(do_ID);
  do_ID = -1;
  *tip = CommandHelpers::Tooltip();
  const int axis = row / 2 % 3;
  if (row < 6) return axis == 0 ? o->Coo.x : axis == 1 ? o->Coo.y : o->Coo.z;
  if (row < 12) return axis == 0 ? o->Rot.x : axis == 1 ? o->Rot.y : o->Rot.z;
  float largest = -1e9f;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& v = o->Vertices[i].Stok;
    const float c = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
    if (c > largest) largest = c;
  }
  return largest - 1;  // the box reaches 1 before the step
}

TEST_F(ToolbarItems, EachAxisPairStepsOppositeWays) {
  // Rows 0-5 move, 6-11 turn, 12-17 scale, along x, y and z in turn.
  const char* const tips[9] = {"TRANSLATION /X", "TRANSLATION /Y", "TRANSLATION /Z", "ROTATION /X", "ROTATION /Y",
                               "ROTATION /Z",    "SCALE /X",       "SCALE /Y",       "SCALE /Z"};
  for (int pair = 0; pair < 9; pair++) {
    SCOPED_TRACE(pair);
    std::string first, second;
    Reset();
    const float a = StepOf(2 * pair, &first);
    Reset();
    const float b = StepOf(2 * pair + 1, &second);
    EXPECT_NE(a, 0);
    EXPECT_LT(a * b, 0);
    EXPECT_EQ(first, tips[pair]);
    EXPECT_EQ(second, tips[pair]);
  }
}

TEST(ToolbarFile, ToolItemsTheLoaderRefuses) {
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"outside a controller", "delegate D\ntoolitem a \"A\" \"tip\" go:\n", "line 2: a tool item outside a controller"},
      {"unquoted label", "delegate D\ncontroller C c\ntoolitem a A \"tip\" go:\n", "line 3: expected: toolitem"},
      {"no tool tip", "delegate D\ncontroller C c\ntoolitem a \"A\" go:\n", "line 3: expected: toolitem"},
      {"bad identifier", "delegate D\ncontroller C c\ntoolitem a.b \"A\" \"t\" go:\n", "line 3: expected: toolitem"},
      {"a word too many", "delegate D\ncontroller C c\ntoolitem a \"A\" \"t\" go: x\n", "line 3: expected: toolitem"},
  };
  for (const auto& c : cases) {
    char error[256] = "";
    EXPECT_EQ(kit::LoadInterfaceText(c.text, (int)strlen(c.text), error, sizeof error), nullptr) << c.name;
    EXPECT_NE(strstr(error, c.error), nullptr) << c.name << ": " << error;
  }
  // More items than a toolbar holds.
  std::string many = "delegate D\ncontroller C c\n";
  for (int i = 0; i <= kit::TOOLBAR_ITEMS; i++) many += "toolitem t" + std::to_string(i) + " \"L\" \"T\" -\n";
  char error[256] = "";
  EXPECT_EQ(kit::LoadInterfaceText(many.c_str(), (int)many.size(), error, sizeof error), nullptr);
  EXPECT_NE(strstr(error, "too many tool items"), nullptr) << error;
}

TEST(ToolbarItem, PictureSizesItHolds) {
  const struct {
    int w, h;
    bool held;
  } cases[] = {{24, 24, true}, {32, 32, true}, {1, 1, true}, {33, 8, false}, {8, 33, false}, {0, 4, false}, {4, -1, false}};
  static unsigned char rgba[64 * 64 * 4] = {};
  for (const auto& c : cases) {
    kit::ToolbarItem item;
    item.width = 5;  // a picture before: replaced or gone
    EXPECT_EQ(item.SetPicture(rgba, c.w, c.h), c.held) << c.w << "x" << c.h;
    EXPECT_EQ(item.width, c.held ? c.w : 0);
  }
  kit::ToolbarItem item;
  EXPECT_FALSE(item.SetPicture(nullptr, 4, 4));
}

}  // namespace
