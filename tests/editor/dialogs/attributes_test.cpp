// The attribute dialogs edit an object's name, kind, switches, shape and
// property text (impostors renamed with it); the general view lists every
// object and makes the chosen rows the selection; the light dialog builds an
// object light's line and the light buttons splice it into the text.
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/state/editlog.h"  // Required for: ScriptEdit_Log, ScriptEditLogReset()
#include "editor/dialogs/attributes.h"
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/dynlights.h"
#include "foundation/hostwindows.h"  // Required for: POK_INFO_Text
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"  // Required for: ShellQuitRequested, MainFrame
#include "platform/kit/drive.h"      // Required for: ControlTree()
#include "platform/kit/window.h"     // Required for: OrderFront()
#include "editor/state/queues.h"  // Required for: UpdateStuffs
#include "scene/properties.h"     // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const char kLightA[] = "INIT : LIGHT CENTER 1.00 0.50 0.25 RANGE 10.00 ATT 0.300 LOWD PENUMBRA1";

class AttributesTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    Reset();
    ScriptEditLogReset();
    DialogAnswersClear();
    POK_INFO_Text[0] = 0;
  }
  void TearDown() override {
    for (int i = 0; i < Scene.nbAdded; i++) {
      free(Scene.Added[i]->AnimString);
      delete Scene.Added[i];
      Scene.Added[i] = nullptr;
    }
    for (int i = 0; i < Scene.nbWorld; i++) {
      delete Scene.World[i];
      Scene.World[i] = nullptr;
    }
    Scene.nbAdded = Scene.nbWorld = 0;
    Reset();
    ScriptEditLogReset();
    DialogTest::TearDown();
  }
  static void Reset() {
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    Scene.Focus = 0;
    ShellQuitRequested = 0;
  }
  static CObject3D* Make(const char* name, int vertices, int faces) {
    CObject3D* o = new CObject3D;
    snprintf(o->Name, sizeof o->Name, "%s", name);
    o->nVertices = vertices;
    o->nFaces = faces;
    return o;
  }
  CObject3D* AddWorld(const char* name, int v = 8, int f = 12) {
    CObject3D* o = Make(name, v, f);
    Scene.WorldAttribute[Scene.nbWorld] = 0;
    Scene.World[Scene.nbWorld++] = o;
    return o;
  }
  CObject3D* AddAdded(const char* name, const char* text = nullptr, int v = 8, int f = 12) {
    CObject3D* o = Make(name, v, f);
    o->AnimString = text ? strdup(text) : nullptr;
    Scene.AddedProps[Scene.nbAdded] = 0;
    Scene.Added[Scene.nbAdded++] = o;
    return o;
  }
  AppAttrADD* Added() const { return (AppAttrADD*)Controller("attradd"); }
  AppDynLight* Dyn() const { return (AppDynLight*)Controller("dyn"); }
  kit::TextField* Field(const char* outlet, const char* name) const { return Get<kit::TextField>(outlet, name); }
  kit::Button* Button(const char* outlet, const char* name) const { return Get<kit::Button>(outlet, name); }
  kit::TextView* Script() const { return Get<kit::TextView>("attradd", "script"); }

  // The shown window's controls by outlet, as ControlTree writes them less
  // their frames: "\"TEXT\"" and the value, if any.
  static std::map<std::string, std::string> Tree(const char* outlet) {
    std::vector<char> out(1 << 20);
    kit::ControlTree(out.data(), (int)out.size());
    std::map<std::string, std::string> controls;
    const std::string text(out.data()), head = std::string("window ") + outlet + " ";
    size_t at = text.find(head);
    if (at == std::string::npos) return controls;
    at = text.find('\n', at) + 1;
    while (at < text.size() && text.compare(at, 2, "  ") == 0) {
      const size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      const size_t name = line.find(' ', 2) + 1, quote = line.find(" \"", name);
      size_t close = quote + 2;
      while (close < line.size() && line[close] != '"') close += line[close] == '\\' ? 2 : 1;
      size_t rest = close + 1;
      for (int k = 0; k < 4 && rest != std::string::npos; k++) rest = line.find(' ', rest + 1);
      controls[line.substr(name, quote - name)] =
          line.substr(quote + 1, close - quote) + (rest == std::string::npos ? "" : line.substr(rest));
    }
    return controls;
  }
  // Expects each control's text and value.
  static void ExpectTree(const char* outlet, const std::vector<std::pair<const char*, const char*>>& rows,
                         const char* when) {
    const std::map<std::string, std::string> tree = Tree(outlet);
    for (const auto& r : rows) {
      auto it = tree.find(r.first);
      ASSERT_NE(it, tree.end()) << when << ": " << r.first;
      EXPECT_EQ(it->second, r.second) << when << ": " << outlet << "." << r.first;
    }
  }
  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; i++) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }
  static std::string Text(const CObject3D* o) { return o->AnimString ? o->AnimString : ""; }
};

}  // namespace

