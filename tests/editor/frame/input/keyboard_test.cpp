// The keyboard shortcuts: the bone and animation keys, the spray brush and
// object frames, the Command chords with the command line open or closed, the
// spray undo's repeat, the mapping editor's view rectangle, the camera target,
// the face-selection modifiers and the texture-coordinate modes with their
// undo record and the click that ends them.
#include <math.h>
#include <stdlib.h>

#include "editor/tabs/animkeys.h"
#include "input_fixture.h"
#include "modelling/bones/bonetree.h"
#include "scene/anim.h"

namespace {

struct Message {
  int target, message, id, value;
};
std::vector<Message> messages;
void RecordMessage(int target, int message, int id, int value) { messages.push_back({target, message, id, value}); }

class Keyboard : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    messages.clear();
    SendMessageHook = RecordMessage;
  }
  // Presses the keys (as a new press each call) and runs one pass.
  static void Pass(std::initializer_list<int> keys) {
    Press(keys);
    InteractKeyboard();
  }
  // A world object with one face (0, 1, 2) whose corners carry texture
  // coordinates (0.5, 0.5), (1, 0.5) and (0.5, 1), and a fourth vertex off it.
  static CObject3D* MappedTriangle() {
    CObject3D* o = new CObject3D;
    o->Init(4, 1);
    const float uv[4][2] = {{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 1}, {0.25f, 0.25f}};
    for (int i = 0; i < 4; ++i) {
      o->Vertices[i].Stok.Init((float)i, 0, 0);
      o->Vertices[i].Map.x = uv[i][0];
      o->Vertices[i].Map.y = uv[i][1];
    }
    o->Faces[0].Init(0, 1, 2);
    o->Faces[0].tag2 = 1;
    return o;
  }
};

TEST_F(Keyboard, BoneKeyStepsOncePerPressWithinItsRange) {
  for (int i = 0; i < 1030; ++i) Pass({'h', K_RIGHT});
  EXPECT_EQ(KEYFRAMER_KEYNUM, 1023);
  WItem* key = GetPanelItem(GetPanelByName("Bones Edit"), 32);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->value, 1023);
  EXPECT_EQ(TabKeys[K_RIGHT], 0);  // cleared live: held, it does not repeat
  InteractKeyboard();
  EXPECT_EQ(KEYFRAMER_KEYNUM, 1023);

  Pass({'H', K_DELETE});
  EXPECT_EQ(KEYFRAMER_KEYNUM, 0);
  Pass({'h', K_LEFT});
  EXPECT_EQ(KEYFRAMER_KEYNUM, 0);
  EXPECT_EQ(key->value, 0);
  // The arrows of the chord never also move the camera target.
  EXPECT_FLOAT_EQ(Decalage.Norme(), 0);
}

