// The text-entry dialog through its bridges and the driver: each mode's
// title, label and first text, what its OK does to the scene and logs, the
// refusals and capacities; the poke-vertex and scene comment dialogs.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/core/undo/editlog.h"  // Required for: ScriptEdit_Log, ScriptEditLogReset()
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/textentry.h"
#include "editor/state/extra_drawing.h"  // Required for: ObjectBaseName
#include "editor/state/messages.h"       // Required for: str_Attention
#include "editor/state/modes.h"          // Required for: BIDULE_SELECTED, SELECTED_PIVOT
#include "mesh/object/object3d.h"
#include "modelling/bonetree.h"
#include "platform/kit/drive.h"
#include "platform/kit/layout.h"  // Required for: CloseBoxRect()
#include "platform/kit/log.h"
#include "platform/kit/window.h"
#include "scene/editorhooks.h"  // Required for: SendMessageHook
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"    // Required for: VegetalRecordInt()
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/vegetal.h"

namespace {

struct Obj {
  const char* name;
  std::vector<int> textures;  // one face each
  const char* text;           // property text, null for none
  int impostor;               // source added object, -1 none
};

class TextEntryTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    Reset();
    savedHook = SendMessageHook;
    SendMessageHook = [](int target, int message, int id, int value) {
      if (target == 1 && message == 12 && value == 3) buttons.push_back(id);
    };
    buttons.clear();
  }
  void TearDown() override {
    SendMessageHook = savedHook;
    Clear();
    DialogTest::TearDown();
  }
  // The fixture scene emptied and the globals put back.
  void Clear() {
    for (int i = 0; i < Scene.nbAdded; i++) DeleteObject(Scene.Added[i]), Scene.Added[i] = nullptr;
    for (int i = 0; i < Scene.nbWorld; i++) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
    Scene.nbAdded = Scene.nbWorld = 0;
    delete tree;
    delete pivot;
    tree = nullptr;
    pivot = nullptr;
    Scene.WorldTrees[0] = nullptr;
    for (int v = 0; v < Scene.nbVegetals; v++) {
      delete Scene.Vegetals[v].Near;
      delete Scene.Vegetals[v].Far;
      Scene.Vegetals[v].Near = Scene.Vegetals[v].Far = nullptr;
      free(Scene.VegetalData[v]);
      Scene.VegetalData[v] = nullptr;
    }
    Scene.nbVegetals = 0;
    for (int s : {3, 4, 5, 6}) Scene.FreeTexture(s);
    Reset();
  }
  void Reset() {
    TOGGLE_ADDED = TOGGLE_SELECTION = BIDULE_SELECTED = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    Scene.Focus = 0;
    TEXTURE_NT = 0;
    snprintf(ObjectBaseName, sizeof ObjectBaseName, "OBJ");
    ScriptEditLogReset();
    str_Attention[0] = 0;
  }
  static CObject3D* Make(const Obj& d) {
    CObject3D* o = new CObject3D;
    snprintf(o->Name, sizeof o->Name, "%s", d.name);
    o->Init(3, (int)d.textures.size());
    for (size_t f = 0; f < d.textures.size(); f++) o->Faces[f].nT = o->Faces[f].nT2 = (short)d.textures[f];
    o->AnimString = d.text ? strdup(d.text) : nullptr;
    o->Impostor = d.impostor;
    o->Modified = 0;
    return o;
  }
  void World(std::vector<Obj> objs) {
    for (const Obj& d : objs) Scene.World[Scene.nbWorld++] = Make(d);
  }
  void Added(std::vector<Obj> objs) {
    for (const Obj& d : objs) Scene.Added[Scene.nbAdded++] = Make(d);
  }
  kit::TextField* Field() const { return Get<kit::TextField>("str", "str"); }
  // The dialog in a mode as the texture table opens it.
  void Open(int mode) {
    BridgeOpening o;
    o.outlet = "str";
    o.message = "setParam:";
    o.argument.number = mode;
    ASSERT_TRUE(OpenBridgeWindow(o));
  }
  // Opens a mode, types the text and presses OK.
  void Run(int mode, const char* text) {
    Open(mode);
    ASSERT_TRUE(kit::DriverSetText(Field(), text));
    ASSERT_TRUE(Press("str", "doOk"));
    ASSERT_FALSE(Window("str")->visible);
  }
  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; i++) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }
  static std::vector<int> Flags(int n) { return std::vector<int>(WorldObjectSelected, WorldObjectSelected + n); }
  static std::string Tree() {
    std::vector<char> text(1 << 16);
    kit::ControlTree(text.data(), (int)text.size());
    return text.data();
  }
  static std::string Nothing() { return "There is nothing to do with your selection."; }
  CTree* tree = nullptr;
  CNode* pivot = nullptr;
  SendMessageFunction savedHook = nullptr;
  static std::vector<int> buttons;  // toolbar buttons shown pressed
};

