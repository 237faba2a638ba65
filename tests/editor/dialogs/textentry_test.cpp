// The text-entry dialog through its bridges and the driver: each mode's
// title, label and first text, what its OK does to the scene and logs, the
// refusals and capacities; the poke-vertex and scene comment dialogs.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "foundation/hostwindows.h"  // Required for: POK_INFO_Text
#include "editor/state/extra_cat.h"  // Required for: str_comment_velmora
#include "editor/state/editlog.h"  // Required for: ScriptEdit_Log, ScriptEditLogReset()
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/textentry.h"
#include "modelling/cut/fracturecuts.h"  // Required for: SimiliVoronoiIterations
#include "editor/dialogs/texturetable.h"  // Required for: TEXTURE_NT
#include "editor/state/extra_drawing.h"  // Required for: ObjectBaseName
#include "editor/state/messages.h"       // Required for: str_Attention
#include "editor/state/modes.h"          // Required for: BIDULE_SELECTED, SELECTED_PIVOT
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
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
    Scene.WorldTrees[0] = Scene.WorldTrees[1] = nullptr;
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

TEST_F(TextEntryTest, NamingModes) {
  const std::string longName(200, 'N');
  World({{"A", {}, nullptr, -1}, {"B", {}, nullptr, -1}});
  WorldObjectSelected[1] = 1;
  Run(3, "WALL");
  EXPECT_STREQ(Scene.World[0]->Name, "A");
  EXPECT_STREQ(Scene.World[1]->Name, "WALL");
  Run(3, longName.c_str());
  EXPECT_EQ(std::string(Scene.World[1]->Name), longName.substr(0, 127)) << "cut at 127 bytes";
  EXPECT_EQ(Log(), (std::vector<std::string>{"SETNAMES WALL", "SETNAMES " + longName}));
  // In added mode world names stay; nothing selected names nothing and logs nothing.
  TOGGLE_ADDED = 1;
  Run(3, "X");
  TOGGLE_ADDED = 0;
  WorldObjectSelected[1] = 0;
  Run(3, "Y");
  EXPECT_EQ(nScriptEdit_Log, 2);

  struct Case {
    const char* name;
    std::vector<Obj> objs;
    std::vector<int> selected;
    const char* text;
    std::vector<std::string> names;
    std::vector<std::string> texts;
  } cases[] = {
      {"an object and its impostor",
       {{"TREE", {}, nullptr, -1}, {"TREEIMP", {}, "OLD", 0}, {"ROCK", {}, nullptr, -1}},
       {1, 1, 0},
       "OAK",
       {"OAK", "OAKIMP", "ROCK"},
       {"", "IMPOSTORNAME \"OAK\"", ""}},
      {"two pairs are numbered",
       {{"A", {}, nullptr, -1}, {"B", {}, nullptr, -1}, {"AI", {}, nullptr, 1}, {"BI", {}, nullptr, 0}},
       {1, 1, 1, 1},
       "PINE",
       {"PINE0", "PINE1", "PINE1IMP", "PINE0IMP"},
       {"", "", "IMPOSTORNAME \"PINE1\"", "IMPOSTORNAME \"PINE0\""}},
      {"an impostor whose source is not selected",
       {{"A", {}, nullptr, -1}, {"AI", {}, nullptr, 0}, {"C", {}, nullptr, -1}},
       {0, 1, 1},
       "FIR",
       {"A", "AIMP", "FIR"},
       {"", "IMPOSTORNAME \"A\"", ""}},
      {"an impostor of no object keeps its name",
       {{"AI", {}, "KEEP", 9}},
       {1},
       "FIR",
       {"AI"},
       {"KEEP"}},
      {"names and IMP cut at 127 bytes",
       {{"A", {}, nullptr, -1}, {"AI", {}, nullptr, 0}},
       {1, 1},
       longName.c_str(),
       {longName.substr(0, 127), longName.substr(0, 127)},
       {"", "IMPOSTORNAME \"" + longName.substr(0, 127) + "\""}},
  };
  for (const Case& c : cases) {
    Clear();
    Added(c.objs);
    TOGGLE_ADDED = 1;
    for (size_t i = 0; i < c.selected.size(); i++) WorldObjectSelected[i] = c.selected[i];
    Run(6, c.text);
    for (size_t i = 0; i < c.names.size(); i++) {
      EXPECT_EQ(Scene.Added[i]->Name, c.names[i]) << c.name << " " << i;
      EXPECT_EQ(Scene.Added[i]->AnimString ? Scene.Added[i]->AnimString : "", c.texts[i]) << c.name << " " << i;
    }
    const bool named = strcmp(c.name, "an impostor of no object keeps its name") != 0;
    EXPECT_EQ(Log(), named ? std::vector<std::string>{std::string("SETNAMES ") + c.text} : std::vector<std::string>{})
        << c.name;
  }
  // In world mode added names stay.
  TOGGLE_ADDED = 0;
  const std::string kept = Scene.Added[0]->Name;
  ScriptEditLogReset();
  Run(6, "NO");
  EXPECT_EQ(Scene.Added[0]->Name, kept);

  // The base name, cut at 127 bytes.
  Run(15, "STONE");
  EXPECT_STREQ(ObjectBaseName, "STONE");
  Run(15, longName.c_str());
  EXPECT_EQ(std::string(ObjectBaseName), longName.substr(0, 127));

  // The selected pivot of the current world object, cut at its capacity.
  World({{"W", {}, nullptr, -1}});
  tree = new CTree;
  pivot = new CNode;
  pivot->Id = 2;
  tree->Root = pivot;
  Scene.WorldTrees[0] = tree;
  SELECTED_PIVOT = 2;
  Scene.Focus = 0;
  Run(19, "Spine");
  EXPECT_STREQ(pivot->Name, "Spine");
  Run(19, longName.c_str());
  EXPECT_EQ(std::string(pivot->Name), longName.substr(0, sizeof pivot->Name - 1));
  EXPECT_EQ(nScriptEdit_Log, 0);
}