TEST_F(AttributesTest, ControllersAnswerTheirSelectors) {
  struct Row {
    const char* cls;
    std::vector<const char*> actions;
  } rows[] = {
      {"AppAttrWO", {"set:", "swbfn1:", "swbfn4:", "swbfn5:", "doOk:", "doForget:"}},
      {"AppAttrADD",
       {"set:", "swbfn1:", "swbfn4:", "swbfn7:", "propfn1:", "propfn7:", "bone:", "btwo:", "bnouv:", "doOk:",
        "doForget:"}},
      {"AppProps", {"reloadData", "tableViewSelectionDidChange:", "doOk:", "doForget:"}},
      {"AppDynLight",
       {"set:", "set2:", "change", "checkHigh:", "checkMedium:", "checkLow:", "checkTop:", "checkCenter:",
        "checkBottom:", "checkSelf:", "checkSpot:", "checkSpotMap:", "doOk:", "doForget:"}},
  };
  for (const Row& r : rows) {
    const kit::ControllerClass* cls = kit::FindControllerClass(r.cls);
    ASSERT_NE(cls, nullptr) << r.cls;
    for (const char* a : r.actions) EXPECT_TRUE(cls->action && cls->action(a)) << r.cls << " " << a;
  }
  // The radio groups are round buttons whose state the controller sets.
  for (const char* b : {"swb1", "swb4", "prop1", "prop7"})
    EXPECT_EQ(Control("attradd", b)->kind, kit::KIND_RADIO) << b;
  for (const char* b : {"swb1", "swb4"}) EXPECT_EQ(Control("attrwo", b)->kind, kit::KIND_RADIO) << b;
  // The script view takes line breaks and tabs as text.
  Script()->SetString("A");
  Script()->caret = Script()->anchor = 1;
  EXPECT_TRUE(Added()->doCommandBySelector("insertNewline:"));
  EXPECT_TRUE(Added()->doCommandBySelector("insertTab:"));
  EXPECT_FALSE(Added()->doCommandBySelector("cancelOperation:"));
  EXPECT_EQ(Script()->text, "A\n\t");
}

