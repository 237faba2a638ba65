// The type of context menu the next right click opens, as a table of the
// editor's situations.
#include <gtest/gtest.h>

#include "editor/frame/contextmenu.h"
#include "editor/state/extra_overlays.h"
#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/shaderhost.h"
#include "editor/toolkit/toolkit.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

enum Where { VIEW, STRIP, PANELS };

// The scene every case starts from: world objects 0 and 1 with 8 vertices and
// 12 faces, world object 2 (24 vertices, 3 morph keys), added objects 0 (no
// keys) and 1 (2 keys); the window 640 x 480 with the column from x 400 and
// the strip below y 400.
class ContextType : public ::testing::Test {
 protected:
  CTree tree;
  int savedWidth = 0, savedHeight = 0;
  void SetUp() override {
    savedWidth = Render.width, savedHeight = Render.height;
    Render.width = 640, Render.height = 480;
    RENDERX = 400, RENDERY = 400;
    TOGGLE_SHOWRIGHTWINDOW = 1, SIZE_RIGHT_WINDOW = 240;
    TOGGLE_SHOWTEXTURES = 1, SIZE_TRENDER_Y = 80;
    Scene.World[0] = Mesh(8, 12, 0);
    Scene.World[1] = Mesh(8, 12, 0);
    Scene.World[2] = Mesh(24, 12, 3);
    Scene.nbWorld = 3;
    Scene.Added[0] = Mesh(8, 12, 0);
    Scene.Added[1] = Mesh(8, 12, 2);
    Scene.nbAdded = 2;
    Scene.Focus = Scene.FocusOld = -1;
  }
  void TearDown() override {
    Render.width = savedWidth, Render.height = savedHeight;
    for (int i = 0; i < 4; ++i) {
      delete Scene.World[i], Scene.World[i] = nullptr;
      delete Scene.Added[i], Scene.Added[i] = nullptr;
      Scene.WorldTrees[i] = nullptr;
    }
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
    contextmenuvalue = -1;
  }
  static CObject3D* Mesh(int vertices, int faces, int keys) {
    CObject3D* o = new CObject3D;
    o->nVertices = vertices, o->nFaces = faces, o->nKeys = keys;
    return o;
  }
  static void Mouse(Where where) {
    static const int kAt[3][2] = {{100, 100}, {100, 450}, {500, 100}};
    xMouse = kAt[where][0], yMouse = kAt[where][1];
  }
};

// One situation: where the pointer is, the modes, the selection; the type.
struct Situation {
  const char* what;
  Where where;
  void (*set)(CTree* tree);
  int type;
};

