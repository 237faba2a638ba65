// The main menu bar as the committed rows hold it and as the builder makes it:
// counts per menu, sample titles and numbers, depth, and the actions behind.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "editor/menus/actions.h"
#include "editor/menus/mainmenu.h"
#include "editor/state/queues.h"
#include "foundation/globals.h"
#include "platform/duzod/startup.h"
#include "platform/kit/controls.h"
#include "platform/kit/drive.h"
#include "platform/kit/window.h"

namespace {

struct Counts {
  int headings = 0, commands = 0, submenus = 0, specials = 0;
};

// Counts of the rows, per top-level menu in order.
std::vector<std::pair<std::string, Counts>> ParseRows() {
  std::vector<std::pair<std::string, Counts>> menus;
  int depth = 0;
  const MenuRow* rows = MainMenuRows();
  for (int i = 0; i < MainMenuRowCount(); i++) {
    const MenuRow& r = rows[i];
    if (r.kind == MENU_OPEN && depth++ == 0) {
      menus.push_back({r.title, Counts()});
      continue;
    }
    if (r.kind == MENU_CLOSE) {
      depth--;
      continue;
    }
    Counts& c = menus.back().second;
    if (r.kind == MENU_OPEN) c.submenus++;
    if (r.kind == MENU_HEADING) c.headings++;
    if (r.kind == MENU_COMMAND) c.commands++;
    if (r.kind == MENU_SPECIAL && r.title) c.specials++;  // the dynamic rows have no title
  }
  EXPECT_EQ(depth, 0);
  return menus;
}

// The same counts over a built menu and all its submenus.
void Walk(const kit::Menu* m, Counts* c) {
  for (int i = 0; i < m->count; i++) {
    const kit::MenuItem& it = m->items[i];
    if (it.submenu) {
      c->submenus++;
      Walk(it.submenu, c);
    } else if (!it.action) {
      c->headings++;
    } else if (it.action == QueueMenuCommand) {
      c->commands++;
    } else {
      c->specials++;
    }
  }
}

// Every command item of a menu tree as (path, title, number).
struct Command {
  std::string path, title;
  int number;
};
void Commands(const kit::Menu* m, const std::string& path, std::vector<Command>* out) {
  for (int i = 0; i < m->count; i++) {
    const kit::MenuItem& it = m->items[i];
    if (it.submenu) Commands(it.submenu, path + "/" + it.title, out);
    else if (it.action == QueueMenuCommand) out->push_back({path, it.title, it.tag});
  }
}

const kit::Menu* Sub(const kit::Menu* m, const char* title) {
  for (int i = 0; m && i < m->count; i++)
    if (m->items[i].submenu && !strcmp(m->items[i].title, title)) return m->items[i].submenu;
  return nullptr;
}

// A bar built with no modules and no recent files.
class Bar : public ::testing::Test {
 protected:
  void SetUp() override {
    modules = nModulesApp;
    nModulesApp = 0;
    for (auto& r : RECENTFILES) r[0] = 0;
    setScriptMainMenu();
    bar = CurrentMainMenu();
    ASSERT_NE(bar, nullptr);
  }
  void TearDown() override {
    ReleaseMainMenu();
    nModulesApp = modules;
    do_ID = do_EXEC = -1;
  }
  int modules = 0;
  const kit::Menu* bar = nullptr;
};

struct MenuCounts {
  const char* title;
  int headings, commands, submenus;
};
const MenuCounts kPerMenu[] = {
    {"Velmora", 3, 0, 1},       {"Files", 13, 37, 4},          {"Edition", 7, 21, 0},
    {"Viewing", 4, 9, 0},       {"Scripting", 12, 24, 1},      {"Textures", 17, 41, 5},
    {"Lighting", 8, 21, 2},     {"Bank & Replicates", 5, 18, 0}, {"World Objects", 30, 70, 12},
    {"Additionnals", 24, 62, 9}, {"Miscellaneous", 47, 134, 20}, {"Redu Zarir", 34, 99, 13},
    {"?", 4, 2, 0},
};

TEST_F(Bar, RowsAndBuiltBarHoldTheCountsOfEveryMenu) {
  const auto parsed = ParseRows();
  ASSERT_EQ(parsed.size(), 13u);
  ASSERT_EQ(bar->count, 13);
  EXPECT_STREQ(bar->title, "MainMenu");
  Counts rows, built;
  for (int i = 0; i < 13; i++) {
    const MenuCounts& want = kPerMenu[i];
    const Counts& p = parsed[i].second;
    EXPECT_EQ(parsed[i].first, want.title);
    EXPECT_EQ(p.headings, want.headings) << want.title;
    EXPECT_EQ(p.commands, want.commands) << want.title;
    EXPECT_EQ(p.submenus, want.submenus) << want.title;
    ASSERT_NE(bar->items[i].submenu, nullptr);
    EXPECT_STREQ(bar->items[i].title, want.title);
    Counts b;
    Walk(bar->items[i].submenu, &b);
    EXPECT_EQ(b.headings, want.headings) << want.title;
    EXPECT_EQ(b.commands, want.commands) << want.title;
    EXPECT_EQ(b.submenus, want.submenus) << want.title;
    rows.headings += p.headings, rows.commands += p.commands, rows.submenus += p.submenus,
        rows.specials += p.specials;
    built.headings += b.headings, built.commands += b.commands, built.submenus += b.submenus,
        built.specials += b.specials;
  }
  for (const Counts& c : {rows, built}) {
    EXPECT_EQ(c.headings, 208);
    EXPECT_EQ(c.commands, 538);
    EXPECT_EQ(c.submenus, 67);
    EXPECT_EQ(c.specials, 3);  // Quit, Tutorials, Velmora Online
  }
}

// Every menu opens with a heading; headings are underscores around a name, and
// eight are underscores only.
TEST_F(Bar, EveryMenuBeginsWithAHeadingAndHeadingsCannotBeChosen) {
  std::map<size_t, int> plain;  // underscore-only headings by length
  std::vector<const kit::Menu*> todo;
  for (int i = 0; i < bar->count; i++) todo.push_back(bar->items[i].submenu);
  int menus = 0;
  while (!todo.empty()) {
    const kit::Menu* m = todo.back();
    todo.pop_back();
    menus++;
    if (strcmp(m->title, "Modules") && strcmp(m->title, "Recent Files")) {
      ASSERT_GT(m->count, 0) << m->title;
    }
    EXPECT_FALSE(m->items[0].Enabled()) << m->title;
    EXPECT_EQ(strncmp(m->items[0].title, "__", 2), 0) << m->title;
    for (int i = 0; i < m->count; i++) {
      const kit::MenuItem& it = m->items[i];
      if (it.submenu) todo.push_back(it.submenu);
      if (it.Enabled()) continue;
      const std::string t = it.title;
      if (t.find_first_not_of('_') == std::string::npos) plain[t.size()]++;
      do_ID = -5;
      EXPECT_FALSE(kit::PickMenuItem(const_cast<kit::Menu*>(m), i)) << t;
      EXPECT_EQ(do_ID, -5);
    }
  }
  EXPECT_EQ(menus, 80);
  EXPECT_EQ(plain, (std::map<size_t, int>{{21, 3}, {22, 3}, {35, 2}}));
}

// Titles exactly, and where they lie.
TEST_F(Bar, SampleTitlesNumbersAndPlaces) {
  const kit::Menu* velmora = bar->items[0].submenu;
  const kit::Menu* modules = Sub(velmora, "Modules");
  ASSERT_NE(modules, nullptr);
  ASSERT_EQ(modules->count, 1);  // no module: the heading only
  EXPECT_STREQ(modules->items[0].title, "__Modules______________________________");
  EXPECT_STREQ(velmora->items[3].title, "Quit");
  const kit::Menu* recent = Sub(bar->items[1].submenu, "Recent Files");
  ASSERT_NE(recent, nullptr);
  ASSERT_EQ(recent->count, 1);
  EXPECT_STREQ(recent->items[0].title, "__ten last recent files______________________________");

  std::vector<Command> all;
  Commands(bar, "", &all);
  ASSERT_EQ(all.size(), 538u);
  // The numbers a title queues under a path, in the bar's order.
  auto numbers = [&](const std::string& path, const std::string& title) {
    std::vector<int> n;
    for (const Command& c : all)
      if (c.title == title && c.path.compare(0, path.size(), path) == 0) n.push_back(c.number);
    return n;
  };
  using V = std::vector<int>;
  const struct {
    const char* path;
    const char* title;
    V want;
  } cases[] = {
      {"/Files", "New...", {40084}},
      {"/Files/Export", ".PLY Point Cloud", {16409}},
      {"/Files/Images", ".PNG 3D Bicolored (blue)", {634}},
      {"/Scripting", "Edit", {40002, 453}},  // two sections, two numbers
      {"/World Objects", "Set Names", {301}},
      {"/Additionnals", "Set Names", {644}},
      {"/World Objects/Create Grid", "From Bank1", {680}},
      {"/World Objects/Create Shaped", "From Bank1", {534, 15869}},
      {"/World Objects/Create Shaped", "From Selected", {16344, 16345}},
      {"/World Objects/Replace Object Index", "Exchange World Object Index", {57278}},
      {"/Additionnals/Replace Object Index", "Exchange Added Object Index", {57278}},
      {"/World Objects", "Get Edit Names", {15003}},
      {"/Additionnals", "Get Selected Edit Names", {15003}},
      {"/Additionnals/Manage L.O.D./Full", "Depth Third", {16405}},
      {"/Additionnals/Manage L.O.D./All L.O.D.", "Replace All with L.O.D. and Replace By Fourth (no alpha)", {16374}},
      {"/Miscellaneous/Inside Faces", "Horizontal Objects Inside (Mapping Coord Up)", {16424}},
      {"/Redu Zarir/Remove Toplogy with Edges Cut", "Until None", {16042}},
      {"/Redu Zarir/Linearize", "Linearize Approximate More", {16298}},
      {"/?", "Settings", {296}},
      {"/?", "About", {686}},
      {"/Lighting/Load Colors", "Color Preset 1", {16100}},
      {"/Lighting/Save Colors", "Color Preset 1", {16104}},
  };
  for (const auto& c : cases) EXPECT_EQ(numbers(c.path, c.title), c.want) << c.path << " " << c.title;

  // Remodelize by Reduce counts down, twice.
  V reduce;
  for (const Command& c : all)
    if (c.path == "/Redu Zarir/Remodelize by Reduce") reduce.push_back(c.number);
  EXPECT_EQ(reduce, (V{16457, 16456, 16455, 16454, 16453, 16452, 16463, 16462, 16461, 16460, 16459, 16458}));

  // The deepest branch: three levels below the bar.
  const kit::Menu* lod = Sub(Sub(bar->items[9].submenu, "Manage L.O.D."), "Full");
  ASSERT_NE(lod, nullptr);
  size_t deepest = 0;
  for (const Command& c : all) deepest = std::max(deepest, (size_t)std::count(c.path.begin(), c.path.end(), '/'));
  EXPECT_EQ(deepest, 3u);  // "/Additionnals/Manage L.O.D./Full": three levels below the bar
  for (const Command& c : all) {
    if (std::count(c.path.begin(), c.path.end(), '/') == 3) {
      EXPECT_EQ(c.path.rfind("/Additionnals/Manage L.O.D./", 0), 0u) << c.path;
    }
  }

  // Repeated headings.
  const kit::Menu* volum = Sub(bar->items[11].submenu, "Volum Thickness");
  ASSERT_NE(volum, nullptr);
  int border = 0;
  for (int i = 0; i < volum->count; i++) border += !strcmp(volum->items[i].title, "__Thickness Scan Border_____");
  EXPECT_EQ(border, 2);
  const kit::Menu* q = bar->items[12].submenu;
  ASSERT_EQ(q->count, 8);
  const char* const question[] = {"__Configuration_______", "Settings", "______________________", "Tutorials",
                                  "______________________", "Velmora Online", "______________________", "About"};
  for (int i = 0; i < 8; i++) EXPECT_STREQ(q->items[i].title, question[i]) << i;
  const kit::Menu* bank = bar->items[7].submenu;
  int get = 0;
  for (int i = 0; i < bank->count; i++) get += !strcmp(bank->items[i].title, "__Get______________________________");
  EXPECT_EQ(get, 2);
}

// Every number of the bar is one a queuing action queues; choosing an item
// queues it.
TEST_F(Bar, EveryCommandItemQueuesANumberOfTheActions) {
  std::vector<Command> all;
  Commands(bar, "", &all);
  for (const Command& c : all) {
    bool found = false;
    for (const MenuAction& a : kMenuActions) found = found || a.number == c.number;
    EXPECT_TRUE(found) << c.path << " " << c.title << " " << c.number;
  }
  const kit::Menu* files = bar->items[1].submenu;
  EXPECT_TRUE(kit::DriverPickMenuItem(const_cast<kit::Menu*>(files), "Save"));
  EXPECT_EQ(do_ID, 40004);
}

}  // namespace
