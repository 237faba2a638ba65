// The bar as the program shows it under a display (Xvfb in CI): the strip with
// "Files" open, captured to <build>/artifacts/editor-menus/ and probed: the
// command rows' text in the menu's ink, the headings' text greyed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stdlib.h>
#include <string.h>

#include "editor/frame/framestep.h"
#include "editor/frame/startup.h"
#include "editor/menus/mainmenu.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/delegate.h"
#include "platform/duzod/startup.h"
#include "platform/kit/controls.h"
#include "platform/kit/drive.h"
#include "platform/kit/layout.h"
#include "platform/kit/screen.h"
#include "platform/kit/window.h"

namespace {

struct Picture {
  unsigned char* rgba = nullptr;
  int w = 0, h = 0;
  ~Picture() { free(rgba); }
  int Luma(int x, int y) const {
    const unsigned char* p = rgba + ((size_t)y * w + x) * 4;
    return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
  }
};

class StripShot : public ::testing::Test {
 protected:
  static bool up;
  static AppMacDelegate delegate;
  static void SetUpTestSuite() {
    if (!getenv("DISPLAY")) return;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("VELMORA_GPU");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    AppDelegate = &delegate;
    SetScriptMainMenuHook = setScriptMainMenu;
    kit::SetSleepFunction([](int) {});
    VELMORA_FULL_ON_RETINA = 0;
    int w = 800, h = 600;
    up = OpenWindowC(0, 0, &w, &h, false);
    if (!up) return;
    WX = w;
    WY = h;
    GAMES_PROGRAMME_PRINCIPAL_INIT();
    up = MainFrame == 1;
    MainFrame = 0;
  }
  static void TearDownTestSuite() {
    kit::ForgetWindows();
    SetScriptMainMenuHook = nullptr;
    ReleaseMainMenu();
    AppDelegate = nullptr;
  }
  void SetUp() override {
    if (!up) GTEST_SKIP() << "no display or no OpenGL 3.3 core context (run under xvfb-run)";
  }
  // A view rectangle (points, y from the bottom) as picture rows and columns.
  static void Rows(const Picture& p, const kit::Rect& r, int* x0, int* y0, int* x1, int* y1) {
    double vw = 0, vh = 0;
    kit::ViewSize(&vw, &vh);
    const int top = p.h - (int)vh;  // the strips above the view
    *x0 = (int)r.x;
    *x1 = (int)(r.x + r.w);
    *y0 = top + (int)(vh - (r.y + r.h));
    *y1 = top + (int)(vh - r.y);
  }
  // The darkest text pixel of a row, and how many pixels of it are text.
  static int Darkest(const Picture& p, const kit::Rect& r, int background, int* inked) {
    int x0, y0, x1, y1, low = 255;
    Rows(p, r, &x0, &y0, &x1, &y1);
    *inked = 0;
    for (int y = y0 + 1; y < y1 - 1; y++)
      for (int x = x0 + 1; x < x1 - 1; x++) {
        const int l = p.Luma(x, y);
        low = l < low ? l : low;
        *inked += background - l > 40;
      }
    return low;
  }
};
bool StripShot::up = false;
AppMacDelegate StripShot::delegate;

TEST_F(StripShot, FilesOpenShowsItsRowsAndAGreyedHeading) {
  kit::Menu* bar = kit::MainMenu();
  ASSERT_EQ(bar, CurrentMainMenu());
  ASSERT_NE(bar, nullptr);
  ASSERT_STREQ(bar->items[1].title, "Files");
  EXPECT_EQ(delegate.theMenu, bar);
  const kit::Rect strip = kit::StripItemRect(1);
  kit::PopUpMenu(bar->items[1].submenu, strip.x, strip.y);
  MainFrame = 1;
  GAMES_PROGRAMME_PRINCIPAL_PLAY();
  MainFrame = 0;
  ASSERT_EQ(kit::OpenMenu(), bar->items[1].submenu);
  Picture p;
  p.rgba = kit::CaptureWindow(&p.w, &p.h);
  ASSERT_NE(p.rgba, nullptr);
  char path[4096];
  EXPECT_TRUE(kit::SaveCapture(MENUS_ARTIFACTS, "strip_files", p.rgba, p.w, p.h, path, sizeof path));
  printf("capture: %s\n", path);

  const kit::OpenMenuPlace* place = kit::OpenMenuAt(0);
  ASSERT_NE(place, nullptr);
  // The menu's background: the right end of the "Load" row, past its text.
  const kit::Rect load = kit::MenuItemRect(*place, 2);
  int x0, y0, x1, y1;
  Rows(p, load, &x0, &y0, &x1, &y1);
  const int background = p.Luma(x1 - 3, (y0 + y1) / 2);
  ASSERT_GT(background, 180);
  // "__Q.E.L.__________________" greyed, "New..." and "Load" in black ink.
  int inked = 0;
  const int heading = Darkest(p, kit::MenuItemRect(*place, 0), background, &inked);
  EXPECT_GT(inked, 20);
  EXPECT_GT(heading, 90);
  EXPECT_LT(heading, 170);
  for (int row : {1, 2}) {
    const int ink = Darkest(p, kit::MenuItemRect(*place, row), background, &inked);
    EXPECT_GT(inked, 10) << row;
    EXPECT_LT(ink, 60) << row;
  }
  kit::CloseMenus();
}

}  // namespace
