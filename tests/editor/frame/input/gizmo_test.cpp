// The quick-edit gizmo: its gate, the drag from hover to release with its undo
// record (no log line), the motion steps and the size factor, the orientation
// rules, the uniform scale on Space, the objects it leaves alone, the handle
// emphasis, the two markers, and a drag undone by Command + Z back to the
// saved scene byte for byte.
//
// The view is the view tests' unit perspective: with the gizmo at (0, 0, 10)
// and the orbit distance 16 a handle runs 3 units each way, so the X handle
// spans x 358.4 to 665.6 on row 384 and the Y handle rows 268.8 to 499.2 on
// column 512 (positive ends right and down).
#include <math.h>

#include "../../../support/temp_dir.h"
#include "editor/viewport/gizmo.h"
#include "editor/state/extra_startup.h"  // Required for: vbArrow
#include "input_fixture.h"
#include "modelling/bones/bonetree.h"
#include "scene/savestate.h"

namespace {

class QuickEdit : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    GizmoHoverTolerance = 16.0f / 1920.0f * 1024.0f;
    Scene.CamZoom = 16;
    Target = CVector{0, 0, 10};
    ASSERT_TRUE(Render.BEGIN());
  }
  void TearDown() override {
    Render.END();
    Render.LoadWorldMatrixId();
    InputTest::TearDown();
  }
  // Two vertices at (-r, 0, 0) and (r, 0, 0): radius r.
  static CObject3D* Rod(float r) {
    CObject3D* o = new CObject3D;
    o->Init(2, 0);
    o->Vertices[0].Stok.Init(-r, 0, 0);
    o->Vertices[1].Stok.Init(r, 0, 0);
    o->Impostor = -1;
    return o;
  }
  static void At(int x, int y) { xMouse = x, yMouse = y; }
  // Device draws since the log was last cleared: each band stroke of a handle
  // is one draw of the triangle batch, 31 strokes, 38 with the head.
  static int Draws() {
    int n = 0;
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (DuzodLogAt(i)->applied && strncmp(DuzodLogAt(i)->name, "MTLDraw", 7) == 0) ++n;
    return n;
  }
  // Hovers the X handle near its positive end and presses: the drag starts.
  static void GrabX(int key) {
    Press({key});
    At(650, 384);
    ProcessQuickEdit();
    Bouton[0] = 1;
    ProcessQuickEdit();
  }
  // The same on the X ring of the rotate gizmo (unturned): the first pixel of
  // a 4-pixel grid where that ring alone is hit.
  static void GrabXRing() {
    const CVector normals[3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    Render.LoadWorldMatrixId();
    bool found = false;
    for (int y = 0; y < VIEW_H && !found; y += 4)
      for (int x = 0; x < VIEW_W && !found; x += 4) {
        At(x, y);
        found = TestDrawCircle3D(Target, normals[0]) && !TestDrawCircle3D(Target, normals[1]) &&
                !TestDrawCircle3D(Target, normals[2]);
      }
    ASSERT_TRUE(found);
    Press({'r'});
    ProcessQuickEdit();
    Bouton[0] = 1;
    ProcessQuickEdit();
  }
};

