// The menu number the next right click opens: scene modules, the modes without
// menus, the zones under the mouse and the 3D view's table of cases.
#include "editor/frame/contextmenu.h"

#include <gtest/gtest.h>

#include "editor/state/extra_overlays.h"
#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/shaderhost.h"
#include "editor/toolkit/toolkit.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "modelling/bonetree.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

enum { MOUSE_VIEW, MOUSE_PANELS, MOUSE_STRIP, MOUSE_OUTSIDE };

// The editor's layout as the zone test reads it: a 640 x 480 window, the
// column from x 400 on and the strip below y 400.
class ContextMenu : public ::testing::Test {
 protected:
  int savedWidth = 0, savedHeight = 0;
  CTree tree;
  void SetUp() override {
    savedWidth = Render.width, savedHeight = Render.height;
    Render.width = 640, Render.height = 480;
    RENDERX = 400, RENDERY = 400;
    TOGGLE_SHOWRIGHTWINDOW = 1, SIZE_RIGHT_WINDOW = 240;
    TOGGLE_SHOWTEXTURES = 1, SIZE_TRENDER_Y = 80;
    Mouse(MOUSE_VIEW);
    contextmenuvalue = -1;
  }
  void TearDown() override {
    Render.width = savedWidth, Render.height = savedHeight;
    for (int i = 0; i < Scene.nbWorld; ++i) delete Scene.World[i], Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded; ++i) delete Scene.Added[i], Scene.Added[i] = nullptr;
    for (CTree*& t : Scene.WorldTrees) t = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    Scene.Focus = Scene.FocusOld = -1;
    Scene.SuperRendu = Scene.FaceCreationMode = 0;
    SCENEMODULE = nullptr;
    nContextMenuTmpItems = 0;
    MAPPEREDIT_MANIA = GEOMETRY_BLENDING = GEOMETRY_TAPING = BRUSH_MANIA = SPRAY_MANIA = SCULPT_MANIA = 0;
    SELECT_FACES_MAPPING_COO = ANIM = 0;
    edscript = edshaders = 0;
    TextEditor.contextState = 0;
    ENTER_MOVING_OBJECT = 0;
    TOGGLE_TEMPNOADDED = TOGGLE_AMPOULES = TOGGLE_GREEN = TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    SELECTED_TEXTURE = -1;
    TOGGLE_SHOWRIGHTWINDOW = TOGGLE_SHOWTEXTURES = 0;
  }
  static void Mouse(int where) {
    static const int kAt[4][2] = {{100, 100}, {500, 100}, {100, 450}, {0, 0}};
    xMouse = kAt[where][0], yMouse = kAt[where][1];
  }
  static CObject3D* Mesh(int vertices, int faces, int keys = 0) {
    CObject3D* o = new CObject3D;
    o->nVertices = vertices, o->nFaces = faces, o->nKeys = keys;
    return o;
  }
  static void World(CObject3D* o) { Scene.World[Scene.nbWorld++] = o; }
  static void Added(CObject3D* o) { Scene.Added[Scene.nbAdded++] = o; }
  static int Choice() {
    process_context_menu_id();
    return contextmenuvalue;
  }
};

TEST_F(ContextMenu, SceneModuleKeepsItsOwnMenuOrNone) {
  int module = 0;
  SCENEMODULE = &module;
  const struct {
    int before, items, after;
  } kCases[] = {
      {-1, 0, -1},          // nothing prepared
      {666666, 0, 666666},  // its menu was the last chosen
      {178, 0, -1},         // another menu is dropped
      {-1, 3, 666666},      // prepared items
  };
  for (const auto& c : kCases) {
    contextmenuvalue = c.before;
    nContextMenuTmpItems = c.items;
    ENTER_MOVING_OBJECT = 7;
    process_context_menu_id();
    EXPECT_EQ(contextmenuvalue, c.after) << c.before << " " << c.items;
    EXPECT_EQ(nContextMenuTmpItems, 0);
    EXPECT_EQ(ENTER_MOVING_OBJECT, 7) << "the module frame makes no choice";
  }
}

TEST_F(ContextMenu, ModesWithoutMenu) {
  int* const kModes[] = {&MAPPEREDIT_MANIA, &GEOMETRY_BLENDING, &GEOMETRY_TAPING,          &BRUSH_MANIA,
                         &SPRAY_MANIA,      &SCULPT_MANIA,      &SELECT_FACES_MAPPING_COO, &ANIM};
  World(Mesh(8, 12));
  Scene.Focus = 0;
  for (int* mode : kModes) {
    *mode = 1;
    contextmenuvalue = 329;
    ENTER_MOVING_OBJECT = 7;
    EXPECT_EQ(Choice(), -1);
    EXPECT_EQ(ENTER_MOVING_OBJECT, 7);
    *mode = 0;
  }
}

TEST_F(ContextMenu, ZonesOtherThanTheView) {
  World(Mesh(8, 12));
  Scene.Focus = 0;
  Mouse(MOUSE_PANELS);
  EXPECT_EQ(Choice(), -1) << "the panels handle their own clicks";
  Mouse(MOUSE_OUTSIDE);
  EXPECT_EQ(Choice(), -1);
  Mouse(MOUSE_STRIP);
  EXPECT_EQ(Choice(), -1) << "no texture selected";
  SELECTED_TEXTURE = 4;
  EXPECT_EQ(Choice(), 15750);
}