std::vector<int> TextEntryTest::buttons;

}  // namespace

TEST_F(TextEntryTest, EachModeShowsItsTitleLabelAndText) {
  // awakeFromNib leaves both texts empty.
  EXPECT_STREQ(Field()->value, "");
  EXPECT_STREQ(Get<kit::TextField>("str", "nfo")->value, "");
  World({{"W", {}, nullptr, -1}, {"V", {}, nullptr, -1}});
  tree = new CTree;
  pivot = new CNode;
  pivot->Id = 4;
  snprintf(pivot->Name, sizeof pivot->Name, "Hip");
  tree->Root = pivot;
  Scene.WorldTrees[1] = tree;
  SELECTED_PIVOT = 4;
  TEXTURE_NT = 7;
  SimiliVoronoiIterations = 4;
  TextureEvictNumber = 5;
  snprintf(ObjectBaseName, sizeof ObjectBaseName, "ROCK");
  Scene.Focus = 1;
  struct Case {
    int mode;
    void (*bridge)();  // null: opened as the texture table does
    const char* title;
    const char* label;
    const char* text;
  } cases[] = {
      {0, nullptr, "Replace Selected Texture with Numbered One", "Texture Number:", "7"},
      {1, SelectNamesC, "Select by Names", "Name:", "NAME"},
      {2, SelectTextureC, "Select Objects from Texture", "Texture Number:", "0"},
      {3, SetNamesC, "Object Names", "Name:", "NAME"},
      {4, addSelectNamesC, "Select by Names", "Name:", "NAME"},
      {5, addSelectTextureC, "Select Added from Texture", "Texture Number:", "0"},
      {6, addSetNamesC, "Object Names", "Name:", "NAME"},
      {7, addSelectByScriptC, "Select Added by Script", "Script key:", "TEXT"},
      {8, addSelectByScriptLessC, "Select Added by Script Less", "Script key:", "TEXT"},
      {9, TextureSortC, "Sort Objects from Texture", "Texture Number:", "7"},
      {10, TextureREFC, "Set Selected Texture to Transparency", "Texture Number:", "7"},
      {11, TextureTagC, "Tag from Texture", "Texture Number:", "7"},
      {12, BrokenC, "Define the Number of Iterations", "NB Iterations:", "4"},
      {13, NavMeshTextureC, "Evict a texture in Nav Meshes Creation", "Texture Number:", "5"},
      {14, addAddScriptC, "Add string to AnimScript", "String:", "TAG"},
      {15, SetBaseNameC, "Set Base Name", "Base Name:", "ROCK"},
      {16, addSelectNamesStrictC, "Select Added by Name(strict)", "Name:", "ROCK"},
      {17, nullptr, "Set new Number for Texture", "New Texture Number:", "7"},
      {18, ChangeIndexC, "Enter Destination Index", "New Index:", "1"},
      {19, SetPivotNameC, "Pivot Name", "Pivot Name", "Hip"},
  };
  for (const Case& c : cases) {
    end_str = 1;
    if (c.bridge)
      c.bridge();
    else
      Open(c.mode);
    const std::string tree = Tree();
    EXPECT_NE(tree.find("window str \"" + std::string(c.title) + "\""), std::string::npos) << c.mode << tree;
    EXPECT_NE(tree.find("  label nfo \"" + std::string(c.label) + "\""), std::string::npos) << c.mode << tree;
    EXPECT_NE(tree.find("  field str \"" + std::string(c.text) + "\""), std::string::npos) << c.mode << tree;
    EXPECT_EQ(end_str, 0) << c.mode;
    ASSERT_TRUE(Press("str", "doForget")) << c.mode;
    EXPECT_EQ(end_str, 1) << c.mode << ": Cancel ends the wait";
  }
  // No tree node of that id, or no tree: an empty field; its OK names nothing.
  SELECTED_PIVOT = 9;
  SetPivotNameC();
  EXPECT_STREQ(Field()->value, "");
  Field()->SetString("Knee");
  ASSERT_TRUE(Press("str", "doOk"));
  EXPECT_STREQ(pivot->Name, "Hip");
  // A mode outside the table changes nothing.
  Open(20);
  EXPECT_STREQ(Window("str")->title, "Pivot Name");
}

