// The bar's run-time entries: the module items and the recent files, and a
// rebuild replacing the installed bar.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the heap in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "editor/menus/actions.h"
#include "editor/menus/mainmenu.h"
#include "editor/state/queues.h"
#include "foundation/globals.h"
#include "platform/duzod/delegate.h"
#include "platform/duzod/startup.h"
#include "platform/kit/controls.h"
#include "platform/kit/drive.h"
#include "platform/kit/window.h"

namespace {

kit::Menu* Sub(kit::Menu* m, const char* title) {
  for (int i = 0; m && i < m->count; i++)
    if (m->items[i].submenu && !strcmp(m->items[i].title, title)) return m->items[i].submenu;
  return nullptr;
}

// The shell's menu strings saved and put back; modules named "Module i".
class Dynamic : public ::testing::Test {
 protected:
  void SetUp() override {
    modules = nModulesApp;
    memcpy(recent, RECENTFILES, sizeof recent);
    memcpy(names, MODULEFILES, sizeof names);
    for (auto& r : RECENTFILES) r[0] = 0;
    for (int i = 0; i < MODULE_ENTRIES; i++) {
      snprintf(MODULEFILES[i], sizeof MODULEFILES[i], "Module %d", i);
      snprintf(NUMBER[i], sizeof NUMBER[i], "%s", std::to_string(i).c_str());
    }
  }
  void TearDown() override {
    ReleaseMainMenu();
    nModulesApp = modules;
    memcpy(RECENTFILES, recent, sizeof recent);
    memcpy(MODULEFILES, names, sizeof names);
    do_ID = do_EXEC = -1;
  }
  kit::Menu* Modules() { return Sub(Sub(CurrentMainMenu(), "Velmora"), "Modules"); }
  kit::Menu* Recents() { return Sub(Sub(CurrentMainMenu(), "Files"), "Recent Files"); }

  int modules = 0;
  char recent[RECENT_ENTRIES][MENU_TEXT_SIZE];
  char names[MODULE_ENTRIES][MENU_TEXT_SIZE];
};

TEST_F(Dynamic, ModuleItemsFollowTheListAndQueueTheirIndex) {
  const struct {
    int listed, items;
  } cases[] = {{0, 1}, {8, 9}, {MODULE_ENTRIES, MODULE_ENTRIES + 1}, {MODULE_ENTRIES + 5, MODULE_ENTRIES + 1},
               {-3, 1}};
  for (const auto& c : cases) {
    nModulesApp = c.listed;
    setScriptMainMenu();
    kit::Menu* m = Modules();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->count, c.items) << c.listed;
    EXPECT_STREQ(m->items[0].title, "__Modules______________________________");
    EXPECT_FALSE(m->items[0].Enabled());
  }
  nModulesApp = 8;
  setScriptMainMenu();
  kit::Menu* m = Modules();
  EXPECT_STREQ(m->items[8].title, "Module 7");
  EXPECT_STREQ(m->items[8].represented, "7");
  do_EXEC = -1;
  do_ID = -1;
  EXPECT_TRUE(kit::PickMenuItem(m, 8));
  EXPECT_EQ(do_EXEC, 7);
  EXPECT_EQ(do_ID, -1);  // a module item queues no command
}

TEST_F(Dynamic, RecentFilesGetItemsQueuingTheirNumbers) {
  snprintf(RECENTFILES[0], sizeof RECENTFILES[0], "/s/c.qel");
  snprintf(RECENTFILES[1], sizeof RECENTFILES[1], "/s/b.qel");
  snprintf(RECENTFILES[2], sizeof RECENTFILES[2], "x");  // one character still gets an item
  setScriptMainMenu();
  kit::Menu* r = Recents();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->count, 4);
  const char* const titles[] = {"/s/c.qel", "/s/b.qel", "x"};
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(r->items[i + 1].title, titles[i]);
    do_ID = -1;
    EXPECT_TRUE(kit::PickMenuItem(r, i + 1));
    EXPECT_EQ(do_ID, 1464 + i);
  }
  // A hand-edited list with a hole: the later entries keep their own numbers.
  RECENTFILES[1][0] = 0;
  snprintf(RECENTFILES[9], sizeof RECENTFILES[9], "/s/j.qel");
  setScriptMainMenu();
  r = Recents();
  ASSERT_EQ(r->count, 4);
  EXPECT_EQ(r->items[2].tag, 1466);
  EXPECT_EQ(r->items[3].tag, 1473);
  // A path longer than the kit's title is cut for display; the number stands.
  memset(RECENTFILES[0], 'a', 1000);
  RECENTFILES[0][1000] = 0;
  setScriptMainMenu();
  r = Recents();
  EXPECT_EQ(strlen(r->items[1].title), sizeof r->items[1].title - 1);
  EXPECT_EQ(r->items[1].tag, 1464);
}

// A rebuild installs a new bar of the same shape on the strip and in the
// delegate, and leaves nothing pointing at the old one.
TEST_F(Dynamic, RebuildReplacesTheInstalledBar) {
  AppMacDelegate* saved = AppDelegate;
  AppMacDelegate delegate;
  AppDelegate = &delegate;
  nModulesApp = 2;
  setScriptMainMenu();
  kit::Menu* first = CurrentMainMenu();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(kit::MainMenu(), first);
  EXPECT_EQ(delegate.theMenu, first);
  std::string shape;
  for (int i = 0; i < first->count; i++) shape += std::string(first->items[i].title) + ";";
  setScriptMainMenu();
  kit::Menu* second = CurrentMainMenu();
  EXPECT_EQ(kit::MainMenu(), second);
  EXPECT_EQ(delegate.theMenu, second);
  std::string again;
  for (int i = 0; i < second->count; i++) again += std::string(second->items[i].title) + ";";
  EXPECT_EQ(again, shape);
  EXPECT_EQ(Modules()->count, 3);
  // The strip works on the new bar (the old one is freed: ASan would see a use).
  do_ID = -1;
  EXPECT_TRUE(kit::DriverPickMenuItem(Sub(second, "Edition"), "Invert Selection"));
  EXPECT_EQ(do_ID, 628);
#if defined(__SANITIZE_ADDRESS__)
  // Heap in use stays at one bar however often it is rebuilt.
  const size_t one = __sanitizer_get_current_allocated_bytes();
  for (int i = 0; i < 10; i++) setScriptMainMenu();
  const size_t ten = __sanitizer_get_current_allocated_bytes();
  EXPECT_LT(ten, one + sizeof(kit::Menu)) << one << " then " << ten;
#endif
  ReleaseMainMenu();
  EXPECT_EQ(kit::MainMenu(), nullptr);
  EXPECT_EQ(delegate.theMenu, nullptr);
  EXPECT_EQ(CurrentMainMenu(), nullptr);
  AppDelegate = saved;
}

}  // namespace
