// The keys the frame serves: the object banks, the shadow method, selection
// cycling, copy and paste, the selection-mode chords, the command-line fade,
// the object list and bank browser, and what the open script editor stops.
#include <memory>
#include <string>

#include "drawing_fixture.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/frame/framekeys.h"
#include "editor/commands/placement.h"
#include "editor/text/clipboard.h"
#include "scene/effectslots.h"
#include "scene/secondaryscene.h"

namespace drawing_test {
namespace {

enum {
  KEY_TAB = 9,
  KEY_F7 = 266,
  KEY_F8 = 267,
  KEY_F9 = 268,
  KEY_LSHIFT = 329,
  KEY_RSHIFT = 330,
  KEY_LCONTROL = 332,
  KEY_LCOMMAND = 338,
};

class FrameKeysTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    LOCAL_CREATE_OBJECT = CVector{0, 0, 0};
    PGEdit = PGDefault;
  }
  static void Upkeep() {
    bool idle = false;
    FrameUpkeep(&idle);
  }
};

TEST_F(FrameKeysTest, RightShiftWithTwoAndFourCreatesFromTheFourthBank) {
  Bank_Object[1] = MakeCube("BANK2", 1);
  Bank_Object[3] = MakeCube("BANK4", 3);
  Scene.Focus = AddWorld(MakeCube("W", 1));
  Scene.World[0]->Coo = CVector{5, 0, 0};
  LOCAL_CREATE_OBJECT = CVector{0.5f, 0, 0};
  Scene.CamZoom = 30;
  const int records = nb_Undo, lines = nScriptEdit_Log;
  TabKeys[KEY_RSHIFT] = TabKeys['2'] = TabKeys['4'] = 1;
  BankKeys();
  EXPECT_EQ(BANK_OBJ_NUMBER, 3);
  ASSERT_EQ(Scene.nbWorld, 2);
  CObject3D* made = Scene.World[1];
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->nFaces, Bank_Object[3]->nFaces);
  EXPECT_EQ(made->Status, 2);
  EXPECT_FLOAT_EQ(made->Coo.x, 5.5f);  // the creation point on the current object
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_FLOAT_EQ(Scene.CamZoom, 10.0f);
  EXPECT_EQ(Last("tooltip"), "CREATE FROM BANK 4");
  EXPECT_EQ(TabKeys[KEY_RSHIFT], 0);
  EXPECT_EQ(TabKeys['4'], 1);
  // The bank keys take no undo record and write no log line.
  EXPECT_EQ(nb_Undo, records);
  EXPECT_EQ(nScriptEdit_Log, lines);
}

TEST_F(FrameKeysTest, AnEmptyBankCreatesNothing) {
  TabKeys[KEY_RSHIFT] = TabKeys['1'] = 1;
  BankKeys();
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(BANK_OBJ_NUMBER, 0);
  EXPECT_EQ(Last("infos"), "There is nothing to do with your selection.");
  EXPECT_EQ(TabKeys[KEY_RSHIFT], 1);  // stays down
}

TEST_F(FrameKeysTest, LeftShiftWithADigitStoresTheCurrentObject) {
  CObject3D* world = MakeCube("W", 2);
  world->Coo = CVector{1, 2, 3};
  world->Status = 2;
  Scene.Focus = AddWorld(world);
  Bank_Object[0] = MakeCube("OLD", 1);
  TabKeys[KEY_LSHIFT] = TabKeys['1'] = 1;
  BankKeys();
  ASSERT_NE(Bank_Object[0], nullptr);
  EXPECT_STREQ(Bank_Object[0]->Name, "W");
  EXPECT_EQ(Bank_Object[0]->Status, 0);  // stored facing the other way
  EXPECT_FLOAT_EQ(Bank_Object[0]->Coo.x, 0);
  EXPECT_EQ(Last("tooltip"), "GET FOR BANK 1");
  EXPECT_EQ(TabKeys[KEY_LSHIFT], 0);
}

