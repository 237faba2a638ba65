// The choice of the view's context menu: recomputed every frame from the mode,
// the zone under the mouse and the current object, so that the next right click
// opens the menu of the state the user last saw.
#include "editor/frame/contextmenu.h"

#include "editor/state/extra_overlays.h"  // Required for: ENTER_MOVING_OBJECT
#include "editor/state/interface.h"       // Required for: SELECTED_TEXTURE
#include "editor/state/messages.h"        // Required for: WhereIsItTheMouse()
#include "editor/state/modes.h"
#include "editor/text/edit.h"        // Required for: TextEditor
#include "editor/text/shaderhost.h"  // Required for: edscript, edshaders
#include "editor/toolkit/toolkit.h"  // Required for: nContextMenuTmpItems
#include "foundation/globals.h"      // Required for: ANIM, SCENEMODULE, contextmenuvalue
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

enum { MODULE_MENU = 666666, NO_MENU = -1 };

// The script editor's menus by the context state of its text.
int ScriptEditorMenu() {
  if (edshaders) return 59006;
  switch (TextEditor.contextState) {
    case 1: return 59000;
    case 2: return 59001;
    case -1: return 59003;
    case -2: return 59004;
    case -555: return 59005;
    default: return 59002;
  }
}

// The object at index i of a table of count objects; null for an index out of
// the table or an empty slot.
CObject3D* ObjectIn(CObject3D* const* table, int count, int i) {
  return i >= 0 && i < count && i < SCENE_OBJECTS ? table[i] : nullptr;
}

// Every world object has the current one's vertex and face counts, and there are two or more.
bool AllWorldAlike(const CObject3D* current) {
  if (Scene.nbWorld < 2) return false;
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i) {
    const CObject3D* o = Scene.World[i];
    if (!o || o->nVertices != current->nVertices || o->nFaces != current->nFaces) return false;
  }
  return true;
}

int WorldMenu() {
  const int i = Scene.Focus, previous = Scene.FocusOld;
  CObject3D* current = ObjectIn(Scene.World, Scene.nbWorld, i);
  if (!current) return 311;
  // A second object: the one selected before, still there and not this one.
  const bool second = previous != i && ObjectIn(Scene.World, Scene.nbWorld, previous);
  if (current->nKeys > 0) return second ? 330 : 331;
  const bool tree = Scene.WorldTrees[i] != nullptr;
  if (AllWorldAlike(current)) {
    if (second) return tree ? 313 : 105;
    return TOGGLE_SELECTION ? 3999 : 313;
  }
  if (second) {
    if (tree) return 329;
    return TOGGLE_SELECTION ? 3999 : 328;
  }
  return TOGGLE_SELECTION ? 3999 : 329;
}

int ViewMenu() {
  if (edscript) return ScriptEditorMenu();
  if (ENTER_MOVING_OBJECT > 34 || Scene.FaceCreationMode) return NO_MENU;
  if (TOGGLE_TEMPNOADDED) {
    TOGGLE_TEMPNOADDED = -1;
    return 311;
  }
  if (!Scene.SuperRendu && TOGGLE_AMPOULES == 1) return 551;
  if (Scene.SuperRendu || TOGGLE_AMPOULES) return TOGGLE_ADDED ? 547 : 178;
  if (TOGGLE_GREEN) return 326;
  if (TOGGLE_ADDED) {
    CObject3D* current = ObjectIn(Scene.Added, Scene.nbAdded, Scene.Focus);
    if (!current) return 311;
    return current->nKeys > 0 ? 335 : 312;
  }
  return WorldMenu();
}

}  // namespace

void process_context_menu_id() {
  if (SCENEMODULE) {
    if (contextmenuvalue != MODULE_MENU) contextmenuvalue = NO_MENU;
    if (nContextMenuTmpItems > 0) {
      contextmenuvalue = MODULE_MENU;
      nContextMenuTmpItems = 0;
    }
    return;
  }
  if (MAPPEREDIT_MANIA || GEOMETRY_BLENDING || GEOMETRY_TAPING || BRUSH_MANIA || SPRAY_MANIA || SCULPT_MANIA ||
      SELECT_FACES_MAPPING_COO || ANIM) {
    contextmenuvalue = NO_MENU;
    return;
  }
  int choice = NO_MENU;
  switch (WhereIsItTheMouse()) {
    case ZONE_STRIP: choice = SELECTED_TEXTURE >= 0 ? 15750 : NO_MENU; break;
    case ZONE_VIEW: choice = ViewMenu(); break;
    default: break;
  }
  contextmenuvalue = choice;
  ENTER_MOVING_OBJECT = 0;
}

int LoadMenu(int, int value) { return value; }
