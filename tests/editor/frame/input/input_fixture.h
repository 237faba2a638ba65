// Shared set-up of the key, mouse and gizmo tests: the view tests' interface
// over the recording device (1024 x 768), the undo ring and the edit log
// emptied, the right-hand panels built, and every mode the handlers read put
// back to its start value before and after each test.
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "../../viewport/view_fixture.h"
#include "editor/state/editlog.h"
#include "editor/state/sprayundo.h"
#include "editor/core/undo/undo.h"
#include "editor/frame/gizmo.h"
#include "editor/frame/keyboard.h"
#include "editor/frame/mouse.h"
#include "editor/menus/menus.h"
#include "editor/state/banks.h"
#include "editor/state/extra_input.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/state/queues.h"
#include "editor/text/shaderhost.h"
#include "editor/toolkit/panel.h"
#include "editor/viewport/viewport.h"
#include "render/texturestrip.h"
#include "scriptapi/world/input.h"  // Required for: TOGGLE_ONINTERAC

// Key-table entries (left Command is Ctrl on Linux, left Control is Super).
enum {
  K_RETURN = 13,
  K_SPACE = 32,
  K_DELETE = 127,
  K_UP = 256,
  K_DOWN = 257,
  K_LEFT = 258,
  K_RIGHT = 259,
  K_PAGEUP = 300,
  K_PAGEDOWN = 301,
  K_LSHIFT = 329,
  K_RSHIFT = 330,
  K_LCONTROL = 332,
  K_LOPTION = 335,
  K_LCOMMAND = 338,
  K_RCOMMAND = 339,
};

class InputTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ResetInput();
    ResetUndoAndEditLog();
    InitUserOptions();
  }
  void TearDown() override {
    ResetUndoAndEditLog();
    ResetInput();
    ViewTest::TearDown();
  }

  static void ResetInput() {
    PROCESS_QUICK_EDIT = 0;
    SELECTION_ALPHA_QUADSELECT = -1;
    SELECTION_QUADSELECT = 0;
    SELECTSHAPE = -1;
    SELECTED_PIVOT = -1;
    toggle_list = 0;
    TABCOMMAND = 0;
    edscript = 0;
    SCENEMODULE = nullptr;
    ANIM = 0;
    TAG_ANIM_CAMERA = 0;
    MAINSEL = 0;
    SPRAY_MANIA = SCULPT_MANIA = BRUSH_MANIA = MAPPEREDIT_MANIA = UNDO_MANIA = 0;
    GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
    TOGGLE_SELECTSHAPE = TOGGLE_SELECTPATHS = 0;
    VIEW_BANK_OBJECTS = VIEW_REPLICATE_ADDED = toggle_bank_select = SELECT_FACES_MAPPING_COO = 0;
    drawVRICON = 0;
    TOGGLE_ONINTERAC = 1;
    TOGGLE_INFOS_USER_FRIENDLY = 1;
    EDITION_ROTATE_FREE = 0;
    TOGGLE_TRANSLATEBONES = 0;
    TAG_DRAW_TOOLTIP = 0;
    POZADDED_SELECTMODE = 0;
    MAPPEREDIT_MANIA_MOVE_WINDOW = SELECTION_MAPPEREDIT = 0;
    TOGGLE_SELECTGROUPFACES = TOGGLE_SELECTELEMENT = TOGGLE_SELECTELEMENT_ADD = TOGGLE_SELECTSINGLEFACE = 0;
    SPRAY_WIDTH = 16;
    SPRAY_OPACITY = 1.0f;
    MODE_EDIT_TRANSLATION = MODE_EDIT_ROTATION = MODE_EDIT_SCALING = 0;
    MODE_EDIT_xMouse = MODE_EDIT_yMouse = 0;
    UNDO_SPRAY_MANIA = 0;
    KEYFRAMER_KEYNUM = 0;
    MAPPEREDIT_XY1[0] = MAPPEREDIT_XY1[1] = 0;
    MAPPEREDIT_XY2[0] = MAPPEREDIT_XY2[1] = 1;
    aBouton[0] = aBouton[1] = 0;
    oldMegaBoutonGauche = actMegaBoutonGauche = 0;
    ACTIVELEFTBUTTON = oldleftbouton = DOUBLECLIC = 0;
    axMouse = ayMouse = 0;
    axMouseQE = ayMouseQE = 0;
    Oldx = Oldy = 0;
    activated = 0;
    ToggleMeasure = 0;
    Decalage = CVector{0, 0, 0};
    velZoom = 0;
    WHEEL = 0;
    LEVELEDIT_TIME_DT = 1;
    TOGGLE_SHOWTEXTURES = 0;
    TOGGLE_SHOWRIGHTWINDOW = 0;
    command_act = -1;
    FLAG_NEWOBJECT = 0;
    NBRE_TEXTURES_TRENDER = 0;
    SELECTED_TEXTURE = -1;
    TRENDER_POSX = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    Scene.FaceCreationMode = Scene.LightsMode = 0;
    Scene.SuperRendu = 0;
    Scene.CamXDep = Scene.CamYDep = 0;
    Anim.key = 0;
    CircleOrientation = -1;
    CircleOrientationSign = 1;
  }

  static void Press(std::initializer_list<int> keys) {
    for (int k : keys) TabKeys[k] = 1;
  }
  static void Release(std::initializer_list<int> keys) {
    for (int k : keys) TabKeys[k] = 0;
  }

  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i] ? ScriptEdit_Log[i] : "");
    return lines;
  }

  static WItem* FirstItemOfKind(const char* panel, int kind) {
    WPanel* p = GetPanelByName(panel);
    if (!p) return nullptr;
    for (int i = 0; i < p->itemCount; ++i)
      if (p->items[i].kind == kind) return &p->items[i];
    return nullptr;
  }
};
