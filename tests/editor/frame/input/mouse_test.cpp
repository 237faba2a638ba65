// The mouse work in the 3D view: the refusals, the double click, the drag guard
// after a camera drag, the left margin that never picks, the pick and the
// multiple-selection toggle with their log lines, the focus key, the texture
// strip on left Control, the placement at the pointer, the marker objects and
// the free rotation. Each frame runs the call, copies the buttons as the frame
// does, then builds the view from the camera it placed.
#include <math.h>

#include "editor/viewport/project.h"
#include "input_fixture.h"

namespace {

class Mouse : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Scene.CamZoom = 16;
  }
  static void Frame() {
    onInteractions();
    aBouton[0] = Bouton[0];
    aBouton[1] = Bouton[1];
    Process();
  }
  static void Settle() {
    Frame();
    Frame();
  }
  static void Click(int x, int y) {
    xMouse = x;
    yMouse = y;
    Bouton[0] = 1;
    Frame();
    Bouton[0] = 0;
    Frame();
  }
  // A box w x w wide and t thick (along z) at p.
  static CObject3D* Slab(CVector p, float w, float t) {
    CObject3D* o = new CObject3D;
    o->Cube(w, w, t);
    o->Coo = p;
    o->Impostor = -1;
    o->Radius = o->CalculateRadius();
    o->RadiusCalc = o->Radius;
    return o;
  }
  // World object 0: a small cube at the origin, current; world object 1: a
  // wall 2000 wide behind it that fills the view.
  static void CubeBeforeAWall() {
    AddWorld(PlacedBox({0, 0, 0}, 1));
    AddWorld(Slab({0, 0, -20}, 2000, 2));
    Scene.Focus = 0;
    Settle();
  }
};

