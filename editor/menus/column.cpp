// The panel column of every frame: its metrics, drawing, clicks, scrolling and
// shortcuts, the texture strip's scrolling and pose-added mode.
#include "editor/menus/column.h"

#include <math.h>    // Required for: sqrtf(), fabsf()
#include <string.h>  // Required for: strcmp()

#include <vector>

#include "editor/core/view/camera.h"     // Required for: CameraPlacement(), SetFocus()
#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"
#include "editor/state/extra_drawing.h"  // Required for: pos_right_window
#include "editor/state/extra_create.h"   // Required for: MODE1, MODE4
#include "editor/state/extra_menus.h"    // Required for: processing_world_illumination
#include "editor/state/interface.h"      // Required for: SIZE_RIGHT_WINDOW, TRENDER_POSX, H_SIZE_RRENDER_X
#include "editor/state/messages.h"       // Required for: WhereIsItTheMouse(), WINDOWS_LAYER
#include "editor/state/modes.h"          // Required for: TOGGLE_POZADDED
#include "editor/text/editinput.h"       // Required for: TabKeys, WHEEL, xMouse, RENDERX, LEVELEDIT_TIME_DT
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"          // Required for: FONT_SCALING_TEMP, ANIM
#include "foundation/hostwindows.h"      // Required for: POK_INFO()
#include "platform/duzod/startup.h"      // Required for: retina
#include "render/api.h"                  // Required for: Render
#include "scene/editorhooks.h"           // Required for: SendMessage()
#include "scene/qel.h"                   // Required for: Scene
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED

#include "modelling/scene/bonepanels.h"  // Required for: command_wotree(), command_wotree_misc()

float TRENDER_VELX = 0;
float vel_right_window = 0, acc_right_window = 0;
int SCROLL_RIGHT_WINDOW = 0;
int anc_ymouse = 0;
int MANAGE_PANELS = 1;
int UP_Y_LIMIT_VIEWPORT = 0;
WPanel* command_panel = nullptr;
int res_command_panel = -1;

namespace {

// Keys of TabKeys.
enum {
  KEY_TAB = 9,
  KEY_UP = 256,
  KEY_DOWN = 257,
  KEY_LEFT = 258,
  KEY_RIGHT = 259,
  KEY_PAGEUP = 300,
  KEY_PAGEDOWN = 301,
  KEY_LSHIFT = 329,
  KEY_LCONTROL = 332,  // Super on Linux
  KEY_LCOMMAND = 338,  // left Ctrl on Linux
};

// The column never scrolls further down than this.
const float TOP_LIMIT = 20;

bool PanelsTakeTheMouse() { return MANAGE_PANELS == 1 && WhereIsItTheMouse() == ZONE_PANELS && WINDOWS_LAYER == 0; }

void ConsumeWheel() {
  WHEEL = 0;
  WHEEL_VALUE = 0;
}

void Background(float W, float H) {
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  Render.SetParams(4, 5);
  Render.SetTexture(2012);
  Render.Quad(W + 2 - SIZE_RIGHT_WINDOW, 0, SIZE_RIGHT_WINDOW, H, 0, 0, 1, 1, 0.7f, 0.7f, 0.7f, 0.8f);
  Render.SetTexture(2033);
  Render.SetParams(6, 0);
  Render.Quad(W - 1 - SIZE_RIGHT_WINDOW, 0, 3, H, 0, 0, 1, 1, 0, 0, 0, 1);
}

// Tab over the column: the next section anchor comes to the top, or with left
// Shift the panel under the mouse.
void TabToSection(float width, float mouseY) {
  if (!TabKeys[KEY_TAB] || WhereIsItTheMouse() != ZONE_PANELS) return;
  TabKeys[KEY_TAB] = 0;
  const bool shift = TabKeys[KEY_LSHIFT] != 0;
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) {
    WPanel& p = e->data;
    const float before = p.top + 30;
    float y = before;
    const bool found = shift ? p.inside(y, width, mouseY) : p.next(y, PANEL_ANCHOR);
    if (found) {
      pos_right_window += y - before;
      return;
    }
  }
}