TEST_F(TextEntryTest, ReplaceRenumbersFacesAndVegetation) {
  World({{"W", {3, 5, 3}, nullptr, -1}, {"V", {1}, nullptr, -1}});
  Added({{"ENV", {3, 5}, nullptr, -1}, {"PLAIN", {5}, nullptr, -1}});
  Scene.Added[0]->Env = 1;
  Scene.Added[0]->Faces[1].nT2 = 3;
  Scene.Added[1]->Faces[0].nT2 = 3;
  Scene.nbVegetals = 2;
  for (int v = 0; v < 2; v++) {
    Scene.VegetalData[v] = (unsigned char*)calloc(28, 4);
    Scene.Vegetals[v].Near = new CVegetal;
    Scene.Vegetals[v].Far = new CVegetal;
  }
  SetVegetalRecordInt(Scene.VegetalData[0], 18, 3);
  SetVegetalRecordInt(Scene.VegetalData[0], 27, 3);
  SetVegetalRecordInt(Scene.VegetalData[1], 20, 8);
  TEXTURE_NT = 3;
  Run(0, "6");
  const CObject3D *w = Scene.World[0], *v = Scene.World[1], *e = Scene.Added[0], *p = Scene.Added[1];
  EXPECT_EQ(std::vector<int>({w->Faces[0].nT, w->Faces[1].nT, w->Faces[2].nT}), std::vector<int>({6, 5, 6}));
  EXPECT_EQ(w->Modified, 1);
  EXPECT_EQ(v->Modified, 0) << "an object without the texture is left";
  EXPECT_EQ(std::vector<int>({e->Faces[0].nT, e->Faces[1].nT, e->Faces[1].nT2}), std::vector<int>({6, 5, 6}));
  EXPECT_EQ(p->Faces[0].nT2, 3) << "without environment mapping the second texture stays";
  EXPECT_EQ(VegetalRecordInt(Scene.VegetalData[0], 18), 6);
  EXPECT_EQ(VegetalRecordInt(Scene.VegetalData[0], 27), 6);
  EXPECT_EQ(Scene.Vegetals[0].Near->tex[0], 6);
  EXPECT_EQ(Scene.Vegetals[0].Far->bump[4], 6);
  EXPECT_EQ(nScriptEdit_Log, 0);
  // A texture no face uses still gives every vegetal its textures again.
  Scene.Vegetals[1].Near->tex[2] = Scene.Vegetals[1].Far->tex[2] = 0;
  TEXTURE_NT = 40;
  Run(0, "41");
  EXPECT_EQ(Scene.Vegetals[1].Near->tex[2], 8);
  EXPECT_EQ(Scene.Vegetals[1].Far->tex[2], 8);
  // A number outside the slots changes nothing.
  TEXTURE_NT = 6;
  Run(0, "448");
  EXPECT_EQ(w->Faces[0].nT, 6);
  EXPECT_EQ(str_Attention, Nothing());
}

