// The bar in the running editor: what a frame does with the queued command and
// module, quitting, and the bar the start-up builds.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "../../frame/startup/startup_fixture.h"
#include "editor/core/interface/settings.h"
#include "editor/frame/modules.h"
#include "editor/menus/actions.h"
#include "editor/menus/mainmenu.h"
#include "editor/state/queues.h"
#include "foundation/globals.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/startup.h"
#include "platform/kit/app.h"
#include "platform/kit/controls.h"
#include "platform/kit/drive.h"
#include "platform/kit/log.h"
#include "platform/kit/window.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"

namespace {

const char kRefused[] = "This module can not be loaded in this rendering mode.";

std::vector<int> sent;
void Record(int target, int message, int id, int) {
  if (target == 0 && message == 666) sent.push_back(id);
}

kit::Menu* Sub(kit::Menu* m, const char* title) {
  for (int i = 0; m && i < m->count; i++)
    if (m->items[i].submenu && !strcmp(m->items[i].title, title)) return m->items[i].submenu;
  return nullptr;
}

// The editor started with the bar's builder installed; commands the frame
// sends are recorded, not run.
class BarRun : public EditorRun {
 protected:
  void SetUp() override {
    EditorRun::SetUp();
    SetScriptMainMenuHook = setScriptMainMenu;
    ASSERT_TRUE(Start());
    SendMessageHook = Record;
    sent.clear();
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    EditorRun::TearDown();
    SetScriptMainMenuHook = nullptr;
    ReleaseMainMenu();
    do_ID = do_EXEC = -1;
  }
  kit::Menu* Menu(const char* top) { return Sub(CurrentMainMenu(), top); }
};

TEST_F(BarRun, StartUpBuildsTheBarWithTheModules) {
  ASSERT_NE(CurrentMainMenu(), nullptr);
  EXPECT_EQ(kit::MainMenu(), CurrentMainMenu());
  ASSERT_EQ(nModulesApp, 2);
  kit::Menu* modules = Sub(Menu("Velmora"), "Modules");
  ASSERT_NE(modules, nullptr);
  ASSERT_EQ(modules->count, 3);
  for (int i = 0; i < 2; i++) {
    EXPECT_STREQ(modules->items[i + 1].title, ModulesApp[i].title);
    EXPECT_EQ(atoi(modules->items[i + 1].represented), i);
  }
  // The refresh also copied the element names the object menus list.
  EXPECT_EQ(nNSSTRINGS, n_array_elements < MENU_ELEMENTS ? n_array_elements : (int)MENU_ELEMENTS);
  for (int i = 0; i < nNSSTRINGS; i++) EXPECT_STREQ(NSSTRINGS[i], array_elements[i]) << i;
}

// Opening files makes them recent: the refreshed bar lists them, newest first.
TEST_F(BarRun, RecentFilesReachTheBarThroughTheRefresh) {
  for (const char* path : {"/s/a.qel", "/s/b.qel", "/s/c.qel"}) EditorAddRecentFiles(path);
  kit::Menu* recent = Sub(Menu("Files"), "Recent Files");
  ASSERT_NE(recent, nullptr);
  ASSERT_GE(recent->count, 4);
  const char* const titles[] = {"/s/c.qel", "/s/b.qel", "/s/a.qel"};
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(recent->items[i + 1].title, titles[i]);
    EXPECT_EQ(recent->items[i + 1].tag, 1464 + i);
  }
}

TEST_F(BarRun, FrameSendsTheLastQueuedCommandOnce) {
  kit::Menu* viewing = Menu("Viewing");
  ASSERT_TRUE(kit::DriverPickMenuItem(viewing, "Wireframe"));
  ASSERT_TRUE(kit::DriverPickMenuItem(viewing, "Solid"));
  Frames(1);
  EXPECT_EQ(sent, (std::vector<int>{603}));
  EXPECT_EQ(do_ID, -1);
  Frames(1);
  EXPECT_EQ(sent.size(), 1u);
  // "Parameters" queues 0, and 0 is a command like any other.
  ASSERT_TRUE(QueueMenuAction("idm_opentab:"));
  Frames(1);
  EXPECT_EQ(sent, (std::vector<int>{603, 0}));
}

// While a dialog holds the frames the loop only serves events: the number
// waits for the first frame after.
TEST_F(BarRun, CommandQueuedDuringADialogRunsInTheNextFrame) {
  ASSERT_TRUE(kit::DriverPickMenuItem(Menu("Edition"), "Invert Selection"));
  for (int i = 0; i < 5; i++) AppModalPass();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(do_ID, 628);
  Frames(1);
  EXPECT_EQ(sent, (std::vector<int>{628}));
}

TEST_F(BarRun, QueuedModuleLoadsOnlyWhileTheListHoldsIt) {
  const ModuleAppRecord* terrain = GetModuleApp("Terrain");
  ASSERT_NE(terrain, nullptr);
  const int t = (int)(terrain - ModulesApp);
  kit::Menu* modules = Sub(Menu("Velmora"), "Modules");
  Scene.SuperRendu = 1;  // Terrain may not run in the calculated view: the refusal shows it was tried
  kit::ClearLog();
  ASSERT_TRUE(kit::PickMenuItem(modules, t + 1));
  EXPECT_EQ(do_EXEC, t);
  Frames(1);
  EXPECT_EQ(do_EXEC, -1);
  EXPECT_EQ(LastInfo(), kRefused);
  // The list shrank since the bar was built: the stale item loads nothing.
  const int listed = nModulesApp;
  nModulesApp = t;
  kit::ClearLog();
  ASSERT_TRUE(kit::PickMenuItem(modules, t + 1));
  Frames(1);
  EXPECT_EQ(do_EXEC, -1);
  EXPECT_EQ(LastInfo(), "");
  nModulesApp = listed;
  // Beyond the records: nothing either.
  for (int bad : {(int)MODULES_APP, (int)MODULES_APP + 7}) {
    do_EXEC = bad;
    Frames(1);
    EXPECT_EQ(do_EXEC, -1);
    EXPECT_EQ(LastInfo(), "");
  }
  Scene.SuperRendu = 0;
  EXPECT_TRUE(sent.empty());
}

int exits = 0, exitStatus = -1;

TEST_F(BarRun, QuitEndsThroughTheTerminationPathSavingTheSettings) {
  const std::string settings = SettingsPath();
  ASSERT_FALSE(settings.empty());
  unlink(settings.c_str());
  exits = 0;
  kit::SetWillTerminateHook(applicationWillTerminate);
  kit::SetExitFunction([](int status) {
    exits++;
    exitStatus = status;
  });
  kit::Menu* velmora = Menu("Velmora");
  EXPECT_TRUE(kit::DriverPickMenuItem(velmora, "Quit"));
  kit::SetExitFunction(nullptr);
  kit::SetWillTerminateHook(nullptr);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(exitStatus, 0);
  EXPECT_EQ(access(settings.c_str(), F_OK), 0) << settings;
}

}  // namespace