TEST_F(QuickEdit, GateHidesTheGizmo) {
  struct Case {
    const char* name;
    void (*set)();
  };
  const Case cases[] = {
      {"left Shift", [] { TabKeys[K_LSHIFT] = 1; }},
      {"left Command", [] { TabKeys[K_LCOMMAND] = 1; }},
      {"no current object", [] { Scene.Focus = -1; }},
      {"face selection", [] { Scene.FacesMode = 1; }},
      {"face creation", [] { Scene.FaceCreationMode = 1; }},
      {"sculpting", [] { SCULPT_MANIA = 1; }},
      {"bend", [] { GEOMETRY_BLENDING = 1; }},
      {"mapping editor", [] { MAPPEREDIT_MANIA = 1; }},
      {"script editor", [] { edscript = 1; }},
      {"command line", [] { TABCOMMAND = 1; }},
  };
  AddWorld(Rod(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetInput();
    Scene.Focus = 0;
    Scene.FacesMode = 0;
    memset(TabKeys, 0, sizeof TabKeys);
    c.set();
    Render.Flush();
    DuzodClearLog();
    axMouseQE = 7;
    Press({'t'});
    At(650, 384);
    Bouton[0] = 1;
    PROCESS_QUICK_EDIT = 1;
    ProcessQuickEdit();
    EXPECT_EQ(PROCESS_QUICK_EDIT, 0);
    EXPECT_EQ(ACTIVATE_TRANSFORM, 0);
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(axMouseQE, 7);
    EXPECT_EQ(nb_Undo, 0);
    Bouton[0] = 0;
  }
  ResetInput();
  Scene.Focus = 0;
  Scene.FacesMode = 0;
  memset(TabKeys, 0, sizeof TabKeys);
  Press({'T'});
  DuzodClearLog();
  ProcessQuickEdit();
  EXPECT_EQ(PROCESS_QUICK_EDIT, 1);
  EXPECT_GT(Draws(), 0);
}

TEST_F(QuickEdit, ADragStartsOnTheHandleWithOneRecordAndNoLine) {
  CObject3D* o = Rod(1);
  AddWorld(o);
  ADDSCRIPT("SELECTED", 0);
  Press({'t'});
  // Pressed away from the gizmo, then over the handle with the button still down.
  At(900, 100);
  Bouton[0] = 1;
  ProcessQuickEdit();
  EXPECT_EQ(ACTIVATE_TRANSFORM, 0);
  At(650, 384);
  ProcessQuickEdit();
  EXPECT_EQ(ACTIVATE_TRANSFORM, 1);
  EXPECT_EQ(CircleOrientation, 0);
  EXPECT_EQ(CircleOrientationSign, -1);
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_FLOAT_EQ(o->Coo.x, 0);  // no step in the starting call
  At(652, 384);
  ProcessQuickEdit();
  At(654, 384);
  ProcessQuickEdit();
  EXPECT_NEAR(o->Coo.x, 0.1f, 1e-6f);
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 0"}));  // no "TPOSX"
  Bouton[0] = 0;
  ProcessQuickEdit();
  EXPECT_EQ(ACTIVATE_TRANSFORM, 0);
  EXPECT_EQ(FLAG_NEWOBJECT, 888);
}

TEST_F(QuickEdit, MoveStepsOfOneTwentiethScaledByTheObjectsSize) {
  struct Case {
    const char* name;
    float radius;
    int pixels, frames;
    float moved;
  };
  const Case cases[] = {
      {"one pixel a frame: trunc(0.625) = 0", 1, 1, 10, 0},
      {"two pixels", 1, 2, 1, 0.05f},
      {"radius 99: k = 1", 99, 2, 1, 0.05f},
      {"radius 500: k = 10", 500, 2, 1, 0.5f},
      {"radius 500, one pixel", 500, 1, 4, 0},
      {"five pixels: trunc(3.125) = 3", 1, 5, 1, 0.15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    ResetUndoAndEditLog();
    ResetInput();
    memset(TabKeys, 0, sizeof TabKeys);
    CObject3D* o = Rod(c.radius);
    AddWorld(o);
    Scene.Focus = 0;
    GrabX('t');
    ASSERT_EQ(ACTIVATE_TRANSFORM, 1);
    for (int f = 0; f < c.frames; ++f) {
      At(xMouse + c.pixels, 384);
      ProcessQuickEdit();
    }
    EXPECT_NEAR(o->Coo.x, c.moved, 1e-5f);
    EXPECT_FLOAT_EQ(o->Radius, c.radius);
    Bouton[0] = 0;
    ProcessQuickEdit();
  }
}

// The drag's raw motion by gizmo and orientation, set as a hovered handle leaves it.
TEST_F(QuickEdit, OrientationRules) {
  struct Case {
    const char* name;
    int key;
    int handle;
    int orientation, sign;
    int dx, dy;
    float along;  // position (move) or angle (rotate) along the handle's axis
  };
  const Case cases[] = {
      {"move, horizontal, toward the end that points left", 't', 1, 0, 1, -2, 0, 0.05f},
      {"move, horizontal, toward the end that points right", 't', 1, 0, -1, 2, 0, 0.05f},
      {"move, horizontal, away from the end", 't', 1, 0, -1, -2, 0, -0.05f},
      {"move, horizontal ignores vertical motion", 't', 1, 0, -1, 0, -10, 0},
      {"move, vertical, upward goes to the negative end", 't', 2, 1, -1, 0, -2, -0.05f},
      {"move, vertical, whatever the sign", 't', 2, 1, 1, 0, -2, -0.05f},
      {"move, vertical ignores horizontal motion", 't', 2, 1, 1, 10, 0, 0},
      {"move, no orientation", 't', 1, -1, 1, 10, 10, 0},
      {"rotate, horizontal, rightward is positive", 'r', 1, 0, -1, 4, 0, 1},
      {"rotate ignores the sign", 'r', 1, 0, 1, 4, 0, 1},
      {"rotate, vertical, upward is negative", 'r', 3, 1, -1, 0, -4, -1},
      {"rotate, vertical ignores horizontal motion", 'r', 3, 1, -1, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    ResetInput();
    memset(TabKeys, 0, sizeof TabKeys);
    CObject3D* o = Rod(1);
    AddWorld(o);
    Scene.Focus = 0;
    Press({c.key});
    At(900, 100);
    ProcessQuickEdit();
    ACTIVATE_TRANSFORM = c.handle;
    CircleOrientation = c.orientation;
    CircleOrientationSign = c.sign;
    Bouton[0] = 1;
    At(900 + c.dx, 100 + c.dy);
    ProcessQuickEdit();
    const CVector& v = c.key == 't' ? o->Coo : o->Rot;
    const float got = c.handle == 1 ? v.x : c.handle == 2 ? v.y : v.z;
    EXPECT_NEAR(got, c.along, 1e-5f);
    Bouton[0] = 0;
    ProcessQuickEdit();
    EXPECT_EQ(ACTIVATE_TRANSFORM, 0);
  }
}

TEST_F(QuickEdit, SpaceScalesUniformlyFromTheFirstFrame) {
  CObject3D* o = Rod(1);
  AddWorld(o);
  Press({'s', K_SPACE});
  At(900, 100);  // far from every handle
  Bouton[0] = 1;
  ProcessQuickEdit();
  EXPECT_EQ(ACTIVATE_TRANSFORM, 4);
  EXPECT_EQ(CircleOrientation, 1);
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(Undo[0].kind, 616616);
  At(900, 96);  // four pixels up: s = -0.1, q = 1 - 0.025
  ProcessQuickEdit();
  EXPECT_NEAR(o->Vertices[1].Stok.x, 0.975f, 1e-6f);
  EXPECT_EQ(o->Modified, 1);
  Bouton[0] = 0;
  ProcessQuickEdit();
  EXPECT_EQ(ACTIVATE_TRANSFORM, -1);
  ProcessQuickEdit();  // a gizmo key held, the button up
  EXPECT_EQ(ACTIVATE_TRANSFORM, 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(QuickEdit, ScalesItLeavesAlone) {
  struct Case {
    const char* name;
    bool added, impostor, tree, space;
    float x1;  // vertex 1 after a four-pixel drag
  };
  const Case cases[] = {
      {"uniform on a world object with a bone tree", false, false, true, true, 1},
      {"per axis on an added object with an impostor", true, true, false, false, 1},
      {"per axis on a plain added object", true, false, false, false, 1.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    ResetUndoAndEditLog();
    ResetInput();
    memset(TabKeys, 0, sizeof TabKeys);
    CObject3D* o = Rod(1);
    if (c.impostor) o->Impostor = 0;
    if (c.added) {
      AddAdded(o);
      TOGGLE_ADDED = 1;
    } else {
      AddWorld(o);
    }
    if (c.tree) {
      Scene.WorldTrees[0] = new CTree;
      Scene.WorldTrees[0]->Root = new CNode(nullptr, 0);
    }
    Scene.Focus = 0;
    if (c.space) {
      Press({'s', K_SPACE});
      At(900, 100);
      Bouton[0] = 1;
      ProcessQuickEdit();
      At(900, 96);
    } else {
      GrabX('s');
      At(654, 384);  // toward the positive end: s = +0.1
    }
    ProcessQuickEdit();
    EXPECT_NEAR(o->Vertices[1].Stok.x, c.x1, 1e-5f);
    Bouton[0] = 0;
    ProcessQuickEdit();
  }
}

TEST_F(QuickEdit, MultipleSelectionMovesEachSelectedObject) {
  for (int i = 0; i < 3; ++i) AddWorld(Rod(1));
  Scene.Focus = 1;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  GrabX('t');
  At(652, 384);
  ProcessQuickEdit();
  EXPECT_NEAR(Scene.World[0]->Coo.x, 0.05f, 1e-6f);
  EXPECT_FLOAT_EQ(Scene.World[1]->Coo.x, 0);
  EXPECT_NEAR(Scene.World[2]->Coo.x, 0.05f, 1e-6f);
  EXPECT_EQ(Scene.Focus, 1);
  Bouton[0] = 0;
  ProcessQuickEdit();

  // Nothing selected: nothing moves and the current index stays.
  WorldObjectSelected[0] = WorldObjectSelected[2] = 0;
  GrabX('t');
  At(660, 384);
  ProcessQuickEdit();
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Scene.World[i]->Coo.x, i == 1 ? 0 : 0.05f);
  EXPECT_EQ(Scene.Focus, 1);
  Bouton[0] = 0;
  ProcessQuickEdit();
}

TEST_F(QuickEdit, VertexRotationTurnsAboutTheSelectedCentreAndKeepsNormals) {
  CObject3D* o = new CObject3D;
  o->Init(3, 0);
  const CVector p[3] = {{1, 0, 0}, {3, 0, 0}, {9, 9, 9}};
  for (int i = 0; i < 3; ++i) {
    o->Vertices[i].Stok = p[i];
    o->Vertices[i].Norm.Init(0, 1, 0);
    o->Vertices[i].tag = i < 2;
  }
  AddWorld(o);
  Scene.VertexTagsMode = 1;
  Press({'r', K_SPACE});
  At(900, 100);
  ProcessQuickEdit();
  ACTIVATE_TRANSFORM = 3;  // about z
  CircleOrientation = 0;
  Bouton[0] = 1;
  At(936, 100);  // f = 9, u = -180: with Space, -90 degrees
  ProcessQuickEdit();
  // About the centre (2, 0, 0) the two selected vertices end on x = 2.
  EXPECT_NEAR(o->Vertices[0].Stok.x, 2, 1e-5f);
  EXPECT_NEAR(o->Vertices[1].Stok.x, 2, 1e-5f);
  EXPECT_NEAR(fabsf(o->Vertices[0].Stok.y - o->Vertices[1].Stok.y), 2, 1e-5f);
  EXPECT_FLOAT_EQ(o->Vertices[2].Stok.x, 9);
  EXPECT_FLOAT_EQ(o->Vertices[0].Norm.y, 1);
  EXPECT_EQ(o->Modified, 1);
  Bouton[0] = 0;
  Scene.VertexTagsMode = 0;
}

TEST_F(QuickEdit, HandleEmphasis) {
  struct Case {
    const char* name;
    int key;
    bool space;
    int active;
    int strokes[3];
    float divisor[3];
  };
  const Case cases[] = {
      {"idle, X hovered", 't', false, 0, {38, 38, 38}, {1, 1.4f, 1.4f}},
      {"dragging X", 't', false, 1, {38, 31, 31}, {1, 2, 2}},
      {"dragging Y", 't', false, 2, {31, 38, 31}, {2, 1, 2}},
      {"scale idle with Space", 's', true, 0, {38, 38, 38}, {1, 1, 1}},
      {"uniform scale", 's', false, 4, {38, 38, 38}, {1, 1, 1}},
      {"after a uniform scale", 's', false, -1, {31, 31, 31}, {2, 2, 2}},
      {"4 in the move gizmo", 't', false, 4, {31, 31, 31}, {2, 2, 2}},
  };
  AddWorld(Rod(1));
  // Off the view's axis the Z handle is not seen end on: all its pieces show.
  Target = CVector{0, 1, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memset(TabKeys, 0, sizeof TabKeys);
    Press({c.key});
    if (c.space) Press({K_SPACE});
    At(650, 422);
    ACTIVATE_TRANSFORM = c.active;
    Render.Flush();
    DuzodClearLog();
    ProcessQuickEdit();
    ASSERT_EQ(Draws(), c.strokes[0] + c.strokes[1] + c.strokes[2]);
    // The Z handle is drawn last: its head in blue / divisor, or its last band
    // stroke at 0.96875 of that. Each stroke is one batch from its first triangle.
    const float shade = c.strokes[2] == 38 ? 1 : 0.5f + 30 / 64.0f;
    ASSERT_NE(Render.triangleBatch.colours, nullptr);
    EXPECT_NEAR(Render.triangleBatch.colours[2], shade / c.divisor[2], 1e-6f);
  }
  ACTIVATE_TRANSFORM = 0;
}

TEST_F(QuickEdit, MarkersDrawOnlyWhenThereIsSomethingToShow) {
  CObject3D* o = Rod(1);
  o->Coo = CVector{0, 0, 10};
  AddWorld(o);
  // The arrow mesh as the start-up builds it.
  CObject3D* arrow = new CObject3D;
  arrow->Arrow(1.5f, 0.025f, 8);
  vbArrow = new CVertexBuffer;
  vbArrow->SetAPI(&Render);
  vbArrow->CreateFrom2(arrow, 0x20008D);
  StartRecordingDraws();
  Decalage = CVector{1, 0, 0};  // not beyond 1
  DrawDecalage();
  EXPECT_TRUE(SeenDraws().empty());
  Decalage = CVector{1, 0.5f, 0};
  DrawDecalage();
  EXPECT_EQ(SeenDraws().size(), 6u) << "one mesh draw an arrow";
  vbArrow->Release();
  delete vbArrow;
  vbArrow = nullptr;
  arrow->Free();
  delete arrow;

  Render.Flush();
  o->Rot = CVector{0, 0, 90};
  DuzodClearLog();
  DrawRotation();
  EXPECT_EQ(Draws(), 3 * 38) << "three rings with heads";
  Scene.Focus = 5;
  DuzodClearLog();
  DrawRotation();
  EXPECT_EQ(Draws(), 0);
}

TEST_F(QuickEdit, DragThenCommandZGivesTheSavedSceneBack) {
  TempDir dir;
  thumbnailoption = 0;
  for (int i = 0; i < 2; ++i) {
    CObject3D* o = new CObject3D;
    o->Cube(1 + i, 1, 1);
    snprintf(o->Name, OBJECT_NAME_SIZE, "box%d", i);
    o->Coo.Init(2.0f * i, 0.5f, -1);
    o->Impostor = -1;
    o->Radius = o->CalculateRadius();
    AddWorld(o);
  }
  Scene.Focus = 1;
  Scene.FocusOld = 0;
  Scene.CamZoom = 16;
  C3DAPIBASE* renderer = Scene.Renderer;
  Scene.Renderer = nullptr;
  auto save = [&](const char* name) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(Scene.Save(path.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
    return ReadBytes(path);
  };
  ADDSCRIPT("SELECTED", 1);
  const std::vector<unsigned char> s0 = save("s0.qel");
  for (int key : {'t', 's', 'r'}) {
    SCOPED_TRACE((char)key);
    if (key == 'r')
      GrabXRing();
    else
      GrabX(key);
    ASSERT_EQ(ACTIVATE_TRANSFORM, 1);
    At(xMouse + 40, yMouse + 40);
    ProcessQuickEdit();
    Bouton[0] = 0;
    ProcessQuickEdit();
    Release({key});
    EXPECT_NE(save("s1.qel"), s0);
    EXPECT_EQ(nb_Undo, 1);
    Press({K_LCOMMAND, 'z'});
    InteractKeyboard();
    Release({K_LCOMMAND});
    EXPECT_EQ(nb_Undo, 0);
    EXPECT_EQ(save("s2.qel"), s0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 1"}));
  }
  Scene.Renderer = renderer;
}

}  // namespace