TEST_F(TextEntryTest, RenameMovesTheSlotOrRefuses) {
  char rgba[16] = {1, 2, 3, 4};
  char heights[4] = {9};
  Scene.InitTexture(3, rgba, 2, 2);
  Scene.InitBump(3, heights, 2, 2);
  Scene.InitTexture(5, rgba, 2, 2);
  World({{"W", {3, 4}, nullptr, -1}});
  const unsigned char* pixels = Scene.Textures[3].Pixels;
  struct Case {
    const char* name;
    const char* text;
  } refused[] = {{"the slot itself", "3"}, {"a used slot", "5"}, {"past the table", "448"},
                 {"negative", "-1"},      {"huge", "99999999999"}};
  TEXTURE_NT = 3;
  for (const Case& c : refused) {
    str_Attention[0] = 0;
    Run(17, c.text);
    EXPECT_EQ(str_Attention, Nothing()) << c.name;
    EXPECT_EQ(Scene.Textures[3].Pixels, pixels) << c.name;
    EXPECT_EQ(Scene.World[0]->Faces[0].nT, 3) << c.name;
  }
  Run(17, "6");
  EXPECT_EQ(Scene.Textures[6].Present, 1);
  EXPECT_EQ(Scene.Textures[6].Pixels, pixels);
  EXPECT_EQ(Scene.BumpMaps[6].Present, 1);
  EXPECT_EQ(Scene.BumpMaps[6].Width, 2);
  EXPECT_EQ(Scene.Textures[3].Present, 0);
  EXPECT_EQ(Scene.Textures[3].Pixels, nullptr);
  EXPECT_EQ(Scene.BumpMaps[3].Pixels, nullptr);
  EXPECT_EQ(Scene.BumpMaps[3].Width, 0);
  EXPECT_EQ(Scene.World[0]->Faces[0].nT, 6);
  EXPECT_EQ(Scene.World[0]->Faces[1].nT, 4);
  EXPECT_EQ(nScriptEdit_Log, 0);
}

TEST_F(TextEntryTest, SortTransparencyAndTag) {
  // Keys 1, 0, 0: the second, the third, then the first; an impostor is judged
  // by its source.
  Added({{"A", {2}, nullptr, -1}, {"B", {1}, nullptr, -1}, {"C", {}, nullptr, -1}, {"AI", {}, nullptr, 0}});
  CObject3D *a = Scene.Added[0], *b = Scene.Added[1], *c = Scene.Added[2], *ai = Scene.Added[3];
  WorldObjectSelected[0] = 1;
  Run(9, "2");
  EXPECT_EQ(std::vector<CObject3D*>(Scene.Added, Scene.Added + 4), (std::vector<CObject3D*>{b, c, a, ai}));
  EXPECT_EQ(WorldObjectSelected[0], 1) << "selection flags keep their places";
  EXPECT_EQ(ai->Impostor, 0) << "impostor sources are not renumbered";
  EXPECT_EQ(b->Modified, 1);
  EXPECT_EQ(nScriptEdit_Log, 0);

  World({{"W", {2, 7}, nullptr, -1}});
  Run(10, "2");
  EXPECT_EQ(Scene.World[0]->Faces[0].ref, 1);
  EXPECT_EQ(Scene.World[0]->Faces[1].ref, 0);
  EXPECT_EQ(a->Faces[0].ref, 1);
  EXPECT_EQ(Log(), std::vector<std::string>{"FACES SETTEXREF 2"});

  struct Case {
    const char* name;
    int added, focus;
    const char* text;
    std::vector<int> worldTags, addedTags;
  } tags[] = {
      {"world object", 0, 0, "7", {0, 1}, {0}},
      {"added object", 1, 2, "2", {0, 1}, {1}},
      {"no current object", 1, 9, "2", {0, 1}, {1}},
  };
  ScriptEditLogReset();
  for (const Case& t : tags) {
    TOGGLE_ADDED = t.added;
    Scene.Focus = t.focus;
    Run(11, t.text);
    EXPECT_EQ(std::vector<int>({Scene.World[0]->Faces[0].tag2, Scene.World[0]->Faces[1].tag2}), t.worldTags) << t.name;
    EXPECT_EQ(std::vector<int>({a->Faces[0].tag2}), t.addedTags) << t.name;
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{"FACES SETTAGTEX 7", "FACES SETTAGTEX 2", "FACES SETTAGTEX 2"}))
      << "an invalid object still logs";
}

