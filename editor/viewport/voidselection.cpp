// The space-bar drag that selects whole objects from empty space: started at a
// press, drawn while held (a lasso with Shift, else a rectangle), applied at
// the release; the drawing and the selection come through the object region
// slots.
#include "editor/viewport/voidselection.h"

#include "editor/state/extra_modes.h"      // Required for: SELECT_OBJECT
#include "editor/state/hooks_interface.h"  // Required for: SetEnablingStateToolBarHook
#include "editor/state/hooks_viewport.h"   // Required for: the object region slots
#include "editor/state/modes.h"            // Required for: the tool modes
#include "editor/state/view.h"             // Required for: SelX, SelY
#include "editor/text/editinput.h"         // Required for: TabKeys, Bouton, xMouse, yMouse
#include "editor/text/shaderhost.h"        // Required for: edscript
#include "platform/duzod/input.h"          // Required for: KEY_LEFT_SHIFT
#include "scene/editorhooks.h"             // Required for: SendMessage
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

int LASSO[LASSO_POINTS][2];
int nLASSO = 0;
int TOGGLE_SEL = 0;

namespace {

const int kMultiSelectButton = 40179;

bool Held(int key) { return key >= 0 && key < EDIT_KEYS && TabKeys[key] != 0; }

void DrawRegion(bool lasso) {
  if (lasso)
    DrawObjectsFromVoidLassoThroughHook(0, 0, xMouse, yMouse);
  else
    DrawSelectedObjectQuadThroughHook(SelX, SelY, xMouse, yMouse);
}

}  // namespace

void DrawSelectionFromVoid() {
  if (SELECTION_ALPHA_QUADSELECT >= 0) return;
  const bool lasso = Held(KEY_LEFT_SHIFT);
  if (SELECT_OBJECT) DrawRegion(lasso);
  if (Scene.FacesMode || Scene.VertexTagsMode || Scene.FaceCreationMode || TOGGLE_SELECTSHAPE || MAPPEREDIT_MANIA ||
      SCULPT_MANIA || SPRAY_MANIA || BRUSH_MANIA || TOGGLE_SELECTPATHS || SELECT_FACES_MAPPING_COO || edscript ||
      TOGGLE_SELECTION || Held('S') || Held('s') || !Held(' '))
    return;
  const bool down = Bouton[0] != 0;
  if (down && TOGGLE_SEL == 0) {
    TOGGLE_SEL = 1;
    nLASSO = 0;
    SelX = xMouse;
    SelY = yMouse;
  } else if (down && TOGGLE_SEL == 1) {
    DrawRegion(lasso);
  } else if (!down && TOGGLE_SEL == 1) {
    TOGGLE_SEL = 0;
    bool selected;
    if (lasso) {
      selected = SelectObjectsFromVoidLassoThroughHook(0, 0, xMouse, yMouse);
      if (selected) nLASSO = 0;
    } else {
      selected = SelectObjectsFromVoidThroughHook(SelX, SelY, xMouse, yMouse);
    }
    if (selected) {
      TOGGLE_SELECTION = 1;
      SendMessage(1, 12, kMultiSelectButton, 3);
      if (SetEnablingStateToolBarHook) SetEnablingStateToolBarHook();
    }
  }
}