TEST_F(AttributesTest, DefaultsAfterAwakeAndAfterPreparation) {
  for (const char* w : {"attrwo", "attradd", "dyn"}) kit::OrderFront(Window(w));
  ExpectTree("attrwo",
             {{"name", "\"\""}, {"infos", "\"\""}, {"swb1", "\"Empty\" 0"}, {"swb4", "\"Fourth kind\" 0"},
              {"swb5", "\"Smoothing\" 0"}},
             "awake");
  ExpectTree("attradd",
             {{"name", "\"\""}, {"script", "\"\""}, {"swb1", "\"Dynamic\" 0"}, {"swb4", "\"Glass\" 0"},
              {"swb7", "\"Smoothing group normals\" 0"}, {"prop1", "\"Box\" 0"}, {"prop7", "\"Full mesh\" 0"}},
             "awake");
  ExpectTree("dyn",
             {{"nt", "\"0\""}, {"top", "\"Top\" 0"}, {"medium", "\"Medium\" 0"}, {"selfonly", "\"Self only\" 0"},
              {"spotmap", "\"Spot map\" 0"}},
             "awake");
  struct Range {
    const char* slider;
    double min, max;
  } ranges[] = {{"sliderR", 0, 1},       {"sliderG", 0, 1},    {"sliderB", 0, 1},  {"sliderAtt", 0.02, 0.42},
                {"sliderRange", 0, 50}, {"sliderFOff", 0, 5}, {"sliderRAD", 0.1, 4}};
  for (const Range& r : ranges) {
    const kit::Slider* s = Get<kit::Slider>("dyn", r.slider);
    EXPECT_DOUBLE_EQ(s->minValue, r.min) << r.slider;
    EXPECT_DOUBLE_EQ(s->maxValue, r.max) << r.slider;
  }
  for (const char* w : {"attrwo", "attradd", "dyn"}) kit::CloseWindow(Window(w));

  // World object of kind 2, smoothed.
  CObject3D* wo = AddWorld("ROOM");
  wo->Status = 2;
  Scene.WorldAttribute[0] = 1;
  AttributesC(0, 0);
  EXPECT_EQ(MainFrame, 0);
  ExpectTree("attrwo",
             {{"name", "\"ROOM\""}, {"infos", "\"\""}, {"swb1", "\"Empty\" 0"}, {"swb2", "\"Plain\" 0"},
              {"swb3", "\"Exterior\" 1"}, {"swb4", "\"Fourth kind\" 0"}, {"swb5", "\"Smoothing\" 1"}},
             "world set:");
  // Glass added object with every switch on, shape 5 (mesh).
  CObject3D* ao = AddAdded("BALL", "LOD:2");
  ao->Status = 4 | 1;
  ao->Env = 1;
  ao->Status2 = 2 | 8 | 16;
  Scene.AddedProps[0] = 5;
  UpdateStuffs = 0;
  AttributesC(1, 0);
  EXPECT_EQ(UpdateStuffs, 1);
  ExpectTree("attradd",
             {{"name", "\"BALL\""}, {"script", "\"LOD:2\""}, {"swb1", "\"Dynamic\" 0"},
              {"swb2", "\"Unbreakable\" 0"}, {"swb4", "\"Glass\" 1"}, {"swb5", "\"Environment mapping\" 1"},
              {"swb6", "\"No shadow casting\" 1"}, {"swb7", "\"Smoothing group normals\" 1"}, {"prop5", "\"Sphere\" 0"},
              {"prop6", "\"Mesh\" 1"}},
             "added set:");
  // Light 2 of an object: its record into the sliders and buttons.
  ao->Lights[1].Color.Init(0.25f, 0.5f, 0.75f, 1);
  ao->Lights[1].Att = 0.3f;
  ao->Lights[1].Range = 20;
  ao->Lights[1].Type = -666;  // a bottom spot map
  ao->Lights[1].World = 0;
  ao->Lights[1].Quality = 2;
  ao->Lights[1].Rad = 2;
  ao->Lights[1].Place = 3;
  ao->Lights[1].Penumbra = 4;
  ao->LightNT[1] = 7;
  DynLightParam2C(0);
  EXPECT_EQ(ending_from_light_parameter, 0);
  EXPECT_EQ(TMPL.kind, 666);
  ExpectTree("dyn",
             {{"sliderR", "\"\" 0.25"}, {"sliderB", "\"\" 0.75"}, {"sliderAtt", "\"\" 0.3"},
              {"sliderRange", "\"\" 20"}, {"sliderFOff", "\"\" 4"}, {"sliderRAD", "\"\" 2"}, {"nt", "\"7\""},
              {"top", "\"Top\" 0"}, {"bottom", "\"Bottom\" 1"}, {"high", "\"High\" 0"}, {"low", "\"Low\" 1"},
              {"selfonly", "\"Self only\" 1"}, {"spot", "\"Spot\" 0"}, {"spotmap", "\"Spot map\" 1"}},
             "dyn set2:");
  ASSERT_TRUE(Press("dyn", "forget"));
  EXPECT_EQ(ending_from_light_parameter, 1);
  EXPECT_STREQ(str_return_from_light_parameter, "");
}