// The panel walk: input, then drawing, top to bottom until the render area ends.
void WalkPanels(unsigned int mask, bool input) {
  float y = pos_right_window + UP_Y_LIMIT_VIEWPORT;
  if (FORCE_DRAW_RIGHT_WINDOW && Panels.First) Panels.First->data.open = true;
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) {
    WPanel& p = e->data;
    if (input) {
      const bool open = p.open;
      const int code = p.manage(0.994f * SIZE_RIGHT_WINDOW, y, mask);
      if (open && code != -1) {
        command_panel = &p;
        res_command_panel = code;
      }
    }
    Render.SetParams(1, 0);
    p.top = y - 30;
    y = p.draw(0.994f * saveSIZE_RIGHT_WINDOW, y, mask, 25 * LEVELEDIT_TIME_DT);
    Render.Flush();
    Render.SetQuadDecals(0, 0);
    if (FORCE_DRAW_RIGHT_WINDOW || y > RENDERY) break;
  }
}

void DragAndWheel() {
  const bool over = WhereIsItTheMouse() == ZONE_PANELS;
  // Right-button drag.
  if (SCROLL_RIGHT_WINDOW) {
    if (Bouton[1])
      pos_right_window += (float)(yMouse - anc_ymouse);
    else
      SCROLL_RIGHT_WINDOW = 0;
  } else if (over && Bouton[1]) {
    SCROLL_RIGHT_WINDOW = 1;
  }
  if (pos_right_window > TOP_LIMIT) pos_right_window = TOP_LIMIT;
  if (over && TabKeys[KEY_LCONTROL] && WHEEL != 0) {
    // Text scale.
    FONT_SCALING *= WHEEL > 0 ? 1.05f : 0.95f;
    ConsumeWheel();
    if (FONT_SCALING < 1) FONT_SCALING = 1;
    if (FONT_SCALING > 2) FONT_SCALING = 2;
    if (!ANIM) RESIZERMENU();
    HEIGHT_PANEL_TITLEBAR = 19 * FONT_SCALING_TEMP;
    H_SIZE_RRENDER_X = (int)(Render.GetWidth() - SIZE_RIGHT_WINDOW);
    RENDERX = H_SIZE_RRENDER_X;
  } else if (over) {
    // Inertial scroll.
    vel_right_window += WHEEL * -3.5f * LEVELEDIT_TIME_DT;
    pos_right_window += vel_right_window;
    acc_right_window += LEVELEDIT_TIME_DT;
    while (acc_right_window > 1) {
      vel_right_window *= 0.9f;
      acc_right_window -= 1;
    }
    if (fabsf(vel_right_window) < 0.1f) vel_right_window = 0;
    ConsumeWheel();
    if (pos_right_window > TOP_LIMIT) pos_right_window = TOP_LIMIT;
  }
  anc_ymouse = yMouse;
}

}  // namespace

void RESIZERMENU() {
  FONT_SCALING_TEMP = retina * FONT_SCALING;
  const float s = FONT_SCALING_TEMP - 1;
  const float q = fabsf(s) < 1.17549435e-38f ? 0 : sqrtf(sqrtf(fabsf(s)));
  SIZE_RIGHT_WINDOW = saveSIZE_RIGHT_WINDOW = (300 * FONT_SCALING_TEMP - 290) * q + 290;
  HEIGHT_PANEL_TITLEBAR = 19 * FONT_SCALING_TEMP;
}

void RenderRightMenus() {
  if (TOGGLE_SHOWRIGHTWINDOW && !(processing_world_illumination && MANAGE_PANELS)) {
    if (!ANIM || FORCE_DRAW_RIGHT_WINDOW) RESIZERMENU();
    Background((float)Render.GetWidth(), (float)Render.GetHeight());
    DECAL_PANEL_X = (int)(Render.GetWidth() + 7 - SIZE_RIGHT_WINDOW);
    DECAL_PANEL_Y = 0;
    const unsigned int mask = PanelStateMask();
    command_panel = nullptr;
    res_command_panel = -1;
    const bool input = PanelsTakeTheMouse();
    const int savedY = yMouse;
    yMouse -= UP_Y_LIMIT_VIEWPORT;
    TabToSection(0.994f * SIZE_RIGHT_WINDOW, (float)yMouse);
    WalkPanels(mask, input);
    yMouse = savedY;
    if (MANAGE_PANELS == 1) {
      if (command_panel) ManageRightMenusAction();
      Render.SetParams(1, 1);
      DragAndWheel();
    }
  }
  Render.SetViewport(0, 0, RENDERX, RENDERY);
}

