// The view's mode handlers: the edit and play drags, the texture drop, the
// bone mode's pivot pick and object switch, the light selection and posing,
// and the highest vertex of an object.
#include <string.h>

#include <string>
#include <vector>

#include "editor/core/undo/undo.h"  // ResetUndoAndEditLog
#include "editor/dialogs/bridges.h"
#include "editor/selection/edition.h"
#include "editor/state/editlog.h"
#include "editor/state/extra_clones.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_vprims.h"
#include "editor/state/hooks_interface.h"
#include "editor/state/interface.h"
#include "editor/text/shaderhost.h"
#include "modelling/bones/bonetree.h"
#include "platform/kit/window.h"
#include "view_fixture.h"

namespace edition_test {

std::vector<int> shownKeys;
void ShowKey(int key) { shownKeys.push_back(key); }

int FacesOfTexture(const CObject3D* o, int slot) {
  int n = 0;
  for (int i = 0; i < o->nFaces; ++i) n += o->Faces[i].nT == slot;
  return n;
}

class Handlers : public ViewTest {
 protected:
  float rightWidth = 0, nodeCube = 0;
  int rightShown = 0;

  void SetUp() override {
    ViewTest::SetUp();
    ResetUndoAndEditLog();
    DialogCallsClear();
    shownKeys.clear();
    LightParamCHook = LightParamC;
    BoneKeyShownHook = ShowKey;
    rightWidth = SIZE_RIGHT_WINDOW;
    rightShown = TOGGLE_SHOWRIGHTWINDOW;
    nodeCube = Scene.NodeCubeSize;
    TOGGLE_SHOWRIGHTWINDOW = 0;
    Scene.CamXDep = Scene.CamYDep = 0;
    Scene.PickViewSize[0] = Scene.PickViewSize[1] = -1;
    ANIM = 0;
    MAINSEL = 0;
    DOUBLECLIC = 0;
    activated = 0;
    actMegaBoutonGauche = 0;
    SELECTED_PIVOT = PREV_SELECTED_PIVOT = -1;
    KEYFRAMER_KEYNUM = 0;
    TAG_DRAW_TOOLTIP = 0;
    kit::ShowToolTip("", 0, 0);
    memset(Render.lights, 0, sizeof Render.lights);
  }
  void TearDown() override {
    LightParamCHook = nullptr;
    BoneKeyShownHook = nullptr;
    SIZE_RIGHT_WINDOW = rightWidth;
    TOGGLE_SHOWRIGHTWINDOW = rightShown;
    Scene.NodeCubeSize = nodeCube;
    Scene.PickViewSize[0] = Scene.PickViewSize[1] = -1;
    Scene.LightsMode = 0;
    Scene.nbLights = 0;
    Render.lightCount = 0;
    DOUBLECLIC = 0;
    ANIM = 0;
    SELECTED_PIVOT = PREV_SELECTED_PIVOT = -1;
    KEYFRAMER_KEYNUM = 0;
    actMegaBoutonGauche = 0;
    DialogCallsClear();
    ResetUndoAndEditLog();
    ViewTest::TearDown();
  }

  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }
  // A released click at (x, y) in the bone mode's sense.
  static void ReleasedClick(int x, int y) {
    xMouse = x;
    yMouse = y;
    actMegaBoutonGauche = 1;
    MegaBoutonGaucheReleased = 0;
    Bouton[0] = 1;
  }
  // A box at (0, 0, 10) with a two-bone tree whose root pivot lies at its
  // centre, picked by a marker cube of side 2.
  static CObject3D* BonedBox(int key) {
    CObject3D* o = PlacedBox({0, 0, 10}, 2);
    o->CurrentKey = key;
    const int n = AddWorld(o);
    CTree* tree = new CTree;
    tree->Root = new CNode(nullptr, 0);
    CNode* child = new CNode(tree->Root, 1);
    child->Pivot = CVector{0, 0.5f, 0};
    tree->Root->Add(child);
    Scene.WorldTrees[n] = tree;
    Scene.NodeCubeSize = 2 / (0.1f * o->CalculateRadius());
    return o;
  }
};

