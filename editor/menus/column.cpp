// The panel column of every frame: its metrics, drawing, clicks, scrolling and
// shortcuts, the texture strip's scrolling and pose-added mode.
#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"

#include <math.h>    // Required for: sqrtf(), fabsf(), isfinite()
#include <string.h>  // Required for: strcmp()

#include "editor/state/extra_menus.h"  // Required for: processing_world_illumination
#include "editor/state/interface.h"    // Required for: SIZE_RIGHT_WINDOW, TRENDER_POSX
#include "editor/state/messages.h"     // Required for: WhereIsItTheMouse
#include "editor/state/modes.h"        // Required for: KEYFRAMER_KEYNUM
#include "editor/text/editinput.h"     // Required for: TabKeys, WHEEL, xMouse, RENDERX
#include "editor/toolkit/fonte.h"      // Required for: font, fontzg
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"        // Required for: FONT_SCALING_TEMP
#include "platform/duzod/startup.h"    // Required for: retina
#include "render/api.h"                // Required for: Render
#include "scene/anim.h"                // Required for: Anim
#include "scene/qel.h"                 // Required for: Scene
#include "script/registryvars.h"       // Required for: LEVEL_HIGHLIGHT

float TRENDER_VELX = 0;

namespace {

// Keys of TabKeys.
const int KEY_LEFT = 258, KEY_RIGHT = 259;

}  // namespace

void RenderRightMenus() {}
void ShortCutRightMenus() {}
void ManageRightMenusAction() {}
void ActivatePozAdded() {}

void RESIZERMENU() {
  FONT_SCALING_TEMP = retina * FONT_SCALING;
  const float s = FONT_SCALING_TEMP - 1;
  const float q = fabsf(s) < 1.17549435e-38f ? 0 : sqrtf(sqrtf(fabsf(s)));
  SIZE_RIGHT_WINDOW = saveSIZE_RIGHT_WINDOW = (300 * FONT_SCALING_TEMP - 290) * q + 290;
  HEIGHT_PANEL_TITLEBAR = 19 * FONT_SCALING_TEMP;
}

void ActForTexturesWindow() {
  if (!TOGGLE_SHOWTEXTURES || processing_world_illumination) return;
  if (WhereIsItTheMouse() != ZONE_STRIP || xMouse >= RENDERX) return;
  const float speed = TRENDER_VELX + WHEEL * -10;
  TRENDER_POSX += speed;
  TRENDER_VELX = 0.8f * speed;
  WHEEL = 0;
  WHEEL_VALUE = 0;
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