TEST_F(AttributesTest, WorldObjectOkStoresAndLogs) {
  struct Case {
    const char* button;
    bool smooth;
    int status;
    std::vector<std::string> log;
  } cases[] = {
      {"swb1", false, 0, {"SETEMPTY", "SMOOTHING 0"}},
      {"swb2", true, 1, {"SETPLAIN", "SMOOTHING 1"}},
      {"swb3", false, 2, {"SETEXTERIOR", "SMOOTHING 0"}},
      {"swb4", true, 55, {"SMOOTHING 1"}},
  };
  CObject3D* o = AddWorld("WALL");
  o->Status = 1;
  for (const Case& c : cases) {
    ScriptEditLogReset();
    AttributesC(0, 0);
    ASSERT_TRUE(Press("attrwo", c.button)) << c.button;
    if ((Button("attrwo", "swb5")->state != 0) != c.smooth) {
      ASSERT_TRUE(Press("attrwo", "swb5"));
    }
    int on = 0;
    for (const char* b : {"swb1", "swb2", "swb3", "swb4"}) on += Button("attrwo", b)->state;
    EXPECT_EQ(on, 1) << c.button;
    Field("attrwo", "name")->SetString("WALL2");
    ViewFocusCalls = 0;
    ASSERT_TRUE(Press("attrwo", "doOk"));
    EXPECT_EQ(o->Status, c.status) << c.button;
    EXPECT_EQ(Scene.WorldAttribute[0], c.smooth ? 1 : 0) << c.button;
    EXPECT_EQ(Log(), c.log) << c.button;
    EXPECT_STREQ(o->Name, "WALL2");
    EXPECT_FALSE(Window("attrwo")->visible);
    EXPECT_EQ(ViewFocusCalls, 1);
  }
  // Cancel changes nothing.
  AttributesC(0, 0);
  ASSERT_TRUE(Press("attrwo", "swb1"));
  ASSERT_TRUE(Press("attrwo", "doForget"));
  EXPECT_EQ(o->Status, 55);
  // A name longer than the field is cut at 127 bytes.
  AttributesC(0, 0);
  Field("attrwo", "name")->SetString(std::string(300, 'N').c_str());
  ASSERT_TRUE(Press("attrwo", "doOk"));
  EXPECT_EQ(std::string(o->Name), std::string(127, 'N'));
}

TEST_F(AttributesTest, RenamingAnAddedObjectRenamesItsImpostors) {
  CObject3D* tree = AddAdded("TREE", "LOD:2");
  CObject3D* imp = AddAdded("TREEIMP", "IMPOSTORNAME \"TREE\"");
  CObject3D* shadow = AddAdded("SHADOW", "IMPOSTORNAME \"TREE\"");
  CObject3D* other = AddAdded("TREE2", "IMPOSTORNAME \"ELM\"");
  CObject3D* bare = AddAdded("TREEBARE");
  imp->Impostor = shadow->Impostor = bare->Impostor = 0;
  other->Impostor = 9;
  AttributesC(1, 0);
  Field("attradd", "name")->SetString("OAK");
  ASSERT_TRUE(Press("attradd", "doOk"));
  EXPECT_STREQ(tree->Name, "OAK");
  EXPECT_STREQ(imp->Name, "OAKIMP");
  EXPECT_EQ(Text(imp), "IMPOSTORNAME \"OAK\"");
  EXPECT_STREQ(shadow->Name, "SHADOW");
  EXPECT_EQ(Text(shadow), "IMPOSTORNAME \"OAK\"");
  EXPECT_STREQ(other->Name, "TREE2");  // another object's impostor
  EXPECT_EQ(Text(other), "IMPOSTORNAME \"ELM\"");
  EXPECT_STREQ(bare->Name, "TREEBARE");  // no property text: left
  EXPECT_EQ(Text(tree), "LOD:2");

  // Long names: the object's and its impostor's "<name>IMP" stay in the field.
  const std::string longName(200, 'L');
  ASSERT_TRUE(RenameAddedObject(&Scene, 0, longName.c_str()));
  EXPECT_EQ(std::string(tree->Name), std::string(127, 'L'));
  EXPECT_EQ(std::string(imp->Name), std::string(127, 'L'));
  EXPECT_EQ(Text(imp), "IMPOSTORNAME \"" + std::string(127, 'L') + "\"");
  EXPECT_FALSE(RenameAddedObject(&Scene, 5, "X"));
  EXPECT_FALSE(RenameAddedObject(&Scene, -1, "X"));
}