TEST_F(TextEntryTest, OkAndTheCloseBoxEndTheWait) {
  Open(1);
  EXPECT_EQ(end_str, 0);
  ASSERT_TRUE(Press("str", "doOk"));
  EXPECT_EQ(end_str, 1);
  Open(0);
  kit::DialogWindow* w = Window("str");
  const kit::Rect box = kit::CloseBoxRect(w), in = kit::WindowRectInView(w);
  ASSERT_TRUE(kit::DriverClickInWindow(w, box.x + box.w / 2 - in.x, box.y + box.h / 2 - in.y, false));
  Pump();
  EXPECT_FALSE(w->visible);
  EXPECT_EQ(end_str, 1);
}

TEST_F(TextEntryTest, SelectionByNameTextureAndScript) {
  struct Case {
    const char* name;
    int mode;
    const char* text;
    std::vector<int> flags;
    int toggle, bidule, focus;
    const char* line;
  } cases[] = {
      {"world names", 1, "TREE", {1, 0, 1, 0}, 1, 0, 0, "SELECTBYNAMES TREE"},
      {"case matters", 1, "tree", {0, 0, 0, 0}, 1, 0, 0, "SELECTBYNAMES tree"},
      {"an empty name selects all", 1, "", {1, 1, 1, 1}, 1, 0, 0, "SELECTBYNAMES "},
      {"added names", 4, "ROCK", {0, 1, 0, 1}, 1, 0, 0, "SELECTADDEDBYNAMES ROCK"},
      {"an empty added name selects all", 4, "", {1, 1, 1, 1}, 1, 0, 0, "SELECTADDEDBYNAMES "},
      {"world texture", 2, "3", {1, 0, 0, 1}, 1, 0, 0, "SELECTBYTEXTURE 3"},
      {"no number reads 0", 2, "x", {0, 1, 0, 0}, 1, 0, 0, "SELECTBYTEXTURE 0"},
      {"added texture", 5, "4", {0, 0, 1, 1}, 1, 0, 0, "SELECTADDEDBYTEXTURE 4"},
      {"strict, one match is only current", 16, "ROCK", {0, 0, 0, 0}, 0, 0, 1, "SELECTADDEDSTRICT ROCK"},
      {"strict, two matches", 16, "ROCKS", {0, 0, 0, 1, 0, 1}, 1, 1, 5, "SELECTADDEDSTRICT ROCKS"},
      {"strict, an empty name", 16, "", {0, 0, 0, 0, 0, 0, 0}, 0, 0, 6, "SELECTADDEDSTRICT "},
      {"script", 7, "LOD", {1, 0, 1, 0}, 1, 1, 2, "SELECTADDEDBYSCRIPT LOD"},
      {"script less", 8, "LOD", {0, 1, 0, 0}, 1, 1, 1, "SELECTADDEDBYSCRIPTLESS LOD"},
  };
  for (const Case& c : cases) {
    Clear();
    World({{"TREE", {3, 1}, nullptr, -1}, {"ROCK", {0}, nullptr, -1}, {"TREE2", {}, nullptr, -1},
           {"BUSH", {2, 3}, nullptr, -1}});
    Added({{"TREE", {1}, "LOD:1", -1}, {"ROCK", {}, "HIDE", -1}, {"TREEIMP", {4}, "X\r\nLOD:2", 0},
           {"ROCKS", {4}, nullptr, -1}});
    if (c.mode == 16) Added({{"OAK", {}, nullptr, -1}, {"ROCKS", {}, nullptr, -1}, {"", {}, nullptr, -1}});
    if (c.mode == 16) WorldObjectSelected[0] = 1;
    buttons.clear();
    Run(c.mode, c.text);
    EXPECT_EQ(buttons, std::vector<int>{40179}) << c.name << ": the selection button is refreshed";
    EXPECT_EQ(Flags((int)c.flags.size()), c.flags) << c.name;
    EXPECT_EQ(TOGGLE_SELECTION, c.toggle) << c.name;
    EXPECT_EQ(BIDULE_SELECTED, c.bidule) << c.name;
    EXPECT_EQ(Scene.Focus, c.focus) << c.name;
    EXPECT_EQ(Log(), std::vector<std::string>{c.line}) << c.name;
    const bool added = c.mode >= 4;
    EXPECT_EQ((added ? Scene.Added : Scene.World)[1]->Modified, 1) << c.name << ": visited objects redraw";
    if (c.mode == 7 || c.mode == 8) {
      EXPECT_EQ(TOGGLE_ADDED, 1) << c.name;
    }
  }
}