TEST_F(Keyboard, BoneKeyCentresTheTargetOnThePosedObject) {
  struct Case {
    const char* name;
    int vertices;  // 0: an empty object
    bool tree;
    int added;  // added mode: no current world object
    CVector expected;
  };
  const Case cases[] = {
      {"empty object", 0, true, 0, {0, 0, 0}},
      {"posed cube", 8, true, 0, {2, 0, 1}},
      {"no tree: skipped", 8, false, 0, {7, 7, 7}},
      {"no current world object: skipped", 8, true, 1, {7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    CObject3D* o = new CObject3D;
    if (c.vertices) {
      o->Cube(2, 2, 2);
      for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Diffuse.r = 1;  // all on bone 0
    }
    AddWorld(o);
    if (c.tree) {
      CTree* t = new CTree;
      t->Root = new CNode(nullptr, 0);
      t->GrowMatrices(1);
      t->StoreKey(0);
      t->Root->SetTranslate(2, 0, 1);
      t->StoreKey(1);
      Scene.WorldTrees[0] = t;
    }
    Scene.Focus = 0;
    TOGGLE_ADDED = c.added;
    TOGGLE_TRANSLATEBONES = 1;
    KEYFRAMER_KEYNUM = 0;
    Decalage = CVector{7, 7, 7};
    Pass({'h', K_RIGHT});
    EXPECT_EQ(KEYFRAMER_KEYNUM, 1);
    EXPECT_NEAR(Decalage.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(Decalage.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(Decalage.z, c.expected.z, 1e-5f);
  }
}

TEST_F(Keyboard, SprayBrushChordsRepeatAndStayInRange) {
  struct Case {
    const char* name;
    int width;
    float opacity;
    int arrow;
    int passes;
    int expectedWidth;
    float expectedOpacity;
  };
  const Case cases[] = {
      {"narrower at 1 stays 1", 1, 0.5f, K_UP, 3, 1, 0.5f},
      {"wider each pass", 16, 0.5f, K_DOWN, 3, 19, 0.5f},
      {"wider at 64 stays 64", 64, 0.5f, K_DOWN, 2, 64, 0.5f},
      {"fainter stops at 0", 16, 0.015f, K_LEFT, 3, 16, 0.0f},
      {"stronger stops at 1", 16, 0.985f, K_RIGHT, 3, 16, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPRAY_WIDTH = c.width;
    SPRAY_OPACITY = c.opacity;
    Decalage = CVector{0, 0, 0};
    Press({'b', c.arrow});
    for (int i = 0; i < c.passes; ++i) InteractKeyboard();
    Release({'b', c.arrow});
    EXPECT_EQ(SPRAY_WIDTH, c.expectedWidth);
    EXPECT_NEAR(SPRAY_OPACITY, c.expectedOpacity, 1e-6f);
    EXPECT_FLOAT_EQ(Decalage.Norme(), 0);  // cleared in the pass's copy only
  }
}

TEST_F(Keyboard, AnimationKeyFollowsJWithinTheControl) {
  WItem* key = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 3);  // "Key"
  ASSERT_NE(key, nullptr);
  key->second = 2;
  Press({'j', K_PAGEDOWN});
  for (int i = 0; i < 4; ++i) InteractKeyboard();  // held: acts every pass
  EXPECT_EQ(key->value, 2);
  EXPECT_EQ(Anim.key, 2);
  Release({K_PAGEDOWN});
  Press({K_PAGEUP});
  for (int i = 0; i < 4; ++i) InteractKeyboard();
  EXPECT_EQ(key->value, 0);
  EXPECT_EQ(Anim.key, 0);
  EXPECT_FLOAT_EQ(Decalage.Norme(), 0);
}

TEST_F(Keyboard, ObjectFrameStepsWithinItsFrames) {
  CObject3D* o = MappedTriangle();
  o->nKeys = 3;
  AddWorld(o);
  for (int i = 0; i < 5; ++i) Pass({'q', K_RIGHT});
  EXPECT_EQ(o->CurrentKey, 2);
  EXPECT_EQ(o->Modified, 1);
  for (int i = 0; i < 5; ++i) Pass({'Q', K_LEFT});
  EXPECT_EQ(o->CurrentKey, 0);
  o->nKeys = 0;  // no key arrays were made
}

TEST_F(Keyboard, CommandDigitsQueueTheirActions) {
  const int codes[10] = {20, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (int d = 0; d <= 9; ++d) {
    SCOPED_TRACE(d);
    command_act = -1;
    Pass({K_LCOMMAND, '0' + d});
    EXPECT_EQ(command_act, codes[d]);
    EXPECT_EQ(TabKeys['0' + d], 1);  // cleared in the copy: a held digit sets it again
    Release({K_LCOMMAND, '0' + d});
  }
}

TEST_F(Keyboard, CommandLineLeavesOnlyTheUndo) {
  CObject3D* o = MappedTriangle();
  AddWorld(o);
  backup_undo(40045, 0);
  FinishUndoLines();
  o->Coo.x += 1;
  TABCOMMAND = 1;
  Pass({K_LCOMMAND, '5'});
  EXPECT_EQ(command_act, -1);
  Release({'5'});
  Pass({'Z'});
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_FLOAT_EQ(o->Coo.x, 0);
  EXPECT_EQ(TabKeys['Z'], 0);
  EXPECT_EQ(TabKeys['z'], 0);
}

TEST_F(Keyboard, HeldUndoWhileSprayingRepeatsEveryFifteenPasses) {
  const int slot = 3, side = 16;
  TextureSlot& t = Scene.Textures[slot];
  t.Width = t.Height = side;
  t.Pixels = (unsigned char*)calloc(side * side, 4);
  t.Present = 1;
  std::vector<unsigned char> rgba(side * side * 4, 0);
  Render.CreateTexture(slot, side, side, (char*)rgba.data(), side, side, 0);
  undo_spray_mgr& m = undo_manager[slot][0];
  m.slot = slot;
  m.bytesPerPixel = 4;
  m.width = m.height = side;
  m.base = (unsigned char*)calloc(side * side, 4);
  for (int k = 0; k < 5; ++k) {
    SprayStroke* s = new SprayStroke{0, k, k, 2, 2, (unsigned char*)calloc(4, 4), nullptr, m.last};
    (m.last ? m.last->next : m.first) = s;
    m.last = s;
    ++m.count;
  }
  SPRAY_MANIA = 1;
  Press({K_LCOMMAND, 'z'});
  std::vector<int> undone;
  for (int pass = 1; pass <= 31; ++pass) {
    const int before = m.count;
    InteractKeyboard();
    if (m.count < before) undone.push_back(pass);
  }
  EXPECT_EQ(undone, (std::vector<int>{1, 16, 31}));
  Release({'z'});
  InteractKeyboard();
  EXPECT_EQ(UNDO_SPRAY_MANIA, 0);

  m.release();
  Render.FreeTexture(slot);
  free(t.Pixels);
  t.Pixels = nullptr;
  t.Width = t.Height = 0;
  t.Present = 0;
}

TEST_F(Keyboard, UndoOfTheQuickTransformRecord) {
  CObject3D* o = MappedTriangle();
  AddWorld(o);
  ADDSCRIPT("SELECTED", 0);
  backup_undo(616616, 0);
  FinishUndoLines();
  o->Vertices[0].Stok.x = 9;
  Pass({K_LCOMMAND, 'z'});
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_FLOAT_EQ(Scene.World[0]->Vertices[0].Stok.x, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 0"}));
}

TEST_F(Keyboard, SelectAllTakesTheShownObjectsOfTheTable) {
  for (int i = 0; i < 3; ++i) AddWorld(PlacedBox({(float)i, 0, 10}, 1, i));
  Scene.GroupMasks[0] = 1 | 4;  // group 1 hidden
  Pass({K_LCOMMAND, 'a'});
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(WorldObjectSelected[1], 0);
  EXPECT_EQ(WorldObjectSelected[2], 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"ALLWORLD"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].id, 40179);
  EXPECT_EQ(messages[0].value, 3);
  EXPECT_EQ(TabKeys['a'], 0);

  Release({'a'});
  Pass({'q'});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WorldObjectSelected[i], 0);
}

TEST_F(Keyboard, SelectAllInVertexModeTagsEveryVertex) {
  CObject3D* o = MappedTriangle();
  AddWorld(o);
  Scene.VertexTagsMode = 1;
  Pass({K_LCOMMAND, 'A'});
  for (int i = 0; i < o->nVertices; ++i) EXPECT_NE(o->Vertices[i].tag, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(Keyboard, NextAndPreviousObjectStayInTheTable) {
  struct Case {
    int focus;
    int arrow;
    int expected;
    int expectedOld;
  };
  const Case cases[] = {
      {0, K_UP, 0, -5}, {0, K_LEFT, 0, -5}, {2, K_DOWN, 2, -5}, {2, K_RIGHT, 2, -5},
      {0, K_DOWN, 1, 0}, {2, K_UP, 1, 2},
  };
  for (int i = 0; i < 3; ++i) AddWorld(PlacedBox({(float)i, 0, 10}, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.focus << " " << c.arrow);
    Scene.Focus = c.focus;
    Scene.FocusOld = -5;
    Pass({K_LCOMMAND, c.arrow});
    EXPECT_EQ(Scene.Focus, c.expected);
    EXPECT_EQ(Scene.FocusOld, c.expectedOld);
    EXPECT_EQ(TabKeys[c.arrow], 0);
    Release({K_LCOMMAND});
  }
  EXPECT_FLOAT_EQ(Decalage.Norme(), 0);
}

TEST_F(Keyboard, MapperZoomNeverShrinksBelowOneHundredth) {
  MAPPEREDIT_MANIA = 1;
  MAPPEREDIT_XY1[0] = 0.2f, MAPPEREDIT_XY1[1] = 0.4f;
  MAPPEREDIT_XY2[0] = 0.7f, MAPPEREDIT_XY2[1] = 0.45f;
  for (int i = 0; i < 200; ++i) {
    Pass({'z', K_PAGEDOWN});
    EXPECT_GE(MAPPEREDIT_XY2[0] - MAPPEREDIT_XY1[0], 0.01f);
    EXPECT_GE(MAPPEREDIT_XY2[1] - MAPPEREDIT_XY1[1], 0.01f);
  }
  // Made square after each step.
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY2[0] - MAPPEREDIT_XY1[0], MAPPEREDIT_XY2[1] - MAPPEREDIT_XY1[1]);
  EXPECT_LT(MAPPEREDIT_XY2[0] - MAPPEREDIT_XY1[0], 0.0112f);
  EXPECT_EQ(TabKeys[K_PAGEDOWN], 0);
}

TEST_F(Keyboard, MapperViewMovesAndZoomsOut) {
  MAPPEREDIT_MANIA = 1;
  Pass({'Z', K_RIGHT});
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY1[0], 0.05f);
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY2[0], 1.05f);
  Pass({K_UP});
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY1[1], -0.05f);
  Pass({K_PAGEUP});
  EXPECT_NEAR(MAPPEREDIT_XY1[0], 0.0f, 1e-6f);
  EXPECT_NEAR(MAPPEREDIT_XY2[0], 1.1f, 1e-6f);
  EXPECT_NEAR(MAPPEREDIT_XY2[1] - MAPPEREDIT_XY1[1], 1.1f, 1e-6f);
  // Both page keys end the chord.
  Pass({K_PAGEUP, K_PAGEDOWN});
  EXPECT_EQ(TabKeys['Z'], 0);
  EXPECT_NEAR(MAPPEREDIT_XY2[0], 1.1f, 1e-6f);
}

TEST_F(Keyboard, MapperReturnAndSpace) {
  CObject3D* o = MappedTriangle();
  AddWorld(o);
  MAPPEREDIT_MANIA = 1;
  o->Vertices[0].tag = o->Vertices[1].tag = 1;
  MAPPEREDIT_XY1[0] = 0.3f;
  Pass({K_RETURN});
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY1[0], 0);
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY2[0], 1);
  Release({K_RETURN});
  // Two tagged vertices span only u: the box is too flat to fit.
  Pass({K_SPACE});
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY2[1], 1);
  o->Vertices[2].tag = 1;
  Pass({K_SPACE});
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY1[0], 0.5f);
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY1[1], 0.5f);
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY2[0], 1);
  EXPECT_FLOAT_EQ(MAPPEREDIT_XY2[1], 1);
}