// Create Broken Objects: the iterations, at most 9, then the fracture of the
// flagged world objects or of the current one, its BROKE line logged and its
// pieces selected; an object of kind 0 or the added table refused by name.
TEST_F(TextEntryTest, BrokenObjectsAreBrokenIntoTheirPieces) {
  SimiliVoronoiIterations = 2;
  BrokenC();
  ASSERT_TRUE(kit::DriverSetText(Field(), "15"));
  EXPECT_EQ(SimiliVoronoiIterations, 9);
  EXPECT_STREQ(Field()->value, "9");
  ASSERT_TRUE(kit::DriverSetText(Field(), "x"));
  EXPECT_EQ(SimiliVoronoiIterations, 9) << "no number leaves it";
  auto cube = [](int status) {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    o->Status = status;
    return o;
  };
  const struct {
    const char* name;
    bool multiple, added;
    int status;
    const char* message;  // null: broken
  } cases[] = {
      {"the current plain object", false, false, 1, nullptr},
      {"the flagged plain objects", true, false, 1, nullptr},
      {"an empty object", false, false, 0, "Broke function applies only to a PLAIN/EXTERIOR world Object."},
      {"the added table", true, true, 1, "Broke function applies only to a PLAIN/EXTERIOR world object."},
  };
  // The edit log takes the lines of the modelling operations, as in the editor.
  const EditLogLineFunction logged = EditLogLineHook;
  EditLogLineHook = [](const char* line) { ADDSCRIPT(line); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    POK_INFO_Text[0] = 0;
    Scene.World[Scene.nbWorld++] = cube(c.status);
    Scene.Focus = 0;
    WorldObjectSelected[0] = 1;
    TOGGLE_SELECTION = c.multiple;
    TOGGLE_ADDED = c.added;
    Run(12, "1");
    EXPECT_EQ(SimiliVoronoiIterations, 1);
    if (c.message) {
      EXPECT_STREQ(POK_INFO_Text, c.message);
      EXPECT_EQ(Scene.nbWorld, 1);
      continue;
    }
    EXPECT_EQ(std::string(str_Attention), "");
    ASSERT_GT(Scene.nbWorld, 1) << "the cube broke into pieces";
    for (int i = 0; i < Scene.nbWorld; i++) EXPECT_EQ(WorldObjectSelected[i], 1) << i;
    EXPECT_EQ(TOGGLE_SELECTION, 1);
    ASSERT_GE(nScriptEdit_Log, 1);
    EXPECT_EQ(std::string(ScriptEdit_Log[nScriptEdit_Log - 1]).rfind("BROKE 0 1", 0), 0u)
        << ScriptEdit_Log[nScriptEdit_Log - 1];
    EXPECT_EQ(std::string(str_comment_velmora).rfind("Broked object in ", 0), 0u) << str_comment_velmora;
  }
  EditLogLineHook = logged;
}