TEST_F(AttributesTest, AddedObjectOkStoresSwitchesShapeAndText) {
  struct Case {
    const char* kind;
    const char* shape;
    bool env, noShadow, fullNormals;
    const char* script;
    int status, props;
    std::vector<std::string> log;
  } cases[] = {
      {"swb1", "prop1", true, false, false, "LOD:2", 0, 0, {"SETBOX", "ENVMAPPING 1"}},
      {"swb2", "prop3", false, true, false, "", 1, 2, {"ENVMAPPING 0"}},  // shape 2: no keyword
      {"swb3", "prop5", false, false, true, "A\r\nB", 2, 4, {"SETSPHERE", "ENVMAPPING 0"}},
      {"swb4", "prop6", false, true, true, "NOCOLLIDE", 4, 5, {"SETMESH", "ENVMAPPING 0"}},
      {"swb2", "prop7", true, false, false, "", 1, 6, {"SETFULLMESH", "ENVMAPPING 1"}},
  };
  CObject3D* o = AddAdded("BOX", "OLD");
  o->Status = 4;
  for (const Case& c : cases) {
    ScriptEditLogReset();
    AttributesC(1, 0);
    // swb1 after the glass kind leaves swb1 alone on.
    ASSERT_TRUE(Press("attradd", "swb4"));
    ASSERT_TRUE(Press("attradd", c.kind));
    ASSERT_TRUE(Press("attradd", "prop2"));
    ASSERT_TRUE(Press("attradd", c.shape));
    auto check = [&](const char* b, bool on) {
      if ((Button("attradd", b)->state != 0) != on) {
        ASSERT_TRUE(Press("attradd", b));
      }
    };
    check("swb5", c.env);
    check("swb6", c.noShadow);
    check("swb7", c.fullNormals);
    int kinds = 0, shapes = 0;
    for (const char* b : {"swb1", "swb2", "swb3", "swb4"}) kinds += Button("attradd", b)->state;
    for (const char* b : {"prop1", "prop2", "prop3", "prop4", "prop5", "prop6", "prop7"})
      shapes += Button("attradd", b)->state;
    EXPECT_EQ(kinds, 1) << c.kind;
    EXPECT_EQ(shapes, 1) << c.shape;
    Script()->SetString(c.script);
    const int before = o->Status2;
    o->Modified = 0;
    ASSERT_TRUE(Press("attradd", "doOk"));
    EXPECT_EQ(o->Status, c.status) << c.kind;
    EXPECT_EQ(Scene.AddedProps[0], c.props) << c.shape;
    EXPECT_EQ(o->Env, c.env ? 1 : 0) << c.kind;
    EXPECT_EQ((o->Status2 & 8) != 0, c.noShadow) << c.kind;
    EXPECT_EQ((o->Status2 & 16) != 0, c.fullNormals) << c.kind;
    EXPECT_EQ(o->Status2 & 3, 2) << "other bits kept";
    EXPECT_EQ(o->Modified, ((before ^ o->Status2) & 16) ? 1 : 0) << c.kind;
    EXPECT_EQ(o->AnimString == nullptr, c.script[0] == 0) << "an empty script removes the text";
    EXPECT_EQ(Text(o), c.script);
    EXPECT_EQ(Log(), c.log) << c.kind;
  }
  // A number naming no object: OK changes and logs nothing.
  ScriptEditLogReset();
  for (int added : {0, 1}) {
    AttributesC(added, 7);
    EXPECT_STREQ(Field(added ? "attradd" : "attrwo", "name")->value, "");
    ASSERT_TRUE(Press(added ? "attradd" : "attrwo", "doOk"));
  }
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(o->Status, 1);
}