TEST_F(Keyboard, ArrowsMoveTheTargetUnlessAChordLetterIsHeld) {
  struct Case {
    const char* name;
    int letter;  // 0 none
    int pivot;
    CVector expected;
  };
  const Case cases[] = {
      {"free", 0, -1, {0.1f, -0.1f, 0.1f}},
      {"x held", 'x', -1, {0, 0, 0}},
      {"Z held", 'Z', -1, {0, 0, 0}},
      {"bone pivot selected", 0, 2, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decalage = CVector{0, 0, 0};
    SELECTED_PIVOT = c.pivot;
    if (c.letter) Press({c.letter});
    Pass({K_RIGHT, K_UP, K_PAGEUP});
    EXPECT_NEAR(Decalage.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(Decalage.y, c.expected.y, 1e-6f);
    EXPECT_NEAR(Decalage.z, c.expected.z, 1e-6f);
    memset(TabKeys, 0, sizeof TabKeys);
  }
}

TEST_F(Keyboard, FaceSelectionModifiers) {
  struct Case {
    const char* name;
    bool faces, shift, control, bend;
    int single, element, add;  // -1: left as it was (9)
  };
  const Case cases[] = {
      {"nothing", true, false, false, false, 0, 0, -1},
      {"control", true, false, true, false, 0, 1, 0},
      {"shift and control", true, true, true, false, 0, 1, 1},
      {"shift", true, true, false, false, 1, 0, -1},
      {"bending: shift adds to elements", true, true, false, true, -1, 1, 1},
      {"outside face mode", false, true, true, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene.FacesMode = c.faces;
    GEOMETRY_BLENDING = c.bend;
    TOGGLE_SELECTSINGLEFACE = 9;
    TOGGLE_SELECTELEMENT = c.bend ? 1 : 9;
    TOGGLE_SELECTELEMENT_ADD = 9;
    memset(TabKeys, 0, sizeof TabKeys);
    if (c.shift) Press({K_LSHIFT});
    if (c.control) Press({K_LCONTROL});
    Pass({K_SPACE});
    EXPECT_EQ(TOGGLE_SELECTGROUPFACES, c.faces ? 1 : 0);
    EXPECT_EQ(TOGGLE_SELECTSINGLEFACE, c.single < 0 ? 9 : c.single);
    EXPECT_EQ(TOGGLE_SELECTELEMENT, c.element);
    EXPECT_EQ(TOGGLE_SELECTELEMENT_ADD, c.add < 0 ? 9 : c.add);
  }
  GEOMETRY_BLENDING = 0;
  Scene.FacesMode = 0;
}

// Fading out, the command line has let the keys go: the chords act as with
// the line closed; fading in, the line has them as when it is open.
TEST_F(Keyboard, AFadingOutCommandLineLeavesTheChordsToTheFrame) {
  const struct {
    const char* name;
    int command;
    float direction;
    int act, extrude;
  } cases[] = {{"closed", 0, 0, 15, 38}, {"fading out", -1, -1, 15, 38}, {"fading in", -1, 1, -1, -1},
               {"open", 1, 0, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TABCOMMAND = c.command;
    INCALPHACOMMAND = c.direction;
    command_act = -1;
    Pass({K_LCOMMAND, '5'});
    EXPECT_EQ(command_act, c.act);
    memset(TabKeys, 0, sizeof TabKeys);
    Scene.FacesMode = 1;
    command_act = -1;
    Pass({'E'});
    EXPECT_EQ(command_act, c.extrude);
    memset(TabKeys, 0, sizeof TabKeys);
    Scene.FacesMode = 0;
  }
  TABCOMMAND = 0;
  INCALPHACOMMAND = 0;
}

TEST_F(Keyboard, ExtrudeInFaceOrVertexModeWithTheCommandLineClosed) {
  struct Case {
    int faces, vertices, command;
    int expected;
  };
  const Case cases[] = {{1, 0, 0, 38}, {0, 1, 0, 38}, {0, 0, 0, -1}, {1, 0, 1, -1}};
  for (const Case& c : cases) {
    Scene.FacesMode = c.faces;
    Scene.VertexTagsMode = c.vertices;
    TABCOMMAND = c.command;
    command_act = -1;
    Pass({'E'});
    EXPECT_EQ(command_act, c.expected);
    memset(TabKeys, 0, sizeof TabKeys);
  }
}

TEST_F(Keyboard, TextureCoordinateModesMoveTheSelectedFacesCorners) {
  struct Case {
    const char* name;
    int key;
    int dx, dy;
    float u1, v1;  // vertex 1, from (1, 0.5)
  };
  const Case cases[] = {
      {"translation", 't', 10, -5, 1.2f, 0.4f},
      {"scaling", 'S', 10, 50, 1.1f, 0.5f},
      // 100 pixels turn a quarter: (0.5, 0) about (0.5, 0.5) becomes (0, -0.5).
      {"rotation", 'r', 100, 0, 0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    ResetUndoAndEditLog();
    CObject3D* o = MappedTriangle();
    AddWorld(o);
    Scene.Focus = 0;
    Scene.FacesMode = 1;
    xMouse = 100, yMouse = 100;
    Pass({c.key});
    EXPECT_EQ(TabKeys[c.key], 0);
    xMouse += c.dx, yMouse += c.dy;
    InteractKeyboard();
    EXPECT_NEAR(o->Vertices[1].Map.x, c.u1, 1e-5f);
    EXPECT_NEAR(o->Vertices[1].Map.y, c.v1, 1e-5f);
    // The vertex off the selected face keeps its coordinates.
    EXPECT_FLOAT_EQ(o->Vertices[3].Map.x, 0.25f);
    EXPECT_EQ(o->Modified, 1);
    MODE_EDIT_TRANSLATION = MODE_EDIT_ROTATION = MODE_EDIT_SCALING = 0;
  }
  Scene.FacesMode = 0;
}

TEST_F(Keyboard, TextureCoordinateModeUndoesWithoutTouchingTheLog) {
  CObject3D* o = MappedTriangle();
  AddWorld(o);
  Scene.FacesMode = 1;
  ADDSCRIPT("SELECTED", 0);
  xMouse = 100;
  Pass({'t'});
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 0"}));  // no "FACES DEL"
  xMouse = 150;
  InteractKeyboard();
  EXPECT_NEAR(Scene.World[0]->Vertices[1].Map.x, 2.0f, 1e-5f);
  // A click ends the translation.
  Bouton[0] = 1;
  InteractKeyboard();
  Pass({K_LCOMMAND, 'z'});
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_FLOAT_EQ(Scene.World[0]->Vertices[1].Map.x, 1.0f);
  EXPECT_EQ(Log(), (std::vector<std::string>{"SELECTED 0"}));
  Scene.FacesMode = 0;
}

TEST_F(Keyboard, AClickEndsTheModesAndOnlyATranslationConsumesIt) {
  struct Case {
    int key;
    int* mode;
    int buttonAfter;
  };
  const Case cases[] = {{'t', &MODE_EDIT_TRANSLATION, 0}, {'r', &MODE_EDIT_ROTATION, 1}, {'s', &MODE_EDIT_SCALING, 1}};
  AddWorld(MappedTriangle());
  Scene.FacesMode = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE((char)c.key);
    Pass({c.key});
    EXPECT_EQ(*c.mode, 1);
    Bouton[0] = 1;
    InteractKeyboard();
    EXPECT_EQ(*c.mode, 0);
    EXPECT_EQ(Bouton[0], c.buttonAfter);
    Bouton[0] = 0;
  }
  Scene.FacesMode = 0;
}

TEST_F(Keyboard, ScriptEditorLeavesOnlyThePanelsKeys) {
  CObject3D* o = MappedTriangle();
  AddWorld(o);
  backup_undo(40045, 0);
  FinishUndoLines();
  edscript = 1;
  Pass({K_LCOMMAND, 'z', 'h', K_RIGHT, '3'});
  EXPECT_EQ(nb_Undo, 1);
  EXPECT_EQ(KEYFRAMER_KEYNUM, 0);
  EXPECT_EQ(command_act, -1);
  Release({K_LCOMMAND, 'z', 'h', '3'});
  InteractKeyboard();
  EXPECT_FLOAT_EQ(Decalage.Norme(), 0);
  EXPECT_EQ(TabKeys[K_RIGHT], 1);
}

}  // namespace
