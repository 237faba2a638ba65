// Whole objects from the view: the rectangle and lasso selection by projected
// vertices and face points, the multiple-selection clicks and drags frame by
// frame, vegetal posing with its clone source and undo, the wheel zoom and
// orbit centre of the shown scene, and the free rotation's last step.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/core/undo/undo.h"  // execute_undo
#include "editor/selection/objectselection.h"
#include "editor/state/banks.h"
#include "editor/state/editlog.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_modes.h"
#include "editor/state/hooks_undo.h"
#include "editor/state/messages.h"
#include "editor/state/queues.h"
#include "editor/viewport/voidselection.h"
#include "platform/duzod/input.h"
#include "prims/prims_fixture.h"
#include "scene/scenehooks.h"
#include "scene/sceneio.h"
#include "world/vegetal.h"

namespace objectselection_test {

// Hides world object 0, as the height cut would.
void HideFirst(QEL* q) {
  if (q->nbWorld > 0 && q->World[0]) q->World[0]->Drawn = 0;
}

class ObjectSelection : public PrimsTest {
 protected:
  void SetUp() override {
    PrimsTest::SetUp();
    InstallObjectRegionHooks();
    ScriptEditLogReset();
    nLASSO = 0;
    TOGGLE_SEL = SELECT_OBJECT = 0;
    VEGETAL_SELECTED = -1;
    EDITION_ROTATE_FREE = 0;
    MAINSEL = 0;
    Scene.CamXDep = Scene.CamYDep = 0;
  }
  void TearDown() override {
    DrawObjectsFromVoidLassoHook = nullptr;
    DrawSelectedObjectQuadHook = nullptr;
    SelectObjectsFromVoidLassoHook = nullptr;
    SelectObjectsFromVoidHook = nullptr;
    Tag2SetDownDrawArtefactHook = nullptr;
    ActualScene = nullptr;
    nLASSO = 0;
    TOGGLE_SEL = SELECT_OBJECT = 0;
    VEGETAL_SELECTED = -1;
    EDITION_ROTATE_FREE = 0;
    TOGGLE_GREEN = 0;
    ANIM = TAG_ANIM_CAMERA = 0;
    toggle_bank_select = 0;
    WHEEL = 0;
    velZoom = 0;
    Decalage = CVector{0, 0, 0};
    ScriptEditLogReset();
    PrimsTest::TearDown();
  }