TEST_F(FrameKeysTest, ThePlacementFollowsTheGeneratorParameters) {
  CObject3D* o = MakeCube("W", 2);  // y from -1 to 1 around its position
  o->Coo = CVector{1, 10, 2};
  LOCAL_CREATE_OBJECT = CVector{0.5f, 0.5f, 0.5f};
  struct Case {
    const char* name;
    bool current;
    int added, application, dy;
    CVector at;
  } cases[] = {
      {"no current object", false, 0, 0, 4, {0.5f, 0.5f, 0.5f}},
      {"on the object", true, 0, 0, 4, {1.5f, 10.5f, 2.5f}},
      {"under its top, dy 5 halves to 2", true, 0, 1, 5, {1.5f, 9.5f, 2.5f}},
      {"on its bottom", true, 0, 2, 4, {1.5f, 11.5f, 2.5f}},
      {"added mode with a world index", true, 1, 0, 4, {0.5f, 0.5f, 0.5f}},
  };
  AddWorld(o);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene.Focus = c.current ? 0 : -1;
    TOGGLE_ADDED = c.added;
    PGEdit.application = c.application;
    PGEdit.dy = c.dy;
    const CVector p = ProcessGenerateParameters();
    EXPECT_FLOAT_EQ(p.x, c.at.x);
    EXPECT_FLOAT_EQ(p.y, c.at.y);
    EXPECT_FLOAT_EQ(p.z, c.at.z);
  }
}

// A scene drawing with the editor scene's effects, as a loaded secondary scene.
class SecondaryEffects {
 public:
  SecondaryEffects() : scene(new QEL) {
    slot.scene = scene.get();
    Scene.registerSecondaryScene(&slot);
    Mark();
  }
  void Mark() {
    for (auto& e : scene->SceneEffects) e = &marker;
  }
  ~SecondaryEffects() {
    Scene.deleteSecondaryScene(&slot);
    for (auto& e : scene->SceneEffects) e = nullptr;
  }
  bool Copied() const {
    for (int k = 0; k < SCENE_EFFECTS; ++k)
      if (k != FX_SEL_WATER_1 && k != FX_RESERVED_160 && scene->SceneEffects[k] != Scene.SceneEffects[k]) return false;
    return true;
  }
  bool Untouched() const {
    for (auto* e : scene->SceneEffects)
      if (e != &marker) return false;
    return true;
  }

 private:
  std::unique_ptr<QEL> scene;
  SecondaryScene slot;
  CVertexBuffer marker;
};