TEST_F(AttributesTest, GeneralViewRowsAndSelection) {
  AddWorld("FLOOR", 4, 2);
  AddWorld("WALL", 8, 12);
  AddWorld("ROOF", 3, 1);
  AddWorld("DOOR", 6, 4);
  AddAdded("LAMP", "A\r\nB", 10, 20);
  AddAdded("CHAIR", nullptr, 5, 6);
  Scene.Focus = 1;
  GeneralViewC();
  AppProps* props = (AppProps*)Controller("props");
  kit::TableView* wo = Get<kit::TableView>("props", "tableWO");
  kit::TableView* add = Get<kit::TableView>("props", "tableADD");
  ASSERT_TRUE(Window("props")->visible);
  ExpectTree("props", {{"tableWO", "\"\" -1 rows -"}, {"tableADD", "\"\" -1 rows -"}}, "GeneralViewC");
  EXPECT_EQ(table_view_WOADD, -1);
  EXPECT_EQ(wo->NumberOfRows(), 4);
  EXPECT_EQ(add->NumberOfRows(), 2);
  // The current world object is marked; the added table's rows carry their
  // property summary.
  struct Row {
    kit::TableView* table;
    int row;
    const char* text;
  } rows[] = {
      {wo, 0, "[0] FLOOR (v:4,f:2) "},
      {wo, 1, "[*1] WALL (v:8,f:12) "},
      {add, 0, "[0] LAMP (v:10,f:20)  ( A | B ) "},
      {add, 1, "[1] CHAIR (v:5,f:6) "},
  };
  for (const Row& r : rows) EXPECT_STREQ(wo->rowText(props, r.table, r.row), r.text) << r.text;
  EXPECT_EQ(wo->rowText(props, wo, 4), nullptr);
  EXPECT_EQ(wo->rowText(props, wo, -1), nullptr);

  // A click in the added table makes it the current mode.
  ASSERT_TRUE(kit::DriverPickRow(add, 1));
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(table_view_WOADD, 1);
  ASSERT_TRUE(Press("props", "doForget"));
  EXPECT_EQ(init_list_box_strings, -1);
  EXPECT_EQ(table_view_WOADD, -1);

  // OK with three world rows: exactly those selected, the last current.
  TOGGLE_ADDED = 0;
  WorldObjectSelected[1] = 1;
  GeneralViewC();
  ASSERT_TRUE(kit::DriverPickRow(wo, 0));
  ASSERT_TRUE(wo->ExtendSelection(2, false));
  ASSERT_TRUE(wo->ExtendSelection(3, false));
  EXPECT_EQ(TOGGLE_ADDED, 0);
  ExpectTree("props", {{"tableWO", "\"\" 3 rows 0,2,3"}}, "three rows");
  ViewFocusCalls = 0;
  ASSERT_TRUE(Press("props", "doOk"));
  EXPECT_EQ(std::vector<int>(WorldObjectSelected, WorldObjectSelected + 4), (std::vector<int>{1, 0, 1, 1}));
  EXPECT_EQ(Scene.Focus, 3);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_FALSE(Window("props")->visible);
  EXPECT_EQ(ViewFocusCalls, 1);
  // With multiple selection on, the selected rows are marked.
  GeneralViewC();
  EXPECT_STREQ(wo->rowText(props, wo, 2), "[*2] ROOF (v:3,f:1) ");
  EXPECT_STREQ(wo->rowText(props, wo, 1), "[1] WALL (v:8,f:12) ");
  // One row chosen: no multiple selection.
  ASSERT_TRUE(kit::DriverPickRow(wo, 1));
  ASSERT_TRUE(Press("props", "doOk"));
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(WorldObjectSelected[3], 0);
}

TEST_F(AttributesTest, PropertySummaries) {
  struct Case {
    const char* text;
    const char* summary;
  } cases[] = {
      {nullptr, ""},
      {"", ""},
      {"A\r\nB", " ( A | B ) "},
      {"ONE", " ( ONE ) "},
      {"A\nB\r\n", " ( A | B |  ) "},
  };
  for (const Case& c : cases) {
    char out[64];
    PropertySummary(c.text, out, sizeof out);
    EXPECT_STREQ(out, c.summary) << (c.text ? c.text : "null");
  }
  char small[8];
  PropertySummary("LONG LINE", small, sizeof small);
  EXPECT_STREQ(small, " ( LONG");
}

TEST_F(AttributesTest, LightLines) {
  struct Case {
    const char* name;
    int kind, world, place, quality, penumbra, nt;
    float rad;
    const char* line;
  } cases[] = {
      {"example", 0, 1, 2, 1, 0, 0, 1, "INIT : LIGHT CENTER 1.00 1.00 1.00 RANGE 16.00 ATT 0.500 MEDIUMD PENUMBRA0"},
      {"spot map", 666, 1, 0, 1, 2, 12, 1.5f,
       "INIT : SPOTMAP 1.00 1.00 1.00 RANGE 16.00 ATT 0.500 NT 12 RAD 1.500 MEDIUMD PENUMBRA2"},
      {"self spot", 1, 0, 1, 0, 0, 0, 1,
       "INIT : SELFSPOTLIGHT TOP 1.00 1.00 1.00 RANGE 16.00 ATT 0.500 HIGHD PENUMBRA0"},
      {"self light", 0, 0, 3, 2, 5, 0, 1,
       "INIT : SELFLIGHT BOTTOM 1.00 1.00 1.00 RANGE 16.00 ATT 0.500 LOWD PENUMBRA5"},
      {"self map", 666, 0, 0, 0, 0, 3, 2,
       "INIT : SELFSPOTMAP 1.00 1.00 1.00 RANGE 16.00 ATT 0.500 NT 3 RAD 2.000 HIGHD PENUMBRA0"},
      {"unknown words", 7, 1, 9, 5, 1, 0, 1, "INIT : 1.00 1.00 1.00 RANGE 16.00 ATT 0.500 PENUMBRA1"},
  };
  for (const Case& c : cases) {
    LightParams p;
    p.kind = c.kind, p.world = c.world, p.place = c.place, p.quality = c.quality;
    p.penumbra = c.penumbra, p.nt = c.nt, p.rad = c.rad;
    char line[LIGHT_LINE_SIZE];
    BuildLightLine(p, line, sizeof line);
    EXPECT_STREQ(line, c.line) << c.name;
  }
  char cut[12];
  LightParams p;
  BuildLightLine(p, cut, sizeof cut);
  EXPECT_STREQ(cut, "INIT : LIGH");
}