TEST_F(Mouse, RefusalsLeaveTheButtonHistoryAlone) {
  struct Case {
    const char* name;
    void (*set)();
  };
  const Case cases[] = {
      {"gizmo at work", [] { PROCESS_QUICK_EDIT = 1; }},
      {"alpha lasso", [] { SELECTION_ALPHA_QUADSELECT = 0; }},
      {"over the object list", [] { toggle_list = 1, xMouse = 1010, yMouse = 300; }},
      {"bank overlay", [] { VIEW_BANK_OBJECTS = 1; }},
      {"bank browser", [] { toggle_bank_select = 1; }},
      {"VR icon", [] { drawVRICON = 1, xMouse = 1000, yMouse = 760; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetInput();
    xMouse = 512, yMouse = 384;
    c.set();
    Bouton[0] = 1;
    onInteractions();
    EXPECT_EQ(ACTIVELEFTBUTTON, 0);
    EXPECT_EQ(oldMegaBoutonGauche, 0);
  }
  ResetInput();
  Bouton[0] = 1;
  onInteractions();
  EXPECT_EQ(ACTIVELEFTBUTTON, 17);
  EXPECT_EQ(oldMegaBoutonGauche, 1);
}

TEST_F(Mouse, DoubleClickWithinSixteenCallsBetweenEdges) {
  struct Case {
    int gap1, gap2;  // calls between press and release, release and press
    int expected;
  };
  const Case cases[] = {{0, 0, 50}, {16, 16, 50}, {17, 0, 0}, {0, 17, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gap1 << " " << c.gap2);
    ResetInput();
    Bouton[0] = 1;
    Frame();
    for (int i = 0; i < c.gap1; ++i) Frame();
    Bouton[0] = 0;
    Frame();
    for (int i = 0; i < c.gap2; ++i) Frame();
    Bouton[0] = 1;
    Frame();
    EXPECT_EQ(DOUBLECLIC, c.expected);
    Bouton[0] = 0;
  }
}

TEST_F(Mouse, AClickSoonAfterADragSelectsNothing) {
  struct Case {
    int idle;  // button-up calls between the drag's release and the click
    int focus;
  };
  const Case cases[] = {{0, 0}, {17, 0}, {18, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idle);
    EmptyEditorScene();
    ResetUndoAndEditLog();
    ResetInput();
    CubeBeforeAWall();
    xMouse = 100, yMouse = 384;
    Bouton[0] = 1;
    Frame();
    xMouse = 120;
    Frame();
    EXPECT_EQ(POS_XDEPYDEP, 14);
    Bouton[0] = 0;
    Frame();
    EXPECT_EQ(Scene.Focus, 0);  // the drag's own release picks nothing
    for (int i = 0; i < c.idle; ++i) Frame();
    Click(100, 384);
    EXPECT_EQ(Scene.Focus, c.focus);
    EXPECT_EQ(Log().size(), c.focus ? 1u : 0u);
    EXPECT_EQ(Bouton[0], 0);
  }
}

TEST_F(Mouse, TheLeftmostThirtyTwoPixelsNeverPick) {
  CubeBeforeAWall();
  Click(32, 384);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_TRUE(Log().empty());
  Click(33, 384);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 1"}));
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(TAG_DRAW_TOOLTIP, 1);
}

TEST_F(Mouse, MultipleSelectionLogsSelectedThenWos) {
  AddWorld(PlacedBox({0, 0, 0}, 1));
  AddWorld(PlacedBox({0, 0, -4}, 2));
  Scene.Focus = 0;
  Settle();
  TOGGLE_SELECTION = 1;
  // Object 1 shows beside the current one, left of the centre.
  float x, y;
  ASSERT_TRUE(ViewScreenPoint({-0.9f, 0, -3}, &x, &y));
  Click((int)x, (int)y);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(WorldObjectSelected[1], 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 1", "WOS 1"}));
  EXPECT_EQ(TAG_DRAW_TOOLTIP, 0);
  // A click on empty space toggles the current object only.
  Settle();
  Click(1000, 20);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(WorldObjectSelected[1], 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 1", "WOS 1", "WOS 1"}));
}

TEST_F(Mouse, FocusKeyOverAnObjectOnly) {
  CubeBeforeAWall();
  Press({'W'});
  Click(1000, 20);  // the wall
  EXPECT_FLOAT_EQ(Scene.CamZoom, 1.6f * Scene.World[1]->CalculateRadius());
  EXPECT_EQ(TabKeys['W'], 0);

  EmptyEditorScene();
  ResetUndoAndEditLog();
  AddWorld(PlacedBox({0, 0, 0}, 1));
  Scene.Focus = 0;
  Scene.CamZoom = 16;
  Settle();
  Press({'w'});
  Click(1000, 20);  // nothing there
  EXPECT_FLOAT_EQ(Scene.CamZoom, 16);
  EXPECT_EQ(TabKeys['w'], 1);
}

TEST_F(Mouse, LeftControlAloneMovesTheStripToThePickedTexture) {
  CubeBeforeAWall();
  for (int f = 0; f < Scene.World[1]->nFaces; ++f) Scene.World[1]->Faces[f].nT = 7;
  NBRE_TEXTURES_TRENDER = 3;
  const int slots[3] = {0, 5, 7};
  for (int k = 0; k < 3; ++k) {
    CORRESPONDACE_TEXTURE[k] = slots[k];
    offsettextures[k][0] = 300 * k;
  }
  Press({K_LCONTROL});
  Click(1000, 20);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(SELECTED_TEXTURE, 2);
  EXPECT_FLOAT_EQ(TRENDER_POSX, (float)(1024 / 3 - 600));
}

TEST_F(Mouse, PlaceAtThePointerSnapsByTruncation) {
  struct Case {
    const char* name;
    bool group;
    CVector expected0, expected2;  // objects 0 and 2 (2 only moves in the group)
  };
  const Case cases[] = {
      {"single object", false, {0.05f, -0.05f, 0.1f}, {1, 0, -3}},
      {"group about its mean", true, {-0.9f, -0.05f, 0.1f}, {1.05f, -0.05f, 0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    ResetUndoAndEditLog();
    ResetInput();
    // The eye straight above (0.07, -0.07) looking down -z at a wall whose
    // face lies at z = 0.12: the centre ray hits (0.07, -0.07, 0.12).
    AddWorld(PlacedBox({0.07f, -0.07f, -3}, 0.5f));
    AddWorld(Slab({0, 0, 0.12f - 1}, 2000, 2));
    AddWorld(PlacedBox({1, 0, -3}, 0.5f));
    Scene.Focus = 0;
    if (c.group) {
      TOGGLE_SELECTION = 1;
      Scene.World[0]->Coo = CVector{-1, 0, -3};
      Scene.World[2]->Coo = CVector{1, 0, -3};
      WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
      Decalage = CVector{1.07f, -0.07f, 0};
    }
    Settle();
    Press({K_LCONTROL, K_LSHIFT});
    Click(512, 384);
    ASSERT_TRUE(PointerDecalageWorldActive);
    EXPECT_NEAR(PointerDecalageWorld.x, 0.07f, 1e-3f);
    EXPECT_NEAR(PointerDecalageWorld.y, -0.07f, 1e-3f);
    EXPECT_NEAR(PointerDecalageWorld.z, 0.12f, 1e-3f);
    for (int i : {0, 2}) {
      const CVector e = i == 0 ? c.expected0 : c.expected2;
      EXPECT_NEAR(Scene.World[i]->Coo.x, e.x, 1e-6f) << i;
      EXPECT_NEAR(Scene.World[i]->Coo.y, e.y, 1e-6f) << i;
      EXPECT_NEAR(Scene.World[i]->Coo.z, e.z, 1e-6f) << i;
    }
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(FLAG_NEWOBJECT, 888);
    EXPECT_TRUE(Log().empty());
    memset(TabKeys, 0, sizeof TabKeys);
  }
}

TEST_F(Mouse, MarkerUnderTheMouseWinsAndTheLaterOneOfTwo) {
  CubeBeforeAWall();
  // Two markers without faces (the ray cannot hit them) just before the eye's
  // centre line, and a plain added object there.
  const char* names[3] = {"PLAYER", "CAMERA 2", "TAGS"};
  for (const char* n : names) {
    CObject3D* o = new CObject3D;
    snprintf(o->Name, OBJECT_NAME_SIZE, "%s", n);
    o->Coo = CVector{0, 0, 5};
    o->Impostor = -1;
    AddAdded(o);
  }
  Settle();
  float x, y;
  ASSERT_TRUE(ViewScreenPoint({0, 0, 5}, &x, &y));
  Click((int)x, (int)y);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 1"}));
}

TEST_F(Mouse, FreeRotationFollowsTheMouseUntilAClick) {
  AddWorld(PlacedBox({0, 0, 0}, 1));
  Settle();
  EDITION_ROTATE_FREE = 1;
  Oldx = 500, Oldy = 400;
  xMouse = 520, yMouse = 404;
  Frame();
  EXPECT_FLOAT_EQ(Scene.World[0]->Rot.x, 5);
  EXPECT_FLOAT_EQ(Scene.World[0]->Rot.y, 1);
  xMouse = 524;
  Bouton[1] = 1;
  Frame();
  EXPECT_EQ(EDITION_ROTATE_FREE, 0);
  EXPECT_EQ(FLAG_NEWOBJECT, 888);
  EXPECT_FLOAT_EQ(Scene.World[0]->Rot.x, 6);  // the step of the ending click still applies
  Bouton[1] = 0;
}

TEST_F(Mouse, EmptySceneOrbitsAboutTheTargetOffset) {
  Decalage = CVector{1, 2, 3};
  Frame();
  EXPECT_FLOAT_EQ(Target.x, 1);
  EXPECT_FLOAT_EQ(Target.z, 3);
  EXPECT_FLOAT_EQ(Camera.z, 3 + 16);
  xMouse = 500, yMouse = 300;
  axMouse = 490, ayMouse = 300;
  Bouton[0] = 1;
  Frame();
  EXPECT_EQ(Scene.CamXDep, 40);
  EXPECT_EQ(POS_XDEPYDEP, 19);
  EXPECT_EQ(MegaBoutonGaucheReleased, -20);
  Bouton[0] = 0;
}

}  // namespace
