// The view's pop-up in the editor in process: it opens at the pointer, holds
// the frames while its own loop runs the drive file's lines, answers a click on
// a row or closes on a click elsewhere, and releases the right button and left
// Ctrl of the input block when it closes.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "editor/commands/dispatcher.h"
#include "editor/core/interface/settings.h"
#include "editor/core/interface/toolbar.h"
#include "editor/core/undo/undo.h"
#include "editor/frame/framestep.h"
#include "editor/frame/mouse.h"
#include "editor/frame/startup.h"
#include "editor/menus/contextmenus.h"
#include "editor/menus/viewcontext.h"
#include "editor/state/hooks_tabs.h"
#include "editor/state/messages.h"
#include "editor/state/queues.h"
#include "editor/toolkit/toolkit.h"
#include "editor_harness.h"
#include "../../frame/startup/startup_fixture.h"  // Required for: InstallEditorTestHooks()
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/input.h"
#include "platform/duzod/startup.h"
#include "platform/kit/drive.h"
#include "platform/kit/window.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

class PopUp : public ::testing::Test {
 protected:
  EditorHarness h;
  void SetUp() override { ASSERT_TRUE(h.Open()) << h.error(); }
  void TearDown() override {
    kit::CloseMenus();
    h.Close();
    contextmenuvalue = -1;
    SCENEMODULEACT = -1;
  }
  // The script menu "A" (tag 21000), "B" (21001) in the flat form.
  static void Entries() {
    const int ids[] = {21000, 21001};
    const char* texts[] = {"A", "B"};
    for (int i = 0; i < 2; i++) {
      ContextMenuEntry& e = ContextMenuTmpItems[i];
      e = ContextMenuEntry{};
      e.id = ids[i];
      snprintf(e.text, sizeof e.text, "%s", texts[i]);
    }
    ContextMenuTmpItems[2] = ContextMenuEntry{};
    ContextMenuTmpItems[2].kind = 2;
    nContextMenuTmpItems = 0;  // handed back by the frame, as when the pump asks
  }

 public:
  // Where row `item` of the menu lies once popped up at the pointer, in window
  // points from the top-left corner (drive-file coordinates).
  // A menu with room below the pointer has its top-left corner there (a tall
  // one is moved up into the view).
  static bool RowInWindow(kit::Menu* menu, int item, int* wx, int* wy, bool roomBelow = true) {
    double vw = 0, vh = 0;
    kit::ViewSize(&vw, &vh);
    kit::PopUpMenu(menu, MyUI.PointerX, vh - MyUI.PointerY);
    if (roomBelow) {
      const kit::Hit inside = kit::HitTest(MyUI.PointerX + 3, vh - MyUI.PointerY - 3);
      EXPECT_TRUE(inside.part == kit::HIT_MENU && inside.menu == menu && inside.item == 0);
      EXPECT_NE(kit::HitTest(MyUI.PointerX - 3, vh - MyUI.PointerY - 3).part, kit::HIT_MENU);
      EXPECT_NE(kit::HitTest(MyUI.PointerX + 3, vh - MyUI.PointerY + 3).part, kit::HIT_MENU);
    }
    bool found = false;
    for (int y = 0; y < (int)vh && !found; y++)
      for (int x = 0; x < (int)vw && !found; x += 2) {
        const kit::Hit hit = kit::HitTest(x + 0.5, y + 0.5);
        if (hit.part == kit::HIT_MENU && hit.menu == menu && hit.item == item) {
          *wx = x + 4;
          *wy = (int)(kit::ViewRectInWindow().y + vh - (y + 0.5) - 2);
          found = true;
        }
      }
    kit::CloseMenus();
    return found;
  }
};