void ManageRightMenusAction() {
  WPanel* panel = command_panel;
  const int code = res_command_panel;
  if (panel && panel->scriptPanel) {
    command_generic_panel(panel, code);
  } else if (panel && panel->title) {
    struct Handler {
      const char* title;
      void (*run)(unsigned int code);
    };
    static const Handler HANDLERS[] = {
        {"Render Parameters / Animations", command_render_params},
        {"Metaballs Generation", command_metaballs},
        {"Events/Animations/Attribs", command_ev_att_etc},
        {"Options Viewer", command_panel2},
        {"Object Functions", command_objectfunctions},
        {"Modes", command_modes},
        {"Mapper/Painting", command_mapper_painting},
        {"Animation Script Options", command_animscript},
        {"Create Objects", command_create},
        {"Bones Edit", command_wotree},
        {"Bones and Props", command_wotree_misc},
    };
    for (const Handler& h : HANDLERS)
      if (strcmp(panel->title, h.title) == 0) {
        h.run((unsigned int)code);
        break;
      }
  }
  CameraPlacement();
  SetFocus();
  res_command_panel = -1;
  command_panel = nullptr;
}

void ShortCutRightMenus() {
  if (!TabKeys[KEY_LCOMMAND] || WhereIsItTheMouse() != ZONE_PANELS) return;
  // Panel tops from the column's start, and the column end after the last.
  std::vector<float> t;
  t.push_back(-20);
  for (CElement<WPanel>* e = Panels.First; e; e = e->next)
    t.push_back(t.back() + (float)(int)e->data.height(0.994f * SIZE_RIGHT_WINDOW));
  const int n = (int)t.size() - 1;  // panels
  if (n == 0) return;
  const float y = yMouse - pos_right_window, top = -pos_right_window;
  int under = -1, first = -1;
  for (int i = 0; i < n; i++) {
    if (t[i] - 2 < y && y < t[i + 1] + 2) under = i;
    if (t[i] - 2 < top && top < t[i + 1] + 2) first = i;
  }
  if (TabKeys[KEY_DOWN] && under >= 0) pos_right_window = yMouse - 10 - t[under + 1];
  if (TabKeys[KEY_UP] && first > 0) {
    int k = first;
    if (fabsf(pos_right_window + 10 + t[k]) < 5) k--;
    pos_right_window = -10 - t[k];
  }
  if (TabKeys[KEY_PAGEUP]) pos_right_window = -20;
  if (TabKeys[KEY_PAGEDOWN]) pos_right_window = -t[n];
}

void ActForTexturesWindow() {
  if (!TOGGLE_SHOWTEXTURES || processing_world_illumination) return;
  if (WhereIsItTheMouse() != ZONE_STRIP || xMouse >= RENDERX) return;
  const float speed = TRENDER_VELX + WHEEL * -10;
  TRENDER_POSX += speed;
  TRENDER_VELX = 0.8f * speed;
  ConsumeWheel();
  if (TRENDER_POSX > 0) TRENDER_POSX = 0;
  const int page = RENDERX / 3;
  if (TabKeys[KEY_LEFT]) {
    TabKeys[KEY_LEFT] = 0;
    TRENDER_POSX += page;
  }
  if (TabKeys[KEY_RIGHT]) {
    TabKeys[KEY_RIGHT] = 0;
    TRENDER_POSX -= page;
  }
  if (TRENDER_POSX > 0) TRENDER_POSX = 0;
}

void ActivatePozAdded() {
  if (TOGGLE_ADDED || Scene.Focus < 0) {
    POK_INFO("You must select a World Objects in order to *Pose* replicates.");
    return;
  }
  // "Sponge Texture" and "Flat Texture" patch textures instead of posing.
  if (MODE1 || MODE4) {
    POK_INFO("Actual settings *Pose* Texture Patches.");
    return;
  }
  TOGGLE_POZADDED = TOGGLE_POZADDED ? 0 : 1;
  SendMessage(1, 12, 40305, TOGGLE_POZADDED ? 3 : 1);
}