TEST_F(AttributesTest, LightDialogActions) {
  CObject3D* o = AddAdded("LAMP", kLightA);
  FSM_Execute(&Scene, 0);
  DynLightParam1C(0);
  ASSERT_TRUE(Window("dyn")->visible);
  AppDynLight* d = Dyn();
  // Placement: a second click takes it away; quality and kinds.
  ASSERT_TRUE(Press("dyn", "top"));
  EXPECT_EQ(TMPL.place, 1);
  ASSERT_TRUE(Press("dyn", "top"));
  EXPECT_EQ(TMPL.place, 0);
  ExpectTree("dyn", {{"top", "\"Top\" 0"}, {"center", "\"Center\" 0"}, {"bottom", "\"Bottom\" 0"}}, "top twice");
  ASSERT_TRUE(Press("dyn", "medium"));
  ASSERT_TRUE(Press("dyn", "spot"));
  ASSERT_TRUE(Press("dyn", "spotmap"));
  EXPECT_EQ(TMPL.kind, 666);
  ExpectTree("dyn", {{"spot", "\"Spot\" 0"}, {"spotmap", "\"Spot map\" 1"}, {"low", "\"Low\" 0"}}, "spot map");
  ASSERT_TRUE(Press("dyn", "spotmap"));
  ASSERT_TRUE(Press("dyn", "spot"));
  ASSERT_TRUE(Press("dyn", "selfonly"));
  EXPECT_EQ(TMPL.world, 0);
  // The penumbra slider rests on whole steps.
  d->sliderFOff->value = 2.95;
  d->sliderAtt->value = 0.25;
  d->change();
  EXPECT_DOUBLE_EQ(d->sliderFOff->value, 3);
  EXPECT_FLOAT_EQ(TMPL.att, 0.25f);
  d->sliderFOff->value = 2.95;
  d->sliderR->value = 0.5;
  ViewFocusCalls = 0;
  ASSERT_TRUE(Press("dyn", "ok"));
  EXPECT_EQ(TMPL.penumbra, 3);
  EXPECT_EQ(ending_from_light_parameter, 1);
  EXPECT_STREQ(str_return_from_light_parameter,
               "INIT : SELFSPOTLIGHT 0.50 0.50 0.25 RANGE 10.00 ATT 0.250 MEDIUMD PENUMBRA3");
  EXPECT_EQ(Text(o), kLightA);  // the dialog alone changes no text
  EXPECT_EQ(ViewFocusCalls, 1);
}