TEST_F(PopUp, AClickOnARowAnswersAndTheLoopEnds) {
  struct Case {
    const char* name;
    bool onRow;
    int act;  // SCENEMODULEACT afterwards
  };
  const Case cases[] = {{"row B chosen", true, 21001}, {"a click elsewhere closes it", false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entries();
    MyUI.PointerX = 120;
    MyUI.PointerY = 80;
    MenuTree probe;
    kit::Menu* shape = BuildScriptContextMenu(probe, ContextMenuTmpItems, 3);
    int x = 5, y = 400;
    if (c.onRow) ASSERT_TRUE(RowInWindow(shape, 1, &x, &y));
    const int next = kit::DrivePumpedPass() + 1;
    const std::string lines = "frame " + std::to_string(next) + " move " + std::to_string(x) + " " + std::to_string(y) +
                              "\nframe " + std::to_string(next + 1) + " click " + std::to_string(x) + " " +
                              std::to_string(y) + "\n";
    h.Drive(lines.c_str());
    SCENEMODULEACT = -1;
    MyUI.ButtonRight = 1;
    MyUI.KeyState[KEY_LEFT_COMMAND] = 1;
    contextmenuvalue = SCRIPT_CONTEXT_MENU;
    setContextMenu();
    EXPECT_EQ(kit::OpenMenu(), nullptr);
    EXPECT_EQ(SCENEMODULEACT, c.act);
    EXPECT_EQ(kit::DrivePumpedPass(), next + 1);  // both passes ran inside the loop
    EXPECT_EQ(MyUI.ButtonRight, 0);
    EXPECT_EQ(MyUI.KeyState[KEY_LEFT_COMMAND], 0);
    EXPECT_EQ(theMenu, viewContextMenus.root);
    EXPECT_EQ(viewContextMenus.root->count, 2);
    h.Drive("");
  }
}

TEST_F(PopUp, AnEmptyScriptMenuStillPopsUpUntilTheDriveFileIsOver) {
  ContextMenuTmpItems[0] = ContextMenuEntry{};
  ContextMenuTmpItems[0].kind = 2;
  nContextMenuTmpItems = 0;
  const int next = kit::DrivePumpedPass() + 1;
  h.Drive(("frame " + std::to_string(next) + " move 3 3\n").c_str());
  contextmenuvalue = SCRIPT_CONTEXT_MENU;
  setContextMenu();
  EXPECT_EQ(kit::OpenMenu(), nullptr);
  EXPECT_EQ(kit::DrivePumpedPass(), next);  // a pass ran: the loop did
  EXPECT_EQ(SCENEMODULEACT, -1);
  ASSERT_NE(viewContextMenus.root, nullptr);
  EXPECT_EQ(theMenu, viewContextMenus.root);
  EXPECT_STREQ(viewContextMenus.root->title, "Contextual Menu");
  EXPECT_EQ(viewContextMenus.root->count, 0);
  h.Drive("");
}

// The editor running: a right click on a selected cube pops up its object
// menu, which holds the frame that read the click until a row is picked; the
// pick runs in the next frame.
class ObjectMenuPopUp : public ::testing::Test {
 protected:
  EditorHarness h;
  bool started = false;
  void SetUp() override {
    InstallEditorTestHooks();
    ASSERT_TRUE(h.Open()) << h.error();
    MainFrame = 0;
    GAMES_PROGRAMME_PRINCIPAL_INIT();
    started = true;
    SendMessageHook = EditorSendMessage;
    ViewContextMenuHook = setContextMenu;
  }
  void TearDown() override {
    kit::CloseMenus();
    h.Drive("");
    if (started) GAMES_PROGRAMME_PRINCIPAL_KILL();
    SendMessageHook = nullptr;
    ViewContextMenuHook = nullptr;
    h.Close();
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) EXPECT_EQ(h.Frame(GAMES_PROGRAMME_PRINCIPAL_PLAY), 0);
  }
};

TEST_F(ObjectMenuPopUp, ARowPickedInsideTheHeldLoopRunsInTheNextFrame) {
  do_ID = 40069;  // a cube, selected
  Frames(2);
  ASSERT_EQ(Scene.nbWorld, 1);
  kit::DriverMove(200, 150, AppWnd);
  Frames(2);
  ASSERT_EQ(contextmenuvalue, 329);
  int x = 0, y = 0;
  ASSERT_TRUE(PopUp::RowInWindow(selectMenu(329), 0, &x, &y, false));  // "Undo"
  const int next = h.pass() + 1;
  const std::string lines = "frame " + std::to_string(next) + " click 200 150 right\nframe " +
                            std::to_string(next + 1) + " move " + std::to_string(x) + " " + std::to_string(y) +
                            "\nframe " + std::to_string(next + 2) + " click " + std::to_string(x) + " " +
                            std::to_string(y) + "\n";
  h.Drive(lines.c_str());
  Frames(1);  // reads the click: the menu and its two passes run inside this frame
  EXPECT_EQ(kit::DrivePumpedPass(), next + 2);
  EXPECT_EQ(kit::OpenMenu(), nullptr);
  EXPECT_STREQ(((kit::Menu*)theMenu)->items[0].title, "Undo");
  EXPECT_EQ(do_ID, 40086);
  EXPECT_EQ(MyUI.ButtonRight, 0);
  h.Drive("");
  Frames(1);
  EXPECT_EQ(do_ID, -1);
}

}  // namespace