TEST_F(FrameKeysTest, TheShadowMethodKeysAtTheEnds) {
  SecondaryEffects other;
  struct Case {
    const char* name;
    int method, built;
    bool shift;
    int after;
    bool copied, clock;
  } cases[] = {
      {"F7 at 3 still copies the effect tables", 3, 1, false, 3, true, false},
      {"F7 at 3 with a method not built restarts the clock", 3, 0, false, 3, true, true},
      {"Shift+F7 at 0 changes nothing", 0, 1, true, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    other.Mark();
    Scene.shadowsMethod = c.method;
    for (auto& b : Scene.effectsBuiltFor) b = (unsigned char)c.built;
    prevdt = -1;
    TabKeys[KEY_F7] = 1;
    TabKeys[KEY_LSHIFT] = c.shift ? 1 : 0;
    Upkeep();
    EXPECT_EQ(Scene.shadowsMethod, c.after);
    EXPECT_EQ(TabKeys[KEY_F7], 0);
    EXPECT_EQ(other.Copied(), c.copied);
    if (!c.copied) EXPECT_TRUE(other.Untouched());
    EXPECT_EQ(prevdt == now, c.clock);
  }
  Scene.shadowsMethod = 0;
  for (auto& b : Scene.effectsBuiltFor) b = 0;
}

TEST_F(FrameKeysTest, TabWrapsBothWays) {
  for (int i = 0; i < 3; ++i) AddWorld(MakeCube("W", 1));
  struct Case {
    const char* name;
    int from, previous;
    bool shift, control;
    int to, previousAfter;
  } cases[] = {
      {"last to first", 2, 1, false, false, 0, 2},
      {"first back to last", 0, 1, true, false, 2, 0},
      {"one on", 0, 2, false, false, 1, 0},
      {"control swaps", 2, 0, false, true, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene.Focus = c.from;
    Scene.FocusOld = c.previous;
    TabKeys[KEY_TAB] = 1;
    TabKeys[KEY_LSHIFT] = c.shift;
    TabKeys[KEY_LCONTROL] = c.control;
    SelectionCycling();
    EXPECT_EQ(Scene.Focus, c.to);
    EXPECT_EQ(Scene.FocusOld, c.previousAfter);
    EXPECT_EQ(TabKeys[KEY_TAB], 0);
  }
}

TEST_F(FrameKeysTest, CopyWithLeftShiftHeldDoesNothing) {
  Scene.Focus = AddWorld(MakeCube("W", 1));
  TabKeys[KEY_LCOMMAND] = TabKeys['c'] = TabKeys[KEY_LSHIFT] = 1;
  CopyPasteKeys();
  EXPECT_EQ(Last("tooltip"), "");
  EXPECT_EQ(TabKeys['c'], 1);
  EXPECT_EQ(TabKeys[KEY_LCOMMAND], 1);
  TabKeys[KEY_LSHIFT] = 0;
  CopyPasteKeys();
  EXPECT_EQ(Last("tooltip"), "COPY");
  EXPECT_EQ(TabKeys['c'], 0);
  EXPECT_EQ(TabKeys[KEY_LCOMMAND], 0);
}

TEST_F(FrameKeysTest, PasteLeavesAValidCurrentObject) {
  SetClipBoard("no objects here");
  selectedwo = 3;
  TabKeys[KEY_LCOMMAND] = TabKeys['v'] = 1;
  CopyPasteKeys();
  EXPECT_EQ(Scene.Focus, 3);  // a negative index takes the first pasted one
  EXPECT_EQ(Last("tooltip"), "PASTE");
  selectedwo = -1;
}

TEST_F(FrameKeysTest, WithTheScriptEditorOpenNoChordBankKeyF7OrF8Acts) {
  Bank_Object[0] = MakeCube("BANK", 1);
  Scene.Focus = AddWorld(MakeCube("W", 1));
  edscript = old_edscript = 1;
  const int keys[] = {KEY_LSHIFT, KEY_LCOMMAND, 'v', 'f', KEY_RSHIFT, '1', KEY_F7, KEY_F8};
  for (int k : keys) TabKeys[k] = 1;
  Upkeep();
  BankKeys();
  SelectionModeKeys();
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.VertexTagsMode, 0);
  EXPECT_EQ(Scene.FacesMode, 0);
  EXPECT_EQ(Scene.shadowsMethod, 0);
  EXPECT_EQ(TABCOMMAND, 0);
  EXPECT_TRUE(messages.empty());
  for (int k : keys) EXPECT_EQ(TabKeys[k], 1) << "key " << k;
}

TEST_F(FrameKeysTest, TheSelectionModeChordsTurnFacesAndVerticesIntoEachOther) {
  CObject3D* o = MakeCube("W", 1);
  Scene.Focus = AddWorld(o);
  o->Faces[0].tag2 = 1;  // one selected face
  Scene.FacesMode = 1;
  TabKeys[KEY_LSHIFT] = TabKeys[KEY_LCOMMAND] = TabKeys['v'] = 1;
  SelectionModeKeys();
  EXPECT_EQ(Scene.FacesMode, 0);
  EXPECT_EQ(Scene.VertexTagsMode, 1);
  int tagged = 0;
  for (int i = 0; i < o->nVertices; ++i) tagged += o->Vertices[i].tag != 0;
  EXPECT_EQ(tagged, 3);
  EXPECT_EQ(Last("tooltip"), "SELECT VERTICES");
  // The toolbar rows of the four modes, then the rule pass.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[3].id, 40202);
  EXPECT_EQ(messages[3].value, 3);
  messages.clear();
  TabKeys['f'] = 1;
  SelectionModeKeys();
  EXPECT_EQ(Scene.FacesMode, 1);
  EXPECT_EQ(Scene.VertexTagsMode, 0);
  int selected = 0;
  for (int f = 0; f < o->nFaces; ++f) selected += o->Faces[f].tag2 != 0;
  EXPECT_GE(selected, 1);
  EXPECT_EQ(Last("tooltip"), "SELECT FACES");
}

TEST_F(FrameKeysTest, TheMappingKeyRefusesWhatItCannotEdit) {
  TabKeys['m'] = 1;
  SelectionModeKeys();
  EXPECT_EQ(Last("infos"), "There is nothing to do with your selection.");
  CObject3D* o = MakeCube("W", 1);
  o->Faces[1].nT = 5;
  Scene.Focus = AddWorld(o);
  TabKeys['m'] = 1;
  SelectionModeKeys();
  EXPECT_EQ(Last("infos"), "Multi-textured object can not be edited like this.");
  EXPECT_EQ(SELECT_FACES_MAPPING_COO, 0);
  o->Faces[1].nT = 0;
  TabKeys['m'] = 1;
  SelectionModeKeys();
  EXPECT_EQ(SELECT_FACES_MAPPING_COO, 1);
  TabKeys['m'] = 1;
  SelectionModeKeys();
  EXPECT_EQ(SELECT_FACES_MAPPING_COO, 0);
  EXPECT_EQ(Scene.FacesMode, 1);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().id, 40096);
  EXPECT_EQ(messages.back().value, 3);
}

