// Shared set-up of the panel column tests: the view tests' interface (1024 x
// 768) with the built-in panel font, an empty panel list, the column shown at
// scale 1 and the mouse over it; small panels of our own rows, whose clicks are
// read back through the script panels' COMMAND and PARAM.
#pragma once

#include <string.h>

#include "../../viewport/view_fixture.h"
#include "editor/menus/column.h"
#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_menus.h"
#include "editor/state/extra_undo.h"
#include "editor/state/interface.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/builtin_images.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "platform/duzod/startup.h"

enum { K_TAB = 9, K_UP = 256, K_DOWN = 257, K_PAGEUP = 300, K_PAGEDOWN = 301, K_LSHIFT = 329, K_LCONTROL = 332,
       K_LCOMMAND = 338 };

// A row of the given kind, text and condition, no icons, with its id.
inline PanelRow Row(int kind, const char* text, unsigned int condition, int id, int value = 0, int first = 0,
                    int second = 0) {
  return PanelRow{kind, text, {nullptr, nullptr, nullptr}, condition, value, first, second, 0, id};
}

class ColumnTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    FreeGenericPanels();
    Panels.Free();
    font.SetAPI(&Render);
    ASSERT_EQ(LoadPanelFont(&font, 2003), 1);
    retina = 1;
    FONT_SCALING = FONT_SCALING_TEMP = 1;
    HEIGHT_PANEL_TITLEBAR = 19;
    SIZE_RIGHT_WINDOW = saveSIZE_RIGHT_WINDOW = 290;
    pos_right_window = 20;
    vel_right_window = acc_right_window = 0;
    SCROLL_RIGHT_WINDOW = 0;
    anc_ymouse = 0;
    TOGGLE_SHOWRIGHTWINDOW = 1;
    MANAGE_PANELS = 1;
    FORCE_DRAW_RIGHT_WINDOW = 0;
    TOGGLE_SHOWTEXTURES = 0;
    processing_world_illumination = 0;
    MAIN_DISABLE_MOUSE_PANEL = 0;
    ANIM = 0;
    SCENEMODULE = nullptr;
    LEVELEDIT_TIME_DT = 1;
    WHEEL = 0;
    WHEEL_VALUE = 0;
    NB_SELECTED_VERTICES = 0;
    Scene.SuperRendu = 0;
    RENDERX = VIEW_W - 290;
    RENDERY = VIEW_H;
    xMouse = VIEW_W - 100;
    yMouse = 300;
    VAR_COMMAND = VAR_PARAM = -1;
  }
  void TearDown() override {
    FreeGenericPanels();
    Panels.Free();
    font.Free();
    retina = 1;
    FONT_SCALING = FONT_SCALING_TEMP = 1;
    ANIM = 0;
    WHEEL = 0;
    WHEEL_VALUE = 0;
    ViewTest::TearDown();
  }

  // A panel of our rows at the end of the list, open and unrolled; marked as a
  // script panel so that its clicks land in COMMAND and PARAM.
  template <int N>
  static WPanel* Add(const char* title, const PanelRow (&rows)[N], bool script = true) {
    WPanel* p = newPanel();
    BuildPanel(p, PANEL_TABLE(title, rows));
    p->open = true;
    p->foldProgress = -666;
    p->scriptPanel = script ? 1 : 0;
    return p;
  }
  // Width the frame hands the panels, and the middle of row i of the first panel.
  static float Width() { return 0.994f * SIZE_RIGHT_WINDOW; }
  static float RowY(int i) {
    const float TB = HEIGHT_PANEL_TITLEBAR;
    return pos_right_window + UP_Y_LIMIT_VIEWPORT + 0.3f * TB + i * TB + TB + 2 + TB / 2;
  }
  // One frame with a fresh press at x across the panel width and y; the code
  // the clicked script panel received, -1 for none.
  static int Click(float x, float y) {
    for (CElement<WPanel>* e = Panels.First; e; e = e->next) {
      e->data.repeatDelay = e->data.pressPhase = e->data.doubleClick = 0;
    }
    xMouse = (int)(Render.GetWidth() - (int)Width() + x);
    yMouse = (int)y;
    Bouton[0] = 1;
    VAR_COMMAND = VAR_PARAM = -1;
    RenderRightMenus();
    Bouton[0] = 0;
    return VAR_COMMAND < 0 ? -1 : VAR_COMMAND * 256 + VAR_PARAM;
  }
  // The distinct codes of clicks from left to right along row i.
  static std::vector<int> CodesAlong(int i) {
    std::vector<int> codes;
    for (float x = 1; x < Width(); x += 1) {
      const int c = Click(x, RowY(i));
      if (c != -1 && (codes.empty() || codes.back() != c)) codes.push_back(c);
    }
    return codes;
  }
};
