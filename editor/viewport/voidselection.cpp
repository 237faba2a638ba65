// Rectangle and lasso selection from empty space: drawing, picking by the
// projected object positions, and the space-bar drag of the frame.
#include "editor/viewport/voidselection.h"

#include "editor/state/hooks_interface.h"  // Required for: SetEnablingStateToolBarHook
#include "editor/state/extra_modes.h"       // Required for: SELECT_OBJECT
#include "editor/state/modes.h"             // Required for: the tool modes
#include "editor/state/view.h"              // Required for: SelX, SelY
#include "editor/text/editinput.h"          // Required for: TabKeys, Bouton, xMouse, yMouse
#include "editor/text/shaderhost.h"         // Required for: edscript
#include "editor/viewport/project.h"        // Required for: ViewScreenPoint
#include "editor/viewport/heightfilter.h"  // Required for: AllDrawnButFiltered()
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"  // Required for: KEY_LEFT_SHIFT
#include "render/api.h"
#include "scene/editorhooks.h"  // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"   // Required for: TOGGLE_ADDED
#include "scene/selection.h"   // Required for: WorldObjectSelected, TOGGLE_SELECTION

int LASSO[LASSO_POINTS][2];
int nLASSO = 0;
int TOGGLE_SEL = 0;

namespace {

const int kMultiSelectButton = 40179;
const int kSelectionTable = (int)(sizeof WorldObjectSelected / sizeof WorldObjectSelected[0]);

int Count(int n) {
  const int cap = kSelectionTable < SCENE_OBJECTS ? kSelectionTable : SCENE_OBJECTS;
  return n < 0 ? 0 : n > cap ? cap : n;
}

// Every object drawable, less those the height cut hides.
void PrepareDrawn() {
  AllDrawnButFiltered();
}

// Marks the drawn objects of the current table whose projected position passes
// `inside`.
template <typename Test>
bool SelectProjected(Test inside) {
  PrepareDrawn();
  CObject3D **table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  const int n = Count(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    CObject3D *o = table[i];
    if (!o || !o->Drawn) continue;
    float x, y;
    if (!ViewScreenPoint(o->Coo, &x, &y) || !inside(x, y)) continue;
    WorldObjectSelected[i] = 1;
    any = true;
  }
  return any;
}

bool Held(int key) { return key >= 0 && key < EDIT_KEYS && TabKeys[key] != 0; }

}  // namespace

bool AddLassoPoint(int x, int y) {
  // The count is a global anyone may write: keep it within the table.
  if (nLASSO < 0) nLASSO = 0;
  if (nLASSO >= LASSO_POINTS) {
    nLASSO = LASSO_POINTS;
    return false;
  }
  if (nLASSO > 0) {
    const long dx = (long)x - LASSO[nLASSO - 1][0], dy = (long)y - LASSO[nLASSO - 1][1];
    if (dx * dx + dy * dy < (long)LASSO_STEP * LASSO_STEP) return false;
  }
  LASSO[nLASSO][0] = x;
  LASSO[nLASSO][1] = y;
  ++nLASSO;
  return true;
}

bool InsideLasso(const int (*points)[2], int n, float x, float y) {
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const float xi = (float)points[i][0], yi = (float)points[i][1];
    const float xj = (float)points[j][0], yj = (float)points[j][1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

void DrawObjectsFromVoidLasso(int, int, int x, int y) {
  AddLassoPoint(x, y);
  Render.SetParams(1, 0);
  Render.SetTexture(1023);
  Render.SetParams(6, 1);
  for (int i = 0; i + 1 < nLASSO; ++i)
    Render.Line((float)LASSO[i][0], (float)LASSO[i][1], (float)LASSO[i + 1][0], (float)LASSO[i + 1][1], 1, 1, 1);
  if (nLASSO > 2)
    Render.Line((float)LASSO[nLASSO - 1][0], (float)LASSO[nLASSO - 1][1], (float)LASSO[0][0], (float)LASSO[0][1], 1, 1,
                1);
}

void DrawSelectedObjectQuad(int x0, int y0, int x1, int y1) {
  const float ax = (float)(x0 < x1 ? x0 : x1), bx = (float)(x0 < x1 ? x1 : x0);
  const float ay = (float)(y0 < y1 ? y0 : y1), by = (float)(y0 < y1 ? y1 : y0);
  Render.SetParams(1, 0);
  Render.SetTexture(1023);
  Render.SetParams(6, 1);
  Render.Quad(ax, ay, bx - ax, by - ay, 0, 0, 1, 1, 1, 1, 1, 0.25f);
  Render.Line(ax, ay, bx, ay, 1, 1, 1);
  Render.Line(bx, ay, bx, by, 1, 1, 1);
  Render.Line(bx, by, ax, by, 1, 1, 1);
  Render.Line(ax, by, ax, ay, 1, 1, 1);
  Render.SetParams(1, 1);
}

bool SelectObjectsFromVoid(int x0, int y0, int x1, int y1) {
  const float ax = (float)(x0 < x1 ? x0 : x1), bx = (float)(x0 < x1 ? x1 : x0);
  const float ay = (float)(y0 < y1 ? y0 : y1), by = (float)(y0 < y1 ? y1 : y0);
  return SelectProjected([&](float x, float y) { return x >= ax && x <= bx && y >= ay && y <= by; });
}

bool SelectObjectsFromVoidLasso(int, int, int x, int y) {
  AddLassoPoint(x, y);
  if (nLASSO < 3) return false;
  return SelectProjected([](float px, float py) { return InsideLasso(LASSO, nLASSO, px, py); });
}

void DrawSelectionFromVoid() {
  if (SELECTION_ALPHA_QUADSELECT >= 0) return;
  const bool lasso = Held(KEY_LEFT_SHIFT);
  if (SELECT_OBJECT) {
    if (lasso)
      DrawObjectsFromVoidLasso(0, 0, xMouse, yMouse);
    else
      DrawSelectedObjectQuad(SelX, SelY, xMouse, yMouse);
  }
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
    if (lasso)
      DrawObjectsFromVoidLasso(0, 0, xMouse, yMouse);
    else
      DrawSelectedObjectQuad(SelX, SelY, xMouse, yMouse);
  } else if (!down && TOGGLE_SEL == 1) {
    TOGGLE_SEL = 0;
    bool r;
    if (lasso) {
      r = SelectObjectsFromVoidLasso(SelX, SelY, xMouse, yMouse);
      if (r) nLASSO = 0;
    } else {
      r = SelectObjectsFromVoid(SelX, SelY, xMouse, yMouse);
    }
    if (r) {
      TOGGLE_SELECTION = 1;
      SendMessage(1, 12, kMultiSelectButton, 3);
      if (SetEnablingStateToolBarHook) SetEnablingStateToolBarHook();
    }
  }
}