TEST_F(FrameKeysTest, F8FadesTheCommandLineInAndOut) {
  TabKeys[KEY_F8] = 1;
  Upkeep();
  EXPECT_EQ(TABCOMMAND, -1);
  EXPECT_FLOAT_EQ(INCALPHACOMMAND, 1);
  int frames = 0;
  while (TABCOMMAND == -1 && frames < 100) {
    Upkeep();
    ++frames;
  }
  // 0.75 / 6 a frame: past 1 on the ninth.
  EXPECT_EQ(frames, 9);
  EXPECT_EQ(TABCOMMAND, 1);
  EXPECT_FLOAT_EQ(ALPHACOMMAND, 1);
  TabKeys[KEY_F8] = 1;
  Upkeep();
  EXPECT_EQ(TABCOMMAND, -1);
  EXPECT_FLOAT_EQ(INCALPHACOMMAND, -1);
}

// The frame after F8 starts closing the line, Ctrl+C copies; while the line
// fades in, the keys are the line's.
TEST_F(FrameKeysTest, CopyActsOnceTheCommandLineStartsClosing) {
  Scene.Focus = AddWorld(MakeCube("W", 1));
  TABCOMMAND = 1;
  ALPHACOMMAND = 1;
  TabKeys[KEY_F8] = 1;
  Upkeep();
  ASSERT_EQ(TABCOMMAND, -1);
  TabKeys[KEY_LCOMMAND] = TabKeys['c'] = 1;
  Upkeep();
  EXPECT_EQ(TABCOMMAND, -1);
  EXPECT_EQ(Last("tooltip"), "COPY");
  EXPECT_EQ(TabKeys['c'], 0);

  TABCOMMAND = -1;
  INCALPHACOMMAND = 1;
  ALPHACOMMAND = 0;
  TabKeys[KEY_LCOMMAND] = TabKeys['v'] = 1;
  CopyPasteKeys();
  EXPECT_EQ(Last("tooltip"), "COPY");
  EXPECT_EQ(TabKeys['v'], 1);
  TABCOMMAND = 0;
  INCALPHACOMMAND = 0;
}

TEST_F(FrameKeysTest, TheListAndBankBrowserKeys) {
  TabKeys['i'] = 1;
  ListAndBankKeys();
  EXPECT_EQ(toggle_list, 1);
  EXPECT_EQ(scroll_toggle_list, 10);
  TabKeys['I'] = 1;
  ListAndBankKeys();
  EXPECT_EQ(scroll_toggle_list, -10);
  TabKeys[KEY_F9] = 1;
  ListAndBankKeys();
  EXPECT_EQ(toggle_bank_select, 1);
  // With no bank the browser draws nothing and stays open; F9 closes it.
  BankOverlay();
  EXPECT_EQ(toggle_bank_select, 1);
  TabKeys[KEY_F9] = 1;
  ListAndBankKeys();
  EXPECT_EQ(toggle_bank_select, 0);
  TabKeys['@'] = 1;
  const int impostors = Scene.ImpostorsOn;
  ListAndBankKeys();
  EXPECT_EQ(Scene.ImpostorsOn, impostors ? 0 : 1);
  Scene.ImpostorsOn = impostors;
}

}  // namespace
}  // namespace drawing_test
