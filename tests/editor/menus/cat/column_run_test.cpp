// The column in the running editor: F2 hides and shows it, and a press on
// "Cube" of the opened "Create Objects" queues the cube, which the next frame
// makes.
#include <SDL.h>
#include <gtest/gtest.h>

#include "../../frame/startup/startup_fixture.h"
#include "editor/commands/dispatcher.h"  // Required for: EditorSendMessage()
#include "editor/menus/menus.h"
#include "editor/state/interface.h"
#include "editor/state/queues.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "platform/duzod/startup.h"
#include "platform/kit/drive.h"
#include "render/api.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"

// The toolkit's split of a multi-button row into its buttons (panelinteract.cpp).
int PanelSubButtons(const WPanel& p, const WItem& it, float width, const char* spaces, char labels[3][PANEL_LABEL_SIZE],
                    float* xs, float* ws);

namespace {

class ColumnRun : public EditorRun {
 protected:
  void TearDown() override {
    EditorRun::TearDown();
    SendMessageHook = nullptr;
  }
  // The left button pressed (held) at a window point, or released.
  static void Button(int x, int y, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(AppWnd);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x, e.button.y = y;
    SDL_PushEvent(&e);
  }
};

TEST_F(ColumnRun, F2ShowsTheColumnAndACubePressMakesACube) {
  SendMessageHook = EditorSendMessage;
  ASSERT_TRUE(Start());
  Frames(1);
  ASSERT_EQ(TOGGLE_SHOWRIGHTWINDOW, 1);
  const int next = h.pass() + 1;
  const std::string lines = "frame " + std::to_string(next) + " key F2\nframe " + std::to_string(next + 2) + " key F2\n";
  h.Drive(lines.c_str());
  Frames(2);  // a key line reaches the frame after its own
  EXPECT_EQ(TOGGLE_SHOWRIGHTWINDOW, 0);
  Frames(2);
  ASSERT_EQ(TOGGLE_SHOWRIGHTWINDOW, 1);

  WPanel* create = GetPanelByName("Create Objects");
  ASSERT_NE(create, nullptr);
  const WItem* cube = GetPanelItem(create, 1);
  ASSERT_NE(cube, nullptr) << "the creation table is empty";
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) e->data.open = false;
  create->open = true;
  create->foldProgress = -666;
  Frames(1);  // the panel's place in the column

  // The first button of the row, as the panel lays it out.
  const float s = FONT_SCALING_TEMP, TB = HEIGHT_PANEL_TITLEBAR, r = s / FONT_SCALING;
  const float width = 0.994f * SIZE_RIGHT_WINDOW;
  static float offsets[PANEL_MAX_ITEMS + 1], heights[PANEL_MAX_ITEMS + 1];
  create->SetMeasures(3 * s);
  create->Layout(false, 0, offsets, heights);
  const int row = (int)(cube - create->items);
  const float rowHeight = create->HasIcon(*cube) ? TB + 36 * r : TB;
  const float top = create->top + 30 + 0.3f * TB + offsets[row] + rowHeight + 2;
  char labels[3][PANEL_LABEL_SIZE];
  float xs[3], ws[3];
  ASSERT_EQ(PanelSubButtons(*create, *cube, width, "  ", labels, xs, ws), 3);
  const int x = Render.GetWidth() - (int)width + (int)(xs[0] + ws[0] / 2);
  const int y = (int)(top + rowHeight / 2);

  const int before = Scene.nbWorld;
  kit::DriverMove(x, y, AppWnd);
  Frames(1);
  Button(x, y, true);
  Frames(1);
  Button(x, y, false);
  EXPECT_EQ(COMMAND_CREATE_FUNCTION, 40069);
  EXPECT_EQ(Scene.nbWorld, before);
  Frames(1);
  ASSERT_EQ(Scene.nbWorld, before + 1);
  EXPECT_EQ(Scene.World[before]->nFaces, 12);
}

}  // namespace