TEST_F(ContextMenu, TextEditors) {
  edscript = 1;
  const struct {
    int state, menu;
  } kStates[] = {{1, 59000},    {2, 59001}, {-1, 59003},   {-2, 59004},
                 {-555, 59005}, {0, 59002}, {-666, 59002}, {17, 59002}};
  for (const auto& s : kStates) {
    TextEditor.contextState = s.state;
    EXPECT_EQ(Choice(), s.menu) << s.state;
  }
  edshaders = 1;
  EXPECT_EQ(Choice(), 59006);
  ENTER_MOVING_OBJECT = 50;
  EXPECT_EQ(Choice(), 59006) << "the editors come first";
}

TEST_F(ContextMenu, MovingObjectSkipsOneFrame) {
  World(Mesh(8, 12));
  Scene.Focus = 0;
  ENTER_MOVING_OBJECT = 35;
  EXPECT_EQ(Choice(), -1);
  EXPECT_EQ(ENTER_MOVING_OBJECT, 0);
  EXPECT_EQ(Choice(), 329) << "the next frame chooses normally";
  ENTER_MOVING_OBJECT = 34;
  EXPECT_EQ(Choice(), 329);
  Scene.FaceCreationMode = 1;
  EXPECT_EQ(Choice(), -1);
}

TEST_F(ContextMenu, ModesOfTheView) {
  World(Mesh(8, 12));
  Added(Mesh(8, 12));
  Scene.Focus = 0;
  TOGGLE_TEMPNOADDED = 1;
  EXPECT_EQ(Choice(), 311);
  EXPECT_EQ(TOGGLE_TEMPNOADDED, -1);
  EXPECT_EQ(Choice(), 311) << "the flag stays set at -1";
  TOGGLE_TEMPNOADDED = 0;
  const struct {
    int superRendu, lights, added, green, menu;
  } kCases[] = {
      {0, 1, 0, 0, 551}, {0, 1, 1, 0, 551}, {1, 1, 0, 0, 178}, {1, 0, 1, 0, 547},
      {0, 2, 0, 0, 178}, {0, 2, 1, 0, 547}, {0, 0, 0, 1, 326}, {0, 0, 1, 1, 326},
  };
  for (const auto& c : kCases) {
    Scene.SuperRendu = c.superRendu, TOGGLE_AMPOULES = c.lights, TOGGLE_ADDED = c.added, TOGGLE_GREEN = c.green;
    EXPECT_EQ(Choice(), c.menu) << c.superRendu << c.lights << c.added << c.green;
  }
}

TEST_F(ContextMenu, AddedObjects) {
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  EXPECT_EQ(Choice(), 311) << "empty table";
  Added(nullptr);
  EXPECT_EQ(Choice(), 311) << "empty slot";
  Scene.Added[0] = Mesh(8, 12);
  EXPECT_EQ(Choice(), 312);
  Added(Mesh(8, 12, 4));
  Scene.Focus = 1;
  EXPECT_EQ(Choice(), 335);
  Scene.Focus = 2;
  EXPECT_EQ(Choice(), 311);
}

// The world-object menus: frames, a usable second object, alike meshes, a bone
// tree and multiple selection.
TEST_F(ContextMenu, WorldObjects) {
  Scene.Focus = 0;
  EXPECT_EQ(Choice(), 311) << "no world object";
  World(Mesh(8, 12));
  World(Mesh(8, 12));
  World(Mesh(24, 12, 3));
  const struct {
    int current, previous;
    int alike;  // the third object matches the others
    int tree, multiple, menu;
  } kCases[] = {
      {2, 0, 0, 0, 0, 330},    // frames, second object
      {2, -1, 0, 0, 0, 331},   // frames, none
      {2, 2, 0, 0, 0, 331},    // the previous index is the current one
      {2, 3, 0, 0, 0, 331},    // beyond the table
      {0, 1, 1, 0, 0, 105},    // alike, second, no tree
      {0, 1, 1, 1, 0, 313},    // alike, second, tree
      {0, -1, 1, 0, 1, 3999},  // alike, no second, multiple selection
      {0, -1, 1, 0, 0, 313},   // alike, no second
      {0, 1, 0, 1, 0, 329},    // not alike, second, tree
      {0, 1, 0, 0, 1, 3999},   // not alike, second, no tree, multiple selection
      {0, 1, 0, 0, 0, 328},    // not alike, second, no tree
      {0, -1, 0, 1, 1, 3999},  // not alike, no second, multiple selection
      {0, -1, 0, 0, 0, 329},   // not alike, no second
  };
  for (const auto& c : kCases) {
    Scene.World[2]->nVertices = c.alike ? 8 : 24;
    Scene.World[2]->nKeys = c.current == 2 ? 3 : 0;
    Scene.Focus = c.current, Scene.FocusOld = c.previous;
    Scene.WorldTrees[c.current] = c.tree ? &tree : nullptr;
    TOGGLE_SELECTION = c.multiple;
    EXPECT_EQ(Choice(), c.menu) << "current " << c.current << " previous " << c.previous << " alike " << c.alike
                                << " tree " << c.tree << " multiple " << c.multiple;
    EXPECT_EQ(ENTER_MOVING_OBJECT, 0);
    Scene.WorldTrees[c.current] = nullptr;
  }
}

TEST_F(ContextMenu, TwoAlikeObjectsWithAPreviousOneAndNoTree) {
  World(Mesh(8, 12));
  World(Mesh(8, 12));
  Scene.Focus = 1, Scene.FocusOld = 0;
  EXPECT_EQ(Choice(), 105);
}

TEST(LoadMenu, GivesItsValueBack) {
  for (int v : {-1, 0, 105, 666666}) EXPECT_EQ(LoadMenu(3, v), v);
}

}  // namespace