TEST_F(TextEntryTest, IterationsNavigationPropertyLineAndIndex) {
  // The navigation meshes come with the world generation, and say so.
  str_Attention[0] = 0;
  Run(13, "12");
  EXPECT_EQ(TextureEvictNumber, 12);
  EXPECT_EQ(str_Attention,
            std::string("Navigation meshes are not built by this editor yet: they come with the world generation."));
  EXPECT_EQ(nScriptEdit_Log, 0);

  // The property line: the selection in added mode, else the current object.
  World({{"W", {}, nullptr, -1}});
  WorldObjectSelected[0] = 1;
  TOGGLE_SELECTION = 1;
  Added({{"A", {}, nullptr, -1}, {"B", {}, "LOD:1", -1}, {"C", {}, nullptr, -1}});
  auto text = [](int i) { return std::string(Scene.Added[i]->AnimString ? Scene.Added[i]->AnimString : ""); };
  TOGGLE_ADDED = 1;
  WorldObjectSelected[1] = 1;
  Run(14, "HIDE");
  EXPECT_EQ(text(0), "HIDE");
  EXPECT_EQ(text(1), "LOD:1\r\nHIDE");
  EXPECT_EQ(text(2), "");
  TOGGLE_ADDED = 0;
  Run(14, "NO");
  EXPECT_EQ(text(2), "") << "multiple selection in world mode adds nothing";
  TOGGLE_SELECTION = 0;
  Scene.Focus = 2;
  Run(14, "TAG");
  EXPECT_EQ(text(2), "TAG");
  Scene.Focus = 7;
  Run(14, "TAG");  // no current object: nothing

  // The destination index.
  struct Case {
    const char* name;
    int added, focus;
    const char* text;
    std::vector<CObject3D*> order;
    const char* tooltip;
  } moves[] = {
      {"the current number", 1, 1, "1", {}, nullptr},
      {"no number", 1, 1, "x", {}, nullptr},
      {"added object to the front", 1, 2, "0", {Scene.Added[2], Scene.Added[0], Scene.Added[1]},
       "CHANGE ADDED OBJECT INDEX"},
  };
  for (const Case& m : moves) {
    std::vector<CObject3D*> before(Scene.Added, Scene.Added + 3);
    TOGGLE_ADDED = m.added;
    Scene.Focus = m.focus;
    kit::ClearLog();
    Run(18, m.text);
    EXPECT_EQ(std::vector<CObject3D*>(Scene.Added, Scene.Added + 3), m.order.empty() ? before : m.order) << m.name;
    const char* tip = kit::LastLogLine("tooltip");
    EXPECT_EQ(tip ? std::string(tip) : "", m.tooltip ? std::string("tooltip ") + m.tooltip : "") << m.name;
  }
  EXPECT_EQ(nScriptEdit_Log, 0);
}

TEST_F(TextEntryTest, PokeVertexAndComment) {
  World({{"W", {}, nullptr, -1}});
  struct Case {
    const char* name;
    int added, focus;
    const char* v;
    const char* k;
    int vertex, link;
  } cases[] = {
      {"sets the first link", 0, 0, "1", "5", 1, 20},
      {"unreadable value is 0", 0, 0, "2", "x", 2, 0},
      {"vertex past the object", 0, 0, "3", "5", 0, 0},
      {"added mode", 1, 0, "0", "5", 0, 0},
      {"no current object", 0, 4, "0", "5", 0, 0},
  };
  EXPECT_STREQ(Get<kit::TextField>("poke", "str_nv")->value, "");
  for (const Case& c : cases) {
    short words[4] = {-1, -1, -1, -1};
    for (int i = 0; i < 3; i++) memcpy(&Scene.World[0]->Vertices[i].Map2, words, sizeof words);
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    PokeVerticeC();
    ASSERT_TRUE(Window("poke")->visible);
    Get<kit::TextField>("poke", "str_nv")->SetString(c.v);
    Get<kit::TextField>("poke", "str_ni")->SetString(c.k);
    ASSERT_TRUE(Press("poke", "doOk"));
    EXPECT_FALSE(Window("poke")->visible);
    memcpy(words, &Scene.World[0]->Vertices[c.vertex].Map2, sizeof words);
    const bool set = c.link != 0 || strcmp(c.k, "x") == 0;
    EXPECT_EQ(words[0], set ? c.link : -1) << c.name;
    EXPECT_EQ(words[1], -1) << c.name;
  }

  snprintf(Scene.Comment, sizeof Scene.Comment, "first\nsecond");
  CommentC();
  kit::TextView* text = Get<kit::TextView>("comment", "text");
  EXPECT_STREQ(text->String(), "first\nsecond");
  text->SetString("changed");
  ASSERT_TRUE(Press("comment", "doForget"));
  EXPECT_STREQ(Scene.Comment, "first\nsecond");
  const std::string longText(5000, 'c');
  CommentC();
  text->SetString(longText.c_str());
  ASSERT_TRUE(Press("comment", "doOk"));
  EXPECT_EQ(std::string(Scene.Comment), longText.substr(0, 4095));
  Scene.Comment[0] = 0;
}