// A left drag turns the orbit four units a pixel while the view may take the
// mouse; the release ends the drag as a click.
TEST_F(Handlers, EditDragTurnsTheOrbitUnlessSomethingElseHoldsTheMouse) {
  struct Case {
    const char* what;
    int space, drop, gizmo, windows;
    int turnX, turnY, drag;
  } cases[] = {
      {"free", 0, 0, 0, 0, 40, -20, 14},
      {"space held", 1, 0, 0, 0, 0, 0, 0},
      {"texture dragged", 0, 1, 0, 0, 0, 0, 0},
      {"gizmo", 0, 0, 1, 0, 0, 0, 0},
      {"tool window moved", 0, 0, 0, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetModes();
    Scene.CamXDep = Scene.CamYDep = 0;
    POS_XDEPYDEP = 0;
    TabKeys[32] = c.space;
    MAINSEL = (unsigned char)c.gizmo;
    MOVING_SUBWINDOWS = c.windows;
    xMouse = 500, yMouse = 400;
    Bouton[0] = 1;
    Edition();  // the press
    DROP_TEXTURE = c.drop;
    xMouse = 510, yMouse = 395;
    Edition();  // one moved step
    EXPECT_EQ(Scene.CamXDep, c.turnX);
    EXPECT_EQ(Scene.CamYDep, c.turnY);
    EXPECT_EQ(POS_XDEPYDEP, c.drag);
    if (c.turnX) {
      EXPECT_EQ(PREVIOUS_CLICK, 9);
      EXPECT_EQ(MegaBoutonGaucheReleased, -20);
      Bouton[0] = 0;
      Edition();  // the release
      EXPECT_EQ(ENTERMOVING, 0);
      EXPECT_EQ(SELECTION, 1);
    }
    MAINSEL = 0;
    DROP_TEXTURE = 0;
  }
}

// While the animation plays the right button orbits and the left does not.
TEST_F(Handlers, PlayDragTurnsTheOrbitWithTheRightButtonOnly) {
  for (int button : {0, 1}) {
    SCOPED_TRACE(button);
    ResetModes();
    ANIM = 1;
    Scene.CamXDep = Scene.CamYDep = 0;
    POS_XDEPYDEP = 0;
    xMouse = 500, yMouse = 400;
    Bouton[button] = 1;
    Animation();
    EXPECT_EQ(ENTERMOVING, button);
    EXPECT_EQ(PREVIOUS_CLICK, button ? 10 : 0);
    xMouse = 503, yMouse = 402;
    Animation();
    EXPECT_EQ(Scene.CamXDep, button ? 12 : 0);
    EXPECT_EQ(Scene.CamYDep, button ? 8 : 0);
    EXPECT_EQ(POS_XDEPYDEP, button ? 13 : 0);
    Bouton[button] = 0;
    Animation();
    EXPECT_EQ(ENTERMOVING, 0);
  }
}

// A texture released over the view goes to the flat side of the world box
// under the mouse; an added object or no face takes nothing.
TEST_F(Handlers, TextureDropPaintsTheCoplanarSideOfAWorldObjectOnly) {
  struct Case {
    const char* what;
    bool added;
    int x;
    int painted;
  } cases[] = {{"world face", false, 512, 2}, {"added object", true, 512, 0}, {"no face", false, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    ResetModes();
    CObject3D* world = PlacedBox({0, 0, 20}, 2);
    world->Modified = 0;
    AddWorld(world);
    if (c.added) AddAdded(PlacedBox({0, 0, 10}, 2));
    RENDER_SELECTED_TEXTURE = 7;
    DROP_TEXTURE = 1;
    xMouse = c.x;
    yMouse = VIEW_H / 2;
    Edition();
    EXPECT_EQ(DROP_TEXTURE, 0);
    EXPECT_EQ(FacesOfTexture(world, 7), c.painted);
    EXPECT_EQ(world->Modified, c.painted ? 1 : 0);
    for (int i = 0; i < world->nFaces; ++i) EXPECT_EQ(world->Faces[i].tag2, 0);
  }
}

// Light selection: the first light under the mouse, logged once per change;
// a double click opens its dialog; a miss leaves none selected.
TEST_F(Handlers, LightsAreSelectedLoggedOnceAndOpenedByADoubleClick) {
  Render.lightCount = 2;
  Render.lights[0].pos[0] = 3, Render.lights[0].pos[2] = 5;  // pixel x 819
  Render.lights[1].pos[2] = 5;                               // the view's centre
  struct Step {
    int x, doubleClick;
    bool hit;
    int selected, lines, dialogs;
  } steps[] = {
      {512, 0, true, 1, 1, 0},  {512, 0, true, 1, 1, 0}, {512, 1, true, 1, 1, 1},
      {819, 0, true, 0, 2, 1},  {100, 0, false, -1, 2, 1}, {819, 0, true, 0, 3, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "x " << s.x << " double " << s.doubleClick);
    xMouse = s.x;
    yMouse = VIEW_H / 2;
    DOUBLECLIC = s.doubleClick;
    EXPECT_EQ(SelectLights(), s.hit);
    EXPECT_EQ(SelectedLight, s.selected);
    EXPECT_EQ(nScriptEdit_Log, s.lines);
    EXPECT_EQ(DOUBLECLIC, 0);
    ASSERT_EQ(DialogCallCount(), s.dialogs);
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTLIGHT 1", "SELECTLIGHT 0", "SELECTLIGHT 0"}));
  const DialogCall* call = DialogCallAt(0);
  ASSERT_NE(call, nullptr);
  EXPECT_STREQ(call->bridge, "LightParamC");
  EXPECT_EQ(call->args[0], 1);
}

// Light posing needs the current object under the mouse, in either table.
TEST_F(Handlers, LightsArePosedOnTheCurrentObjectOnly) {
  struct Case {
    bool added;
    int focus;
    int lights;
    const char* tooltip;
  } cases[] = {{false, 0, 1, "POSE LIGHT"}, {true, 0, 1, "POSE LIGHT ADDED"}, {false, 1, 0, ""}, {false, -1, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "added " << c.added << " focus " << c.focus);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    ResetModes();
    Scene.nbLights = 0;
    Render.lightCount = 0;
    kit::ShowToolTip("", 0, 0);
    TOGGLE_ADDED = c.added;
    for (int k = 0; k < 2; ++k) {
      CObject3D* box = PlacedBox({k ? 5.0f : 0.0f, 0, 10}, 2);
      c.added ? AddAdded(box) : AddWorld(box);
    }
    Scene.Focus = c.focus;
    SELECTION = 1;
    Bouton[0] = 1;
    PoseLights();
    EXPECT_EQ(SELECTION, 0);
    EXPECT_EQ(Render.lightCount, c.lights);
    EXPECT_STREQ(kit::ToolTipText(), c.tooltip);
    EXPECT_EQ(Bouton[0], c.lights ? 0 : 1);
  }
}

// The bone mode: a released click picks the pivot under the mouse and names
// it; elsewhere it makes the object under the mouse current and hands the
// bone key over; the multiple selection toggles that object instead.
TEST_F(Handlers, BoneModePicksPivotsOrSwitchesAndTogglesObjects) {
  BonedBox(5);
  Scene.Focus = 0;
  ReleasedClick(512, VIEW_H / 2);
  Trees();
  EXPECT_EQ(SELECTED_PIVOT, 0);
  EXPECT_STREQ(kit::ToolTipText(), "node0");
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(Bouton[0], 1);
  EXPECT_EQ(Scene.PickViewSize[0], VIEW_W);

  // A second box with its own tree and key; the click misses every pivot.
  CObject3D* first = Scene.World[0];
  CObject3D* second = BonedBox(9);
  second->Coo = CVector{3, 0, 10};
  KEYFRAMER_KEYNUM = 4;
  ReleasedClick(665, VIEW_H / 2);
  Trees();
  EXPECT_EQ(SELECTED_PIVOT, -1);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(TAG_DRAW_TOOLTIP, 1);
  EXPECT_EQ(first->CurrentKey, 4);
  EXPECT_EQ(KEYFRAMER_KEYNUM, 9);
  EXPECT_EQ(shownKeys, std::vector<int>{9});

  // Multiple selection: the pivot under the mouse is never taken; the object
  // under the mouse is toggled on and off.
  TOGGLE_SELECTION = 1;
  Scene.Focus = 0;
  for (int want : {1, 0}) {
    ReleasedClick(512, VIEW_H / 2);
    Trees();
    EXPECT_EQ(SELECTED_PIVOT, -1);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(WorldObjectSelected[0], want);
  }
  EXPECT_EQ(WorldObjectSelected[1], 0);
}

// The bone mode leaves the click alone without a released click, over the
// panel column, or in an element mode; only in its own place does it take the
// mouse for the frame.
TEST_F(Handlers, BoneModeIgnoresClicksItDoesNotOwn) {
  struct Case {
    const char* what;
    int x, released, panel, faces;
  } cases[] = {{"no release", 512, 0, 0, 0}, {"over the panels", 900, 1, 1, 0}, {"face mode", 512, 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    ResetModes();
    BonedBox(0);
    TOGGLE_SHOWRIGHTWINDOW = c.panel;
    SIZE_RIGHT_WINDOW = 240;
    Scene.FacesMode = c.faces;
    SELECTED_PIVOT = -1;
    activated = 0;
    ReleasedClick(c.x, VIEW_H / 2);
    actMegaBoutonGauche = c.released;
    Trees();
    EXPECT_EQ(SELECTED_PIVOT, -1);
    EXPECT_EQ(Bouton[0], 1);
    EXPECT_EQ(activated, !c.panel && !c.faces ? 1 : 0);
  }
  Scene.FacesMode = 0;
}

TEST_F(Handlers, HighestVertexStartsBelowEveryScene) {
  CObject3D* empty = Scene.World[AddWorld(new CObject3D)];
  CObject3D* deep = Scene.World[AddWorld(PixelMesh({{0, 0}, {1, 1}}))];
  deep->Vertices[0].Stok.y = deep->Vertices[1].Stok.y = -20000;
  CObject3D* box = Scene.World[AddWorld(PlacedBox({0, 50, 0}, 4))];  // local y from -2 to 2
  EXPECT_EQ(MaxYObj(nullptr), -10000);
  EXPECT_EQ(MaxYObj(empty), -10000);
  EXPECT_EQ(MaxYObj(deep), -10000);
  EXPECT_FLOAT_EQ(MaxYObj(box), 2);
}

}  // namespace edition_test