const Situation kSituations[] = {
    // Tools and play open nothing, over a selected object.
    {"stretch", VIEW, [](CTree*) { GEOMETRY_TAPING = 2; }, -1},
    {"bend", VIEW, [](CTree*) { GEOMETRY_BLENDING = 1; }, -1},
    {"play", VIEW, [](CTree*) { ANIM = 1; }, -1},
    {"sculpt", VIEW, [](CTree*) { SCULPT_MANIA = 1; }, -1},
    {"face mapping", VIEW, [](CTree*) { SELECT_FACES_MAPPING_COO = 1; }, -1},
    {"brush", VIEW, [](CTree*) { BRUSH_MANIA = 1; }, -1},
    {"spray", VIEW, [](CTree*) { SPRAY_MANIA = 1; }, -1},
    {"mapper window", VIEW, [](CTree*) { MAPPEREDIT_MANIA = 1; }, -1},
    {"play over the strip", STRIP, [](CTree*) { ANIM = 1, SELECTED_TEXTURE = 2; }, -1},
    // The strip.
    {"strip, texture 0", STRIP, [](CTree*) { SELECTED_TEXTURE = 0; }, 15750},
    {"strip, no texture", STRIP, [](CTree*) { SELECTED_TEXTURE = -1; }, -1},
    {"the panels", PANELS, [](CTree*) {}, -1},
    // The text editors by their state.
    {"editor state 1", VIEW, [](CTree*) { edscript = 1, TextEditor.contextState = 1; }, 59000},
    {"editor state 2", VIEW, [](CTree*) { edscript = 1, TextEditor.contextState = 2; }, 59001},
    {"editor state 0", VIEW, [](CTree*) { edscript = 1, TextEditor.contextState = 0; }, 59002},
    {"editor state -1", VIEW, [](CTree*) { edscript = 1, TextEditor.contextState = -1; }, 59003},
    {"editor state -2", VIEW, [](CTree*) { edscript = 1, TextEditor.contextState = -2; }, 59004},
    {"editor state -555", VIEW, [](CTree*) { edscript = 1, TextEditor.contextState = -555; }, 59005},
    {"editor state -666", VIEW, [](CTree*) { edscript = 1, TextEditor.contextState = -666; }, 59002},
    {"editor state 7", VIEW, [](CTree*) { edscript = 1, TextEditor.contextState = 7; }, 59002},
    {"shader editor, any state", VIEW, [](CTree*) { edscript = edshaders = 1, TextEditor.contextState = 1; }, 59006},
    {"editor over face creation", VIEW, [](CTree*) { edscript = 1, Scene.FaceCreationMode = 1; }, 59002},
    {"editor while moving", VIEW, [](CTree*) { edscript = 1, ENTER_MOVING_OBJECT = 50; }, 59002},
    // The view's modes.
    {"face creation", VIEW, [](CTree*) { Scene.FaceCreationMode = 1; }, -1},
    {"moving an object", VIEW, [](CTree*) { ENTER_MOVING_OBJECT = 35, Scene.Focus = 0; }, -1},
    {"moving, not long", VIEW, [](CTree*) { ENTER_MOVING_OBJECT = 34, Scene.Focus = 0; }, 329},
    {"creation asked", VIEW, [](CTree*) { TOGGLE_TEMPNOADDED = 1, Scene.SuperRendu = 1; }, 311},
    {"lights, not calculated", VIEW, [](CTree*) { TOGGLE_AMPOULES = 1; }, 551},
    {"lights, not calculated, added", VIEW, [](CTree*) { TOGGLE_AMPOULES = 1, TOGGLE_ADDED = 1; }, 551},
    {"lights 2, not calculated", VIEW, [](CTree*) { TOGGLE_AMPOULES = 2; }, 178},
    {"lights, calculated", VIEW, [](CTree*) { TOGGLE_AMPOULES = 1, Scene.SuperRendu = 1; }, 178},
    {"calculated", VIEW, [](CTree*) { Scene.SuperRendu = 1; }, 178},
    {"calculated, added", VIEW, [](CTree*) { Scene.SuperRendu = 1, TOGGLE_ADDED = 1; }, 547},
    {"lights 2, added", VIEW, [](CTree*) { TOGGLE_AMPOULES = 2, TOGGLE_ADDED = 1; }, 547},
    {"vegetation", VIEW, [](CTree*) { TOGGLE_GREEN = 1, TOGGLE_ADDED = 1; }, 326},
    // Added objects.
    {"added, none selected", VIEW, [](CTree*) { TOGGLE_ADDED = 1, Scene.Focus = -1; }, 311},
    {"added, past the table", VIEW, [](CTree*) { TOGGLE_ADDED = 1, Scene.Focus = 2; }, 311},
    {"added, empty slot", VIEW, [](CTree*) { TOGGLE_ADDED = 1, Scene.Focus = 3, Scene.nbAdded = 4; }, 311},
    {"added with keys", VIEW, [](CTree*) { TOGGLE_ADDED = 1, Scene.Focus = 1; }, 335},
    {"added", VIEW, [](CTree*) { TOGGLE_ADDED = 1, Scene.Focus = 0; }, 312},
    // World objects: keys, pair, uniform, tree, multiple selection.
    {"world, none selected", VIEW, [](CTree*) { Scene.Focus = -1; }, 311},
    {"world, past the table", VIEW, [](CTree*) { Scene.Focus = 3; }, 311},
    {"keys, pair", VIEW, [](CTree*) { Scene.Focus = 2, Scene.FocusOld = 0; }, 330},
    {"keys, no pair", VIEW, [](CTree*) { Scene.Focus = 2, Scene.FocusOld = -1; }, 331},
    {"keys, the previous is itself", VIEW, [](CTree*) { Scene.Focus = 2, Scene.FocusOld = 2; }, 331},
    {"keys, the previous slot empty", VIEW, [](CTree*) { Scene.Focus = 2, Scene.FocusOld = 3, Scene.nbWorld = 4; }, 331},
    {"uniform, pair", VIEW, [](CTree*) { Scene.World[2]->nVertices = 8, Scene.Focus = 0, Scene.FocusOld = 1; }, 105},
    {"uniform, pair, tree", VIEW,
     [](CTree* t) { Scene.World[2]->nVertices = 8, Scene.Focus = 0, Scene.FocusOld = 1, Scene.WorldTrees[0] = t; },
     313},
    {"uniform, no pair, multiple", VIEW,
     [](CTree*) { Scene.World[2]->nVertices = 8, Scene.Focus = 0, TOGGLE_SELECTION = 1; }, 3999},
    {"uniform, no pair", VIEW, [](CTree*) { Scene.World[2]->nVertices = 8, Scene.Focus = 0; }, 313},
    {"uniform, pair, multiple", VIEW,
     [](CTree*) { Scene.World[2]->nVertices = 8, Scene.Focus = 0, Scene.FocusOld = 1, TOGGLE_SELECTION = 1; }, 105},
    {"one object alone", VIEW, [](CTree*) { Scene.nbWorld = 1, Scene.Focus = 0; }, 329},
    {"pair, tree", VIEW, [](CTree* t) { Scene.Focus = 0, Scene.FocusOld = 1, Scene.WorldTrees[0] = t; }, 329},
    {"pair, multiple", VIEW, [](CTree*) { Scene.Focus = 0, Scene.FocusOld = 1, TOGGLE_SELECTION = 1; }, 3999},
    {"pair", VIEW, [](CTree*) { Scene.Focus = 0, Scene.FocusOld = 1; }, 328},
    {"no pair, multiple", VIEW, [](CTree* t) { Scene.Focus = 0, TOGGLE_SELECTION = 1, Scene.WorldTrees[0] = t; },
     3999},
    {"no pair", VIEW, [](CTree*) { Scene.Focus = 0; }, 329},
};

