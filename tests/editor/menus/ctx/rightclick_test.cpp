// The right click in the running editor: the chosen menu pops up at the
// pointer, a picked item runs in the next frame; a left-Ctrl click does the same.
#include <SDL.h>
#include <gtest/gtest.h>

#include "editor/commands/dispatcher.h"
#include "editor/core/interface/settings.h"
#include "editor/core/interface/toolbar.h"
#include "editor/core/undo/undo.h"
#include "editor/frame/framestep.h"
#include "editor/frame/mouse.h"
#include "editor/frame/startup.h"
#include "editor/menus/contextmenus.h"
#include "editor/state/hooks_tabs.h"
#include "editor/state/messages.h"
#include "editor/state/queues.h"
#include "editor_harness.h"
#include "../../frame/startup/startup_fixture.h"  // Required for: InstallEditorTestHooks()
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "menu_walk.h"
#include "platform/duzod/input.h"
#include "platform/duzod/startup.h"
#include "platform/kit/drive.h"
#include "platform/kit/layout.h"
#include "platform/kit/window.h"
#include "scene/editorhooks.h"
#include "editor/state/modes.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

class RightClick : public ::testing::Test {
 protected:
  EditorHarness h;
  bool started = false;
  void SetUp() override {
    InstallEditorTestHooks();
    ASSERT_TRUE(h.Open()) << h.error();
    MainFrame = 0;
    GAMES_PROGRAMME_PRINCIPAL_INIT();
    started = true;
    ASSERT_EQ(MainFrame, 1);
    SendMessageHook = EditorSendMessage;
    // The chosen menu popped up without the pop-up's own loop, so that the test
    // picks its rows between frames.
    ViewContextMenuHook = [] {
      if (contextmenuvalue >= 0 && contextmenuvalue != CONTEXT_MENU_MODULE) PopUpContextMenu(selectMenu(contextmenuvalue));
    };
  }
  void TearDown() override {
    kit::CloseMenus();
    if (started) GAMES_PROGRAMME_PRINCIPAL_KILL();
    SendMessageHook = nullptr;
    ViewContextMenuHook = nullptr;
    h.Close();
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) EXPECT_EQ(h.Frame(GAMES_PROGRAMME_PRINCIPAL_PLAY), 0);
  }
  // A button pressed (held) at a window point, or released.
  static void Button(int x, int y, int button, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(AppWnd);
    e.button.button = (Uint8)button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x, e.button.y = y;
    SDL_PushEvent(&e);
  }
  // One cube, selected, the pointer over it in the view.
  void SelectedCube() {
    do_ID = 40069;
    Frames(2);
    ASSERT_EQ(Scene.nbWorld, 1);
    ASSERT_EQ(Scene.Focus, 0);
    kit::DriverMove(200, 150, AppWnd);
    Frames(2);
    ASSERT_EQ(contextmenuvalue, 329);
  }
};

TEST_F(RightClick, OpensTheChosenMenuAtThePointerAndQueuesThePick) {
  SelectedCube();
  Button(200, 150, SDL_BUTTON_RIGHT, true);
  Frames(1);
  kit::Menu* menu = kit::OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu, theMenu);
  EXPECT_STREQ(menu->title, "Contextual Menu");
  EXPECT_STREQ(menu->items[0].title, "Undo");
  EXPECT_EQ(SizeOf(menu), (MenuSize{342, 101, 39}));
  EXPECT_EQ(kit::OpenMenuAt(0)->x, MyUI.PointerX);
  EXPECT_EQ(MyUI.ButtonRight, 0);
  Button(200, 150, SDL_BUTTON_RIGHT, false);
  ASSERT_TRUE(kit::DriverPickMenuItem(Sub(menu, "Create"), "Cube"));
  EXPECT_EQ(do_ID, 40069);
  Frames(1);
  EXPECT_EQ(do_ID, -1);
  EXPECT_EQ(Scene.nbWorld, 2);
}

TEST_F(RightClick, LeftCtrlClickActsAsARightClick) {
  SelectedCube();
  kit::DriverKey(SDLK_LCTRL, AppWnd);
  Button(200, 150, SDL_BUTTON_LEFT, true);
  Frames(1);
  ASSERT_NE(kit::OpenMenu(), nullptr);
  EXPECT_EQ(kit::OpenMenu(), theMenu);
  kit::ReleaseDriverKeys(AppWnd);
  Button(200, 150, SDL_BUTTON_LEFT, false);
  Frames(1);
}

TEST_F(RightClick, NoMenuWhileSculpting) {
  SelectedCube();
  SCULPT_MANIA = 1;
  Frames(1);
  Button(200, 150, SDL_BUTTON_RIGHT, true);
  Frames(1);
  EXPECT_EQ(kit::OpenMenu(), nullptr);
  Button(200, 150, SDL_BUTTON_RIGHT, false);
  SCULPT_MANIA = 0;
  Frames(1);
}

}  // namespace