TEST_F(AttributesTest, LightButtonsSpliceTheLine) {
  // Lights as a user may type them, and as the dialog writes them back.
  const std::string a = kLightA, a0 = "INIT : LIGHT 1 1 1 RANGE 4 ATT 0.2 HIGHD",
                    a1 = "INIT : LIGHT 1.00 1.00 1.00 RANGE 4.00 ATT 0.200 HIGHD PENUMBRA0",
                    b0 = "INIT : SPOTLIGHT 0.2 0.2 1 RANGE 5 ATT 0.2 LOWD",
                    b1 = "INIT : SPOTLIGHT 0.20 0.20 1.00 RANGE 5.00 ATT 0.200 LOWD PENUMBRA0",
                    fresh = "INIT : LIGHT CENTER 1.00 0.85 0.30 RANGE 16.00 ATT 0.500 MEDIUMD PENUMBRA0";
  // The light dialog answers OK (its texture field typed 4, which these
  // kinds leave out) or Cancel. An empty text stands for none.
  struct Case {
    const char* name;
    void (AppAttrADD::*button)();
    std::string before;
    bool ok;
    std::string after;
    const char* message;
  } cases[] = {
      {"one light: the line alone", &AppAttrADD::bone, a0 + "\r\nLOD:2", true, a1, ""},
      {"two lights: the rest kept", &AppAttrADD::bone, a0 + "\r\n" + b0 + "\r\nLOD:2", true,
       a1 + "\r\n" + b0 + "\r\nLOD:2", ""},
      {"light 1 cancelled", &AppAttrADD::bone, a0, false, a0, ""},
      {"no light", &AppAttrADD::bone, "LOD:2", true, "LOD:2", "No dynamic light defined."},
      {"no text, light 1", &AppAttrADD::bone, "", true, "", ""},
      {"light 2", &AppAttrADD::btwo, a + "\r\n" + b0, true, a + "\r\n" + b1, ""},
      {"light 2 cancelled", &AppAttrADD::btwo, a + "\r\n" + b0, false, a + "\r\n" + b0, ""},
      {"no second light", &AppAttrADD::btwo, a, true, a, "No second dynamic light defined."},
      {"no text, light 2", &AppAttrADD::btwo, "", true, "", ""},
      {"new first light", &AppAttrADD::bnouv, "", true, fresh, ""},
      {"new first light cancelled", &AppAttrADD::bnouv, "LOD:2", false, "LOD:2", ""},
      {"new second light", &AppAttrADD::bnouv, a + "\r\nLOD:2", true, a + "\r\n" + fresh, ""},
      {"two lights already", &AppAttrADD::bnouv, a + "\r\n" + b0, true, a + "\r\n" + b0,
       "Two dynamic lights are already defined."},
  };
  for (const Case& c : cases) {
    CObject3D* o = AddAdded("LAMP", c.before.empty() ? nullptr : c.before.c_str());
    const int n = Scene.nbAdded - 1;
    Scene.Focus = n;
    FSM_Execute(&Scene, n);
    DialogAnswersClear();
    AttributesC(1, n);
    POK_INFO_Text[0] = 0;
    if (c.ok)
      DialogAnswerValue(4);
    else
      DialogAnswerCancel();
    (Added()->*c.button)();
    EXPECT_EQ(Text(o), c.after) << c.name;
    EXPECT_EQ(Script()->text, c.after) << c.name;
    EXPECT_STREQ(POK_INFO_Text, c.message) << c.name;
    EXPECT_FALSE(Window("dyn")->visible) << c.name;
    // The records follow the text.
    EXPECT_EQ(o->Lights[0].Att > 0, c.after.find("INIT") != std::string::npos) << c.name;
    DialogAnswersClear();  // the answer of a dialog that did not open
    ASSERT_TRUE(Press("attradd", "doForget")) << c.name;
  }
}

TEST_F(AttributesTest, LightButtonTakesTheScriptAndEndsOnQuit) {
  CObject3D* o = AddAdded("LAMP", "LOD:2");
  AttributesC(1, 0);
  // The typed text is taken before the light is looked for.
  Script()->SetString(kLightA);
  DialogAnswerValue(0);
  Added()->bone();
  EXPECT_EQ(Text(o), "INIT : LIGHT CENTER 1.00 0.50 0.25 RANGE 10.00 ATT 0.300 LOWD PENUMBRA1");
  EXPECT_GT(o->Lights[0].Att, 0);
  // A quit asked while the light dialog is open ends the wait as a Cancel.
  DialogAnswersClear();
  ShellQuitRequested = 1;
  Added()->bnouv();
  EXPECT_EQ(Text(o), "INIT : LIGHT CENTER 1.00 0.50 0.25 RANGE 10.00 ATT 0.300 LOWD PENUMBRA1");
  EXPECT_STREQ(str_return_from_light_parameter, "");
  ShellQuitRequested = 0;
  EXPECT_TRUE(Window("dyn")->visible);
  ASSERT_TRUE(Press("dyn", "forget"));
  ASSERT_TRUE(Press("attradd", "doForget"));
}