  // One pass of the view: the dispatcher's toggles, then the view's region.
  static void Frame(int x, int y, bool down) {
    xMouse = x;
    yMouse = y;
    Bouton[0] = down ? 1 : 0;
    ToggleSelection();
    DrawSelectionFromVoid();
  }
  static std::string LastLine() { return nScriptEdit_Log > 0 ? ScriptEdit_Log[nScriptEdit_Log - 1] : ""; }
  // A triangle facing the camera round the pixel (x, y).
  static CObject3D* TriangleAt(float x, float y) {
    return PixelMesh({{x - 30, y - 30}, {x + 30, y - 30}, {x, y + 30}}, {{0, 1, 2}});
  }
};

TEST_F(ObjectSelection, RectangleSelectsByVerticesAndFacePoints) {
  // 0: a lone vertex at (100, 100); 1: a big triangle whose corners lie far
  // from its centre (400, 400); 2: a triangle whose centre (720, 120) is out
  // of the small box but whose point (2a + b + c) / 4 = (715, 115) is in.
  AddWorld(PixelMesh({{100, 100}}));
  AddWorld(PixelMesh({{300, 300}, {600, 300}, {300, 600}}, {{0, 1, 2}}));
  AddWorld(PixelMesh({{700, 100}, {760, 100}, {700, 160}}, {{0, 1, 2}}));
  AddAdded(PixelMesh({{500, 100}}));
  struct Row {
    const char* name;
    int added, x1, y1, x2, y2;
    bool hideFirst, any;
    int s0, s1, s2;
  } rows[] = {
      {"a vertex inside", 0, 90, 90, 110, 110, false, true, 1, 0, 0},
      {"drawn right to left", 0, 110, 110, 90, 90, false, true, 1, 0, 0},
      {"a vertex on the border is outside", 0, 100, 90, 120, 110, false, false, 0, 0, 0},
      {"a zero-width rectangle on the vertex", 0, 100, 90, 100, 110, false, false, 0, 0, 0},
      {"the big triangle's centre", 0, 390, 390, 410, 410, false, true, 0, 1, 0},
      {"a corner-weighted face point", 0, 711, 111, 717, 117, false, true, 0, 0, 1},
      {"everything", 0, 0, 0, 1000, 1000, false, true, 1, 1, 1},
      {"hidden by the height cut", 0, 0, 0, 1000, 1000, true, true, 0, 1, 1},
      {"the added table alone", 1, 0, 0, 1000, 1000, false, true, 1, 0, 0},
      {"no world object where the added one lies", 0, 490, 90, 510, 110, false, false, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    for (CObject3D* o : {Scene.World[0], Scene.World[1], Scene.World[2], Scene.Added[0]}) o->Modified = 0;
    TOGGLE_ADDED = r.added;
    Tag2SetDownDrawArtefactHook = r.hideFirst ? HideFirst : nullptr;
    EXPECT_EQ(SelectObjectsFromVoid(r.x1, r.y1, r.x2, r.y2), r.any);
    EXPECT_EQ(WorldObjectSelected[0], r.s0);
    EXPECT_EQ(WorldObjectSelected[1], r.s1);
    EXPECT_EQ(WorldObjectSelected[2], r.s2);
    CObject3D* first = r.added ? Scene.Added[0] : Scene.World[0];
    EXPECT_EQ(first->Modified, r.s0);
    if (r.added) EXPECT_EQ(Scene.World[0]->Modified, 0);
  }
  // The region only adds: a flag outside it stays.
  TOGGLE_ADDED = 0;
  Tag2SetDownDrawArtefactHook = nullptr;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  WorldObjectSelected[2] = 1;
  EXPECT_TRUE(SelectObjectsFromVoid(90, 90, 110, 110));
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(WorldObjectSelected[2], 1);
}

TEST_F(ObjectSelection, LassoSelectsByTheScanRowsOfItsOutline) {
  const int square[][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
  // A comb: 4,095 points between rows 0 and 10, two pixels apart, the last
  // back on row 0. Row 5 has 4,094 crossings at 1, 3, 5 ...: the spans are
  // (4k + 1, 4k + 3), so 4,002 is inside one far past the 1,024th crossing and
  // 4,004 between two.
  static int comb[4095][2];
  for (int i = 0; i < 4095; ++i) comb[i][0] = 2 * i, comb[i][1] = i % 2 ? 10 : 0;
  struct Row {
    const char* name;
    const int (*points)[2];
    int n;
    float x, y;
    bool inside;
  } rows[] = {
      {"inside the square", square, 4, 150, 150, true},
      {"on the square's side", square, 4, 100, 150, false},
      {"below the square", square, 4, 150, 201, false},
      {"in a span past the 1,024th crossing", comb, 4095, 4002, 5, true},
      {"between two spans", comb, 4095, 4004, 5, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    AddWorld(PixelMesh({{r.x, r.y}}));
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    for (int i = 0; i < r.n; ++i) LASSO[i][0] = r.points[i][0], LASSO[i][1] = r.points[i][1];
    nLASSO = r.n;
    // The mouse point repeats the last row: no new point.
    EXPECT_EQ(SelectObjectsFromVoidLasso(0, 0, 0, r.points[r.n - 1][1]), r.inside);
    EXPECT_EQ(nLASSO, r.n);
    EXPECT_EQ(WorldObjectSelected[0], r.inside ? 1 : 0);
  }
}

TEST_F(ObjectSelection, ClickInTheMultipleSelectionTogglesAndLogsTheNewCurrent) {
  AddWorld(PlacedBox({-6, -4, 10}, 2));  // round pixel (205, 230)
  AddWorld(PlacedBox({2, 0.5f, 10}, 2));  // round pixel (614, 403)
  struct Row {
    const char* name;
    int x, y, focusBefore, flag0Before, focus, s0, s1;
    const char* line;
  } rows[] = {
      {"empty space toggles the current object", 900, 700, 0, 0, 0, 1, 0, ""},
      {"an object becomes current and is toggled", 614, 403, 0, 0, 1, 0, 1, "SELECTED 1"},
      {"a selected object toggled off", 205, 230, 1, 1, 0, 0, 0, "SELECTED 0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptEditLogReset();
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    WorldObjectSelected[0] = r.flag0Before;
    Scene.Focus = r.focusBefore;
    TOGGLE_SELECTION = 1;
    Frame(r.x, r.y, true);  // press: a camera drag may start
    EXPECT_EQ(ENTERMOVING, 1);
    Frame(r.x, r.y, false);  // release: the click is noted
    EXPECT_EQ(SELECTION, 1);
    Frame(r.x, r.y, true);  // the next press resolves it
    EXPECT_EQ(SELECTION, 0);
    EXPECT_EQ(PREVIOUS_CLICK, 0);
    EXPECT_EQ(Scene.Focus, r.focus);
    EXPECT_EQ(WorldObjectSelected[0], r.s0);
    EXPECT_EQ(WorldObjectSelected[1], r.s1);
    EXPECT_EQ(LastLine(), r.line);
    EXPECT_EQ(activated, 0);
    Frame(r.x, r.y, false);
    ENTERMOVING = SELECTION = 0;
  }
}

TEST_F(ObjectSelection, SpaceDragSelectsByRectangleOrByLassoWithShift) {
  AddWorld(TriangleAt(200, 200));
  AddWorld(TriangleAt(600, 400));
  struct Row {
    const char* name;
    bool shift;
    int s0, s1;
  } rows[] = {
      {"the rectangle toggles each hit object", false, 0, 1},
      {"the lasso adds each hit object", true, 1, 1},
  };
  // The release repeats the last row: the lasso keeps its four points and the
  // rectangle spans (100, 100)-(700, 505).
  const int path[][2] = {{100, 100}, {700, 95}, {700, 500}, {100, 505}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    WorldObjectSelected[0] = 1;
    TOGGLE_SELECTION = 1;
    TabKeys[' '] = 1;
    TabKeys[KEY_LEFT_SHIFT] = r.shift;
    Frame(path[0][0], path[0][1], true);
    EXPECT_EQ(SELECT_OBJECT, 2);  // requested and started in the same pass
    EXPECT_EQ(SelX, 100);
    EXPECT_EQ(ENTERMOVING, 0);
    for (int k = 1; k < 4; ++k) Frame(path[k][0], path[k][1], true);
    EXPECT_EQ(nLASSO, r.shift ? 4 : 0);
    Frame(700, 505, false);
    EXPECT_EQ(SELECT_OBJECT, 0);
    EXPECT_EQ(WorldObjectSelected[0], r.s0);
    EXPECT_EQ(WorldObjectSelected[1], r.s1);
    TabKeys[' '] = TabKeys[KEY_LEFT_SHIFT] = 0;
  }
}

TEST_F(ObjectSelection, DragWithoutSpaceTurnsTheCamera) {
  TOGGLE_SELECTION = 1;
  Frame(300, 300, true);
  Frame(303, 298, true);
  EXPECT_EQ(Scene.CamXDep, 12);
  EXPECT_EQ(Scene.CamYDep, -8);
  EXPECT_EQ(POS_XDEPYDEP, 6);
  EXPECT_EQ(MegaBoutonGaucheReleased, -20);
  EXPECT_EQ(PREVIOUS_CLICK, 9);
  MAINSEL = 1;  // a gizmo holds the mouse
  Frame(310, 310, true);
  EXPECT_EQ(Scene.CamXDep, 12);
  // Off, the handler leaves everything alone.
  TOGGLE_SELECTION = 0;
  MAINSEL = 0;
  ENTERMOVING = 0;
  Frame(400, 400, true);
  EXPECT_EQ(ENTERMOVING, 0);
  EXPECT_EQ(PREVIOUS_CLICK, 9);
}

// ---------------------------------------------------------------------------
// Vegetal posing.

class VegetalPosing : public ObjectSelection {
 protected:
  enum { kRecord = 112 };
  // Vegetal n from a record whose first value is `levels` and trunk 2; tex[0]
  // of its pair marks it.
  static void AddVegetal(int levels, bool withPair) {
    const int n = Scene.nbVegetals;
    unsigned char* record = (unsigned char*)calloc(1, kRecord);
    SetVegetalRecordInt(record, 0, levels);
    SetVegetalRecordFloat(record, 9, 2.0f);
    SetVegetalRecordInt(record, 27, 100 + n);  // in the record's rest
    Scene.VegetalData[n] = record;
    if (withPair) {
      CVegetalParams* p = SceneVegetalParams(record);
      for (CVegetal** v : {&Scene.Vegetals[n].Near, &Scene.Vegetals[n].Far}) {
        *v = new CVegetal;
        (*v)->params = p;
        (*v)->position = CVector{(float)n, 0, 0};
      }
      Scene.Vegetals[n].Near->tex[0] = 10 + n;
      Scene.Vegetals[n].Far->tex[0] = 20 + n;
    }
    Scene.nbVegetals = n + 1;
  }
  void SetUp() override {
    ObjectSelection::SetUp();
    AddWorld(PlacedBox({0, 0, 10}, 8));  // its front spans pixels 171 to 853
    AddVegetal(3, true);
    AddVegetal(3, true);  // the same as 0
    AddVegetal(4, true);
    xMouse = 512;
    yMouse = 300;
    Scene.MetaVegetation = 0;
  }
  void TearDown() override {
    FreeUndo();
    ObjectSelection::TearDown();
  }
};

TEST_F(VegetalPosing, PosesACloneOfTheLastMatchingVegetalOrRefuses) {
  TempDir dir;
  struct Row {
    const char* name;
    int model, mouseX;
    bool pairless, full;
    int source;  // -1: refused
  } rows[] = {
      {"0 and 1 match: the last wins", 0, 512, false, false, 1},
      {"a model with no twin clones itself", 2, 512, false, false, 2},
      {"no model", -1, 512, false, false, -1},
      {"a model not below the count", 3, 512, false, false, -1},
      {"a model without its pair has no source", 3, 512, true, false, -1},  // levels 9: no twin
      {"a full table", 0, 512, false, true, -1},
      {"no surface under the mouse", 0, 1020, false, false, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.pairless) AddVegetal(9, false);
    const int n = Scene.nbVegetals;
    if (r.full) Scene.nbVegetals = SCENE_OBJECTS;
    VEGETAL_SELECTED = r.model;
    xMouse = r.mouseX;
    Bouton[0] = 1;
    const int undos = nb_Undo;
    const std::vector<unsigned char> before = r.full ? std::vector<unsigned char>() : SavedScene(dir, "s0.qel");
    PoseGreenVegetals();
    if (r.full) Scene.nbVegetals = n;
    if (r.source < 0) {
      EXPECT_EQ(Scene.nbVegetals, n);
      EXPECT_EQ(Scene.VegetalData[n], nullptr);
      EXPECT_EQ(nb_Undo, undos);
      EXPECT_EQ(Bouton[0], 1);
    } else {
      ASSERT_EQ(Scene.nbVegetals, n + 1);
      const VegetalPair& p = Scene.Vegetals[n];
      ASSERT_TRUE(p.Near && p.Far);
      EXPECT_EQ(p.Near->shared, 1);
      EXPECT_EQ(p.Near->tex[0], 10 + r.source);
      EXPECT_EQ(p.Far->tex[0], 20 + r.source);
      EXPECT_EQ(p.Near->params, p.Far->params);
      EXPECT_EQ(p.Near->useMetaballs, 0);
      EXPECT_EQ(p.Near->api, &Render);
      EXPECT_EQ(p.Near->position.x, Pointer.x);
      EXPECT_EQ(p.Far->position.y, Pointer.y);
      EXPECT_EQ(memcmp(Scene.VegetalData[n], Scene.VegetalData[r.model], kRecord), 0);
      EXPECT_NE(Scene.VegetalData[n], Scene.VegetalData[r.model]);
      EXPECT_EQ(Bouton[0], 0);
      EXPECT_EQ(nb_Undo, undos + 1);
      EXPECT_NE(SavedScene(dir, "s1.qel"), before);
      // Undo takes the new vegetal away again: the saved scene is the one before.
      execute_undo();
      EXPECT_EQ(Scene.nbVegetals, n);
      EXPECT_EQ(Scene.Vegetals[n].Near, nullptr);
      EXPECT_EQ(SavedScene(dir, "s2.qel"), before);
    }
    Bouton[0] = 0;
  }
}

// ---------------------------------------------------------------------------
// Wheel zoom and orbit centre of the shown scene.

TEST_F(ObjectSelection, ShownSceneZoomsAboutTheCurrentObjectAndCentresOnIt) {
  ActualScene = &Scene;
  AddWorld(PlacedBox(CVector{0, 0, 3}, 1));
  AddWorld(PlacedBox(CVector{0, 0, 8}, 1));
  Scene.World[0]->Radius = Scene.World[1]->Radius = 1;
  AddAdded(PlacedBox(CVector{5, 5, 5}, 1));
  Scene.Added[0]->Radius = 1;  // seen from 8.66
  xMouse = 100;
  yMouse = 100;
  ASSERT_EQ(WhereIsItTheMouse(), ZONE_VIEW);
  struct Row {
    const char* name;
    int added, green, focus, bank, anim;
    float factor;  // of the wheel; 0 no zoom
    int focusAfter;
    CVector target;
  } rows[] = {
      {"radius 1 seen from 3: half the radius", 0, 0, 0, 0, 0, 0.5f, 0, {0, 0, 3}},
      {"seen from 8: five radii", 0, 0, 1, 0, 0, 5.0f, 1, {0, 0, 8}},
      {"a world index past the table is reset to 0", 0, 0, 7, 0, 0, 4.0f, 0, {0, 0, 3}},
      {"an added object", 1, 0, 0, 0, 0, 5.0f, 0, {5, 5, 5}},
      {"an added index at the count leaves the centre", 1, 0, 1, 0, 0, 4.0f, 1, {9, 9, 9}},
      {"a negative added index leaves the centre", 1, 0, -2, 0, 0, 4.0f, -2, {9, 9, 9}},
      {"vegetal mode with no vegetal leaves the centre", 0, 1, -1, 0, 0, 4.0f, -1, {9, 9, 9}},
      {"the bank browser holds the wheel", 0, 0, 0, 1, 0, 0, 0, {0, 0, 3}},
      {"play with camera keys stops after the zoom", 0, 0, 0, 0, 1, 0.5f, 0, {9, 9, 9}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TOGGLE_ADDED = r.added;
    TOGGLE_GREEN = r.green;
    toggle_bank_select = r.bank;
    ANIM = TAG_ANIM_CAMERA = r.anim;
    Scene.Focus = r.focus;
    Scene.CamZoom = 16;
    WHEEL = 10;
    LEVELEDIT_TIME_DT = 1;
    velZoom = 0.2f;
    Camera = CVector{0, 0, 0};
    Target = CVector{9, 9, 9};
    Decalage = CVector{0, 1, 0};
    SetFocusAS();
    if (r.factor > 0) {
      const float u = 10 * r.factor * 0.01f + 0.2f;
      EXPECT_NEAR(Scene.CamZoom, 16 + u, 1e-5f);
      EXPECT_NEAR(velZoom, 0.8f * u, 1e-5f);
      EXPECT_EQ(WHEEL, 0);
    } else {
      EXPECT_EQ(Scene.CamZoom, 16);
      EXPECT_EQ(WHEEL, 10);
    }
    EXPECT_EQ(Scene.Focus, r.focusAfter);
    if (r.anim) {
      EXPECT_EQ(Target.y, 9);
      EXPECT_EQ(Camera.y, 0);
    } else {
      EXPECT_EQ(Target.x, r.target.x);
      EXPECT_EQ(Target.y, r.target.y + 1);  // the offset added
      EXPECT_EQ(Target.z, r.target.z);
      EXPECT_EQ(Camera.z, Target.z);
    }
  }
}

TEST_F(ObjectSelection, FreeRotationEndsOnAClickWithTheLastMoveApplied) {
  AddWorld(PlacedBox(CVector{0, 0, 10}, 1));
  Scene.Focus = 0;
  EDITION_ROTATE_FREE = 1;
  Oldx = 100, Oldy = 100;
  xMouse = 108, yMouse = 96;
  Bouton[1] = 1;
  activated = 1;
  RotateFree();
  EXPECT_EQ(EDITION_ROTATE_FREE, 0);
  EXPECT_EQ(FLAG_NEWOBJECT, 888);
  EXPECT_FLOAT_EQ(Scene.World[0]->Rot.x, 2);
  EXPECT_FLOAT_EQ(Scene.World[0]->Rot.y, -1);
  EXPECT_EQ(Oldx, 108);
  EXPECT_EQ(activated, 0);
  RotateFree();  // ended: the mouse no longer turns it
  EXPECT_FLOAT_EQ(Scene.World[0]->Rot.x, 2);
  Bouton[1] = 0;
  FLAG_NEWOBJECT = 0;
}

}  // namespace objectselection_test