TEST_F(ContextType, BySituation) {
  for (const Situation& s : kSituations) {
    SCOPED_TRACE(s.what);
    TearDown();
    SetUp();
    Mouse(s.where);
    s.set(&tree);
    process_context_menu_id();
    EXPECT_EQ(contextmenuvalue, s.type);
  }
}

TEST_F(ContextType, CreationRequestIsTakenOnce) {
  Mouse(VIEW);
  Scene.Focus = 0;
  TOGGLE_TEMPNOADDED = 1;
  process_context_menu_id();
  EXPECT_EQ(contextmenuvalue, 311);
  EXPECT_EQ(TOGGLE_TEMPNOADDED, -1);
  process_context_menu_id();
  EXPECT_EQ(contextmenuvalue, 311) << "-1 is still set";
  TOGGLE_TEMPNOADDED = 0;  // as the creation commands leave it
  process_context_menu_id();
  EXPECT_EQ(contextmenuvalue, 329);
}

// The moving counter holds the view's menu back for one frame: every choice
// by zone resets it, the module and tool frames leave it.
TEST_F(ContextType, MovingCounter) {
  Mouse(VIEW);
  Scene.Focus = 0;
  ENTER_MOVING_OBJECT = 35;
  process_context_menu_id();
  EXPECT_EQ(contextmenuvalue, -1);
  EXPECT_EQ(ENTER_MOVING_OBJECT, 0);
  process_context_menu_id();
  EXPECT_EQ(contextmenuvalue, 329) << "the next frame chooses normally";
  ENTER_MOVING_OBJECT = 7;
  SCULPT_MANIA = 1;
  process_context_menu_id();
  EXPECT_EQ(ENTER_MOVING_OBJECT, 7);
  SCULPT_MANIA = 0;
  int module = 0;
  SCENEMODULE = &module;
  process_context_menu_id();
  EXPECT_EQ(ENTER_MOVING_OBJECT, 7);
}

TEST_F(ContextType, SceneModuleMenu) {
  int module = 0;
  SCENEMODULE = &module;
  Mouse(VIEW);
  Scene.Focus = 0;
  const struct {
    int before, items, after;
  } kCases[] = {
      {-1, 0, -1},          // nothing queued
      {666666, 0, 666666},  // its menu stays chosen
      {178, 0, -1},         // another menu is dropped
      {-1, 2, 666666},      // entries queued
  };
  for (const auto& c : kCases) {
    contextmenuvalue = c.before;
    nContextMenuTmpItems = c.items;
    process_context_menu_id();
    EXPECT_EQ(contextmenuvalue, c.after) << c.before << " " << c.items;
    EXPECT_EQ(nContextMenuTmpItems, 0);
  }
}

TEST(LoadMenu, GivesItsValueBack) {
  for (int v : {-1, 0, 105, 666666}) EXPECT_EQ(LoadMenu(3, v), v);
}

}  // namespace
