// The impostor, generation, landscape, grass, metaball, tree and fur dialogs:
// their controls after loading and opening, the globals their buttons and OK
// set, the trees they add, and the OK actions whose operation is still to come
// (they say so, log nothing and change nothing).
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/core/interface/dialogedits.h"  // Required for: InitPG()
#include "editor/core/undo/undo.h"              // Required for: InitUndo(), nb_Undo
#include "mesh/volumes/metaballs.h"             // Required for: METABALLS
#include "editor/state/editlog.h"
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/fur.h"
#include "editor/dialogs/generation.h"
#include "editor/dialogs/impostors.h"
#include "editor/dialogs/trees.h"
#include "editor/state/extra_creation.h"
#include "editor/state/interface.h"  // Required for: PGEdit, PGActif
#include "editor/state/modes.h"      // Required for: TOGGLE_GREEN
#include "editor/textcommands/textcommands.h"  // Required for: script_command()
#include "foundation/globals.h"      // Required for: Camera, Target
#include "foundation/hostwindows.h"  // Required for: POK_INFO_Text
#include "mesh/object/object3d.h"
#include "platform/kit/drive.h"
#include "platform/kit/window.h"  // Required for: OrderFront()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"    // Required for: VegetalRecordInt(), SceneFreeVegetals()
#include "world/vegetal.h"

extern int TEXTURE_NT;

namespace {

class GenerationTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    Reset();
  }
  void TearDown() override {
    Reset();
    DialogTest::TearDown();
  }
  void Reset() {
    for (int i = 0; i < Scene.nbWorld; i++) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded; i++) DeleteObject(Scene.Added[i]), Scene.Added[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    FreeUndo();
    SceneFreeVegetals(&Scene, 0);
    Scene.Focus = 0;
    Scene.MetaVegetation = 1;
    TOGGLE_ADDED = TOGGLE_GREEN = 0;
    ScriptEditLogReset();
    POK_INFO_Text[0] = 0;
    CG_BANK = -1;
    impostors_vertical = ground_impostor = 0;
    CG_pc = CG_pc2 = CG_dens = 100, CG_iter = 3, CG_RANDOM = 0;
    CG_X = CG_Z = CG_Under = 1, CG_ntex = 0;
    NT_GROUND = NT_GRASS = NT_ROCKS = GENTEX = 0;
    InitPG(&PGEdit);
    InitPG(&PGActif);
    furdens = furdens2 = furdensity = furhazard = furseed = 100;
    furdir.Init(0, 0, 0);
    axes4 = TEXTURE_NT = 0;
    free(InfosRaw_raw);
    InfosRaw_raw = nullptr;
  }

  // The window's named controls as ControlTree shows them: a field's text in
  // quotes, a check box's or radio button's state; push buttons left out.
  static std::string Shown(const char* outlet) {
    static char tree[1 << 16];
    kit::ControlTree(tree, sizeof tree);
    std::istringstream in(tree);
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
      if (line.rfind("window ", 0) == 0) {
        inside = line.rfind(std::string("window ") + outlet + " ", 0) == 0;
        continue;
      }
      if (!inside) continue;
      std::istringstream words(line);
      std::string kind, name;
      words >> kind >> name;
      if (name == "-" || kind == "button" || kind == "label") continue;
      const size_t a = line.find('"'), b = line.find('"', a + 1);
      if (!out.empty()) out += ' ';
      if (kind == "field") {
        out += name + "=" + line.substr(a, b - a + 1);
      } else {
        std::istringstream rest(line.substr(b + 1));
        double x, y, w, h;
        int state = 0;
        rest >> x >> y >> w >> h >> state;
        out += name + "=" + std::to_string(state);
      }
    }
    return out;
  }
  void Type(const char* outlet, const char* control, const char* text) {
    Get<kit::TextField>(outlet, control)->SetString(text);
  }
  int State(const char* outlet, const char* control) { return Get<kit::Button>(outlet, control)->state; }
  CObject3D* AddWorld(float x, float y, float z, int status = 0) {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    o->Coo.Init(x, y, z);
    o->Status = status;
    Scene.World[Scene.nbWorld++] = o;
    return o;
  }
  static std::string LastMessage() { return POK_INFO_Text; }
};

}  // namespace

// ---- Controls after loading and after the opening bridge ----

TEST_F(GenerationTest, WindowsOpenWithTheirDefaults) {
  TEXTURE_NT = 7;
  Camera.Init(1, 2, 3);
  Target.Init(1, 2, -1);
  struct Case {
    void (*open)();
    int bank;
    const char* outlet;
    const char* shown;
  } cases[] = {
      {MeshImpC, 2, "impbank", "pc=\"100\" pc2=\"100\" dens=\"100\" split=\"3\" force=\"0\" ground=0"},
      {MeshImpSC, 0, "impbankS", "pc=\"100\" pc2=\"100\" dens=\"100\" force=\"0\" ground=0"},
      {MeshImpC, -1, "imp",
       "ntex=\"0\" pc=\"100\" pc2=\"100\" dens=\"100\" split=\"3\" force=\"0\" chX=1 chZ=1 chUnder=1"},
      {MeshImpSC, -1, "imp",
       "ntex=\"0\" pc=\"100\" pc2=\"100\" dens=\"100\" split=\"3\" force=\"0\" chX=1 chZ=1 chUnder=1"},
      {GeneratedC, -1, "generated",
       "num=\"8\" dx=\"4\" dy=\"4\" dz=\"4\" p=\"8\" dq=\"2\" st1=1 st2=0 ap1=1 ap2=0 ap3=0 ask=0"},
      {LandC, -1, "land", "ground=\"0\" grass=\"0\" rocks=\"0\" tex=0"},
      {MetaC, -1, "meta", ""},
      {GreenC, -1, "green",
       "f1=\"3\" f2=\"100\" f3=\"50\" f4=\"5\" f5=\"70\" f6=\"150\" f7=\"12\" f8=\"50\" f9=\"60\" f10=\"50\" "
       "f11=\"3\" f12=\"0\" tex1=\"0\" bmp1=\"0\" tex2=\"0\" bmp2=\"0\" tex3=\"0\" bmp3=\"0\" tex4=\"0\" "
       "bmp4=\"0\" tex5=\"0\" bmp5=\"0\""},
      // As loaded, then after the bridge's set (the view direction and the
      // current texture slot).
      {nullptr, -1, "fur",
       "pc=\"100\" pc2=\"100\" dens=\"100\" sizex=\"100\" sizey=\"100\" texture=\"0\" dirx=\"0.0\" "
       "diry=\"1.0\" dirz=\"0.0\" fouraxes=0"},
      {PlumeC, -1, "fur",
       "pc=\"100\" pc2=\"100\" dens=\"100\" sizex=\"100\" sizey=\"100\" texture=\"7\" dirx=\"0.0000\" "
       "diry=\"0.0000\" dirz=\"-1.0000\" fouraxes=0"},
  };
  for (const Case& c : cases) {
    CG_BANK = c.bank;
    if (c.open)
      c.open();
    else
      kit::OrderFront(Window(c.outlet));
    ASSERT_TRUE(Window(c.outlet)->visible) << c.outlet;
    EXPECT_EQ(Shown(c.outlet), c.shown) << c.outlet;
    ASSERT_TRUE(kit::DriverPressCancel(Window(c.outlet))) << c.outlet;
    Pump();
    EXPECT_FALSE(Window(c.outlet)->visible) << c.outlet;
  }
  EXPECT_EQ(furdir.z, -1.0f);
}

// ---- Bank impostors ----

TEST_F(GenerationTest, ImpostorLineOfEachForm) {
  struct Case {
    int ground, vertical;
    const char* line;
  } cases[] = {
      {1, 0, "IMPOSTORS BANK 1 50 60 70 2 9"},
      {1, 666, "VERTICALSINGLEIMPOSTORS BANK 1 50 60 70 2 9"},
      {1, 1, "VERTICALIMPOSTORS BANK 1 50 60 70 2 9"},
      {0, 0, "IMPOSTORSNOUNDER BANK 1 50 60 70 2 9"},
      {0, 666, "VERTICALSINGLEIMPOSTORSNOUNDER BANK 1 50 60 70 2 9"},
      {0, 5, "VERTICALIMPOSTORSNOUNDER BANK 1 50 60 70 2 9"},
  };
  CG_BANK = 1, CG_pc = 50, CG_pc2 = 60, CG_dens = 70, CG_iter = 2, CG_RANDOM = 9;
  for (const Case& c : cases) {
    ground_impostor = c.ground, impostors_vertical = c.vertical;
    char line[128];
    EXPECT_EQ(ImpostorBankLine(line, sizeof line), (int)strlen(c.line));
    EXPECT_STREQ(line, c.line);
  }
  char tiny[8];
  ImpostorBankLine(tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "VERTICA");
}

TEST_F(GenerationTest, ImpostorOkReadsItsFieldsAndScatters) {
  // No object in the bank: nothing to do, nothing logged.
  CG_BANK = 2;
  MeshImpC();
  ASSERT_TRUE(Press("impbank", "doOk"));
  char line[128];
  ImpostorBankLine(line, sizeof line);
  EXPECT_STREQ(line, "IMPOSTORSNOUNDER BANK 2 100 100 100 3 0");
  EXPECT_EQ(LastMessage(), kNothing);
  EXPECT_EQ(nScriptEdit_Log, 0);
  EXPECT_FALSE(Window("impbank")->visible);

  // Typed values are read; a field that is not a number keeps its value.
  MeshImpC();
  Type("impbank", "pc", "40");
  Type("impbank", "dens", "dense");
  Type("impbank", "split", "7");
  Type("impbank", "force", "12");
  ASSERT_TRUE(Press("impbank", "doOk"));
  EXPECT_EQ(CG_pc, 40);
  EXPECT_EQ(CG_dens, 100);
  EXPECT_EQ(CG_iter, 7);
  EXPECT_EQ(CG_RANDOM, 12);

  // The single vertical form reads its own fields and always splits once.
  impostors_vertical = 666;
  MeshImpSC();
  ASSERT_TRUE(Press("impbankS", "doOk"));
  ImpostorBankLine(line, sizeof line);
  EXPECT_STREQ(line, "VERTICALSINGLEIMPOSTORSNOUNDER BANK 2 100 100 100 1 0");
  EXPECT_EQ(nScriptEdit_Log, 0);

  // With a bank object over a ground: its line, its copies, one undo for them.
  impostors_vertical = 0;
  Bank_Object[2] = new CObject3D;
  Bank_Object[2]->Cube(0.2f, 1, 0.2f);
  CObject3D* ground = AddWorld(0, 0, 0);
  ground->Free();
  ground->Grid(20, 20, 4);
  Scene.Focus = 0;
  MeshImpC();
  const char* const typed[][2] = {{"pc", "100"}, {"dens", "300"}, {"split", "2"}, {"force", "0"}};
  for (const auto& t : typed) Type("impbank", t[0], t[1]);
  ASSERT_TRUE(Press("impbank", "doOk"));
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_STREQ(ScriptEdit_Log[0], "IMPOSTORSNOUNDER BANK 2 100 100 300 2 0");
  ASSERT_GT(Scene.nbAdded, 1);
  EXPECT_STREQ(Scene.Added[0]->Name, "GRASS");
  const int added = Scene.nbAdded;
  execute_undo();
  marvelous_undo();
  EXPECT_EQ(Scene.nbAdded, 0);
  Scene.Focus = 0;
  EXPECT_TRUE(script_command("IMPOSTORSNOUNDER BANK 2 100 100 300 2 0", &Scene));
  EXPECT_EQ(Scene.nbAdded, added);
  DeleteObject(Bank_Object[2]);
  Bank_Object[2] = nullptr;
}

TEST_F(GenerationTest, GroundSwitchIsSharedButEachBoxStartsOff) {
  CG_BANK = 0;
  MeshImpC();
  ASSERT_TRUE(Press("impbank", "ground"));
  EXPECT_EQ(ground_impostor, 1);
  EXPECT_EQ(State("impbank", "ground"), 1);
  ASSERT_TRUE(Press("impbank", "doForget"));
  // The other dialog's switch shows off while the option is on.
  MeshImpSC();
  EXPECT_EQ(State("impbankS", "ground"), 0);
  ASSERT_TRUE(Press("impbankS", "ground"));
  EXPECT_EQ(ground_impostor, 0);
  EXPECT_EQ(State("impbankS", "ground"), 0);
}

TEST_F(GenerationTest, GroundedCopyPutsTheTopAtZero) {
  struct Case {
    const char* name;
    float y[3];
    float lowered[3];
  } cases[] = {
      {"top above zero", {-1, 3, 0.5f}, {-4, 0, -2.5f}},
      {"top below zero", {-7, -2, -5}, {-5, 0, -3}},
      {"all under the search start", {-200000, -150000, -300000}, {-100000, -50000, -200000}},
  };
  for (const Case& c : cases) {
    CObject3D bank;
    bank.Init(3, 0);
    for (int i = 0; i < 3; i++) bank.Vertices[i].Stok.Init((float)i, c.y[i], 0);
    CObject3D* d = GroundedImpostorSource(&bank);
    ASSERT_NE(d, nullptr) << c.name;
    ASSERT_EQ(d->nVertices, 3) << c.name;
    for (int i = 0; i < 3; i++) {
      EXPECT_FLOAT_EQ(d->Vertices[i].Stok.y, c.lowered[i]) << c.name << " " << i;
      EXPECT_FLOAT_EQ(bank.Vertices[i].Stok.y, c.y[i]) << c.name << ": the bank object is left";
    }
    DeleteObject(d);
    bank.Free();
  }
  EXPECT_EQ(GroundedImpostorSource(nullptr), nullptr);
}

// ---- Generator parameters ----

TEST_F(GenerationTest, GeneratorCancelKeepsTheActiveValues) {
  GeneratedC();
  ASSERT_TRUE(Press("generated", "ap3"));
  EXPECT_NE(Shown("generated").find("ap1=0 ap2=0 ap3=1"), std::string::npos);
  EXPECT_EQ(PGEdit.application, 2);
  RETURNOFTHEREVENANT = 0;
  ASSERT_TRUE(Press("generated", "doForget"));
  EXPECT_EQ(RETURNOFTHEREVENANT, 1);
  EXPECT_EQ(PGActif.application, 0);
  EXPECT_EQ(PGEdit.application, 2);  // kept until the next opening
  GeneratedC();
  EXPECT_EQ(PGEdit.application, 0);
}

TEST_F(GenerationTest, GeneratorOkPutsTheEditedValuesInForce) {
  GeneratedC();
  Type("generated", "num", "12");
  Type("generated", "dx", "big");  // keeps 4
  Type("generated", "dq", "3");
  ASSERT_TRUE(Press("generated", "st2"));
  ASSERT_TRUE(Press("generated", "ap2"));
  ASSERT_TRUE(Press("generated", "ask"));
  EXPECT_EQ(Shown("generated").substr(Shown("generated").find("st1")), "st1=0 st2=1 ap1=0 ap2=1 ap3=0 ask=1");
  RETURNOFTHEREVENANT = 0;
  ASSERT_TRUE(Press("generated", "doOk"));
  EXPECT_EQ(RETURNOFTHEREVENANT, 1);
  const ParamGen want{12, 4, 4, 4, 8, 1, 1, 1, 3};
  EXPECT_EQ(memcmp(&PGActif, &want, sizeof want), 0);
  EXPECT_EQ(memcmp(&PGEdit, &want, sizeof want), 0);

  // Defaults: the fields, the choices and PGEdit, not PGActif.
  GeneratedC();
  ASSERT_TRUE(Press("generated", "doDefault"));
  EXPECT_EQ(Shown("generated"),
            "num=\"8\" dx=\"4\" dy=\"4\" dz=\"4\" p=\"8\" dq=\"2\" st1=1 st2=0 ap1=1 ap2=0 ap3=0 ask=0");
  ParamGen defaults;
  InitPG(&defaults);
  EXPECT_EQ(memcmp(&PGEdit, &defaults, sizeof defaults), 0);
  EXPECT_EQ(memcmp(&PGActif, &want, sizeof want), 0);
}

// ---- Landscape ----

TEST_F(GenerationTest, LandscapeSlotsAndGeneratedTextures) {
  NT_ROCKS = 9;
  LandDialog = 1;
  LandC();
  Type("land", "ground", "1");
  Type("land", "grass", "2");
  Type("land", "rocks", "x");
  ASSERT_TRUE(Press("land", "doOk"));
  EXPECT_EQ(NT_GROUND, 1);
  EXPECT_EQ(NT_GRASS, 2);
  EXPECT_EQ(NT_ROCKS, 9);
  EXPECT_EQ(LandDialog, 0);

  LandDialog = 1;
  LandC();
  ASSERT_TRUE(Press("land", "tex"));
  EXPECT_EQ(GENTEX, 1);
  EXPECT_EQ(State("land", "tex"), 1);
  Type("land", "ground", "5");
  ASSERT_TRUE(Press("land", "doOk"));
  EXPECT_EQ(NT_GROUND, -1);
  EXPECT_EQ(NT_GRASS, -1);
  EXPECT_EQ(NT_ROCKS, -1);
  EXPECT_EQ(LandDialog, 0);
}

TEST_F(GenerationTest, LandscapeCancelDropsTheHeightMap) {
  LandDialog = 1;
  LandC();
  InfosRaw_raw = (unsigned char*)malloc(64);
  ASSERT_TRUE(Press("land", "doForget"));
  EXPECT_EQ(InfosRaw_raw, nullptr);
  EXPECT_EQ(LandDialog, 0);
  EXPECT_FALSE(Window("land")->visible);
}

TEST_F(GenerationTest, LandscapeLoadWaitsForTheRawBrowser) {
  LandC();
  ASSERT_TRUE(DialogAnswerCancel());
  ASSERT_TRUE(Press("land", "doLoad"));
  EXPECT_EQ(RAW_LOAD, 0);
  EXPECT_EQ(DialogAnswersPending(), 0);
  EXPECT_FALSE(Window("loadraw")->visible);
  EXPECT_TRUE(Window("land")->visible);
}

// ---- Grass impostors ----

TEST_F(GenerationTest, GrassPlanesKeepOneOn) {
  struct Step {
    const char* box;
    int x, z;
  } steps[] = {
      {"chZ", 1, 0}, {"chX", 1, 0},  // X with Z off stays on
      {"chZ", 1, 1}, {"chX", 0, 1}, {"chZ", 0, 1}, {"chX", 1, 1},
  };
  MeshImpC();
  for (const Step& s : steps) {
    ASSERT_TRUE(Press("imp", s.box));
    EXPECT_EQ(CG_X, s.x) << s.box;
    EXPECT_EQ(CG_Z, s.z) << s.box;
    EXPECT_EQ(State("imp", "chX"), s.x) << s.box;
    EXPECT_EQ(State("imp", "chZ"), s.z) << s.box;
  }
  ASSERT_TRUE(Press("imp", "chUnder"));
  EXPECT_EQ(CG_Under, 0);
  EXPECT_EQ(State("imp", "chUnder"), 0);
}

// The grass dialog: its fields read, nothing without a ground; over a ground
// its line, the grass and one undo for it; the line replayed makes the same.
TEST_F(GenerationTest, GrassOkMakesTheGrassItLogs) {
  MeshImpC();
  const char* const values[][2] = {{"ntex", "4"}, {"pc", "10"},    {"pc2", "20"},
                                   {"dens", "300"}, {"split", "2"}, {"force", "none"}};
  for (const auto& v : values) Type("imp", v[0], v[1]);
  ASSERT_TRUE(Press("imp", "doOk"));
  EXPECT_EQ(CG_ntex, 4);
  EXPECT_EQ(CG_pc, 10);
  EXPECT_EQ(CG_pc2, 20);
  EXPECT_EQ(CG_dens, 300);
  EXPECT_EQ(CG_iter, 2);
  EXPECT_EQ(CG_RANDOM, 0);
  EXPECT_EQ(LastMessage(), kNothing);
  EXPECT_EQ(nScriptEdit_Log, 0);
  EXPECT_FALSE(Window("imp")->visible);

  CObject3D* ground = AddWorld(0, 0, 0);
  ground->Free();
  ground->Grid(10, 10, 4);
  Scene.Focus = 0;
  MeshImpC();
  ASSERT_TRUE(Press("imp", "doOk"));
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_STREQ(ScriptEdit_Log[0], "IMPOSTORS 4 10 20 300 2 1 1 0");
  ASSERT_GT(Scene.nbAdded, 0);
  std::string made;
  for (int i = 0; i < Scene.nbAdded; i++)
    for (int v = 0; v < Scene.Added[i]->nVertices; v++) {
      const CVector p = Scene.Added[i]->Vertices[v].Stok + Scene.Added[i]->Coo;
      made += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
    }
  execute_undo();
  marvelous_undo();
  EXPECT_EQ(Scene.nbAdded, 0);
  Scene.Focus = 0;
  EXPECT_TRUE(script_command("IMPOSTORS 4 10 20 300 2 1 1 0", &Scene));
  std::string replayed;
  for (int i = 0; i < Scene.nbAdded; i++)
    for (int v = 0; v < Scene.Added[i]->nVertices; v++) {
      const CVector p = Scene.Added[i]->Vertices[v].Stok + Scene.Added[i]->Coo;
      replayed += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
    }
  EXPECT_EQ(replayed, made);
}

// ---- Metaball surface ----

// The preview's surface becomes a plain world object: the three marker objects
// among five go, the welded surface is the new current object.
TEST_F(GenerationTest, MetaballOkTurnsThePreviewIntoAWorldObject) {
  CObject3D* kept[2] = {nullptr, nullptr};
  for (int i = 0; i < 5; i++) {
    CObject3D* o = AddWorld((float)i, 0, 0, i < 3 ? 666 + (i & 1) : 0);
    if (i >= 3) kept[i - 3] = o;
  }
  // Two triangles over four vertices, the first vertex twice.
  METABALLS.Free();
  METABALLS.Result.Init(5, 2);
  const CVector p[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
  for (int i = 0; i < 5; ++i) METABALLS.Result.Vertices[i].Stok = p[i];
  METABALLS.Result.Faces[0].Init(0, 1, 2);
  METABALLS.Result.Faces[1].Init(4, 2, 3);
  METABALLS.Result.SetFaces();
  MetaC();
  ASSERT_TRUE(Press("meta", "doOk"));
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_TRUE((Scene.World[0] == kept[0] && Scene.World[1] == kept[1]) ||
              (Scene.World[0] == kept[1] && Scene.World[1] == kept[0]));
  EXPECT_EQ(Scene.Focus, 2);
  const CObject3D* surface = Scene.World[2];
  EXPECT_EQ(surface->nFaces, 2);
  EXPECT_EQ(surface->nVertices, 4) << "welded";
  EXPECT_EQ(surface->Status, 0);
  EXPECT_EQ(LastMessage(), "");
  EXPECT_EQ(nScriptEdit_Log, 0);
  METABALLS.Free();
  // Without a surface: nothing to make.
  MetaC();
  ASSERT_TRUE(Press("meta", "doOk"));
  EXPECT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(LastMessage(), kNothing);
  // Over added objects OK only closes.
  POK_INFO_Text[0] = 0;
  TOGGLE_ADDED = 1;
  MetaC();
  ASSERT_TRUE(Press("meta", "doOk"));
  EXPECT_EQ(LastMessage(), "");
  EXPECT_FALSE(Window("meta")->visible);
}

// ---- Trees ----

TEST_F(GenerationTest, TreeRecordFromTheFields) {
  struct Case {
    const char* name;
    int f1, f11;
    int word0, word10;
  } cases[] = {
      {"defaults", 3, 3, 3, 3},
      {"levels above 4", 9, 7, 4, 4},
      {"exactly 4", 4, 4, 4, 4},
      {"below the bound", -1, 0, -1, 0},
  };
  for (const Case& c : cases) {
    TreeFields d = {{c.f1, 100, 50, 5, 70, 150, 12, 50, 60, 50, c.f11, 20}, {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    unsigned char r[TREE_RECORD_WORDS * 4];
    memset(r, 0xff, sizeof r);
    FillTreeRecord(d, r);
    EXPECT_EQ(VegetalRecordInt(r, 0), c.word0) << c.name;
    EXPECT_EQ(VegetalRecordInt(r, 10), c.word10) << c.name;
    const float floats[] = {1.0f, 0.5f, 0.05f, 0.7f, 1.5f, 12.0f, 50.0f, 0.6f, 5.0f};
    for (int k = 1; k <= 9; k++) EXPECT_FLOAT_EQ(VegetalRecordFloat(r, k), floats[k - 1]) << c.name << " " << k;
    EXPECT_FLOAT_EQ(VegetalRecordFloat(r, 11), 2.0f) << c.name;
    for (int k = 12; k <= 17; k++) EXPECT_EQ(VegetalRecordInt(r, k), 0) << c.name << " " << k;
    for (int k = 0; k < 5; k++) {
      EXPECT_EQ(VegetalRecordInt(r, 18 + k), k + 1) << c.name;
      EXPECT_EQ(VegetalRecordInt(r, 23 + k), k + 6) << c.name;
    }
  }
}

TEST_F(GenerationTest, TreesAreSeededAndPlaced) {
  // No object: the origin; the typed values reach the vegetals.
  GreenC();
  Type("green", "f1", "6");
  Type("green", "tex2", "11");
  Type("green", "bmp5", "13");
  ASSERT_TRUE(Press("green", "doOk"));
  ASSERT_EQ(Scene.nbVegetals, 1);
  const VegetalPair& first = Scene.Vegetals[0];
  ASSERT_TRUE(first.Near && first.Far);
  EXPECT_EQ(VegetalRecordInt(Scene.VegetalData[0], 0), 4);
  EXPECT_EQ(first.Near->params, first.Far->params);
  EXPECT_EQ(first.Near->params->levels, 4);
  EXPECT_FLOAT_EQ(first.Near->params->leafSize, 1.5f);
  EXPECT_EQ(first.Near->params->random, &hazard);
  for (const CVegetal* v : {first.Near, first.Far}) {
    EXPECT_EQ(v->seed, 0);
    EXPECT_EQ(v->tex[1], 11);
    EXPECT_EQ(v->bump[4], 13);
    EXPECT_EQ(v->useMetaballs, 1);
    EXPECT_EQ(v->position.x, 0.0f);
    EXPECT_EQ(v->position.y, 0.0f);
    EXPECT_EQ(v->position.z, 0.0f);
  }

  // A second tree at the current world object, seeded after the first.
  AddWorld(5, 6, 7);
  AddWorld(1, 2, 3);
  Scene.Focus = 1;
  GreenC();
  ASSERT_TRUE(Press("green", "doOk"));
  ASSERT_EQ(Scene.nbVegetals, 2);
  EXPECT_EQ(Scene.Vegetals[1].Near->seed, 3);
  EXPECT_EQ(Scene.Vegetals[1].Far->seed, 3);
  EXPECT_EQ(Scene.Vegetals[1].Near->position.x, 1.0f);
  EXPECT_EQ(Scene.Vegetals[1].Far->position.z, 3.0f);

  // A clone does not count; vegetation mode places at the current vegetal;
  // a rigid vegetation has no metaballs.
  CVegetal* second = Scene.Vegetals[1].Near;
  second->clean();
  second->clone(second->params, first.Near);
  TOGGLE_GREEN = 1;
  Scene.Focus = 1;
  Scene.MetaVegetation = 0;
  GreenC();
  ASSERT_TRUE(Press("green", "doOk"));
  ASSERT_EQ(Scene.nbVegetals, 3);
  EXPECT_EQ(Scene.Vegetals[2].Near->seed, 3);
  EXPECT_EQ(Scene.Vegetals[2].Near->position.y, 2.0f);
  EXPECT_EQ(Scene.Vegetals[2].Near->useMetaballs, 0);
  EXPECT_EQ(Scene.Vegetals[2].Far->useMetaballs, 0);
  // Each tree logs the line that makes it again, with the dialog's numbers.
  ASSERT_EQ(nScriptEdit_Log, 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(strncmp(ScriptEdit_Log[i], "ADD VEGETAL ", 12), 0) << ScriptEdit_Log[i];
}

TEST_F(GenerationTest, TreeRefusedWhenTheTableIsFull) {
  Scene.nbVegetals = SCENE_OBJECTS;
  GreenC();
  ASSERT_TRUE(Press("green", "doOk"));
  EXPECT_EQ(Scene.nbVegetals, SCENE_OBJECTS);
  EXPECT_EQ(LastMessage(), kNothing);
  Scene.nbVegetals = 0;
  // A current number outside the table places at the origin.
  AddWorld(4, 4, 4);
  Scene.Focus = 3;
  GreenC();
  ASSERT_TRUE(Press("green", "doOk"));
  ASSERT_EQ(Scene.nbVegetals, 1);
  EXPECT_EQ(Scene.Vegetals[0].Near->position.x, 0.0f);
}

// ---- Fur ----

TEST_F(GenerationTest, FurStrandOfTheObjectRadius) {
  float length = 0, width = 0;
  FurStrandSize(10, &length, &width);
  EXPECT_FLOAT_EQ(length, 1.0f);
  EXPECT_NEAR(width, 0.714f, 0.001f);
  furhazard = 250, furseed = 1400;
  FurStrandSize(2, &length, &width);
  EXPECT_FLOAT_EQ(length, 0.5f);
  EXPECT_NEAR(width, 2.0f, 1e-5f);
}

// The fur over the selected world object: the fields read, the strands grown
// in four directions (four added objects, an undo record each), the PLUME4
// line logged, the typed slot made current.
TEST_F(GenerationTest, FurOkReadsItsFieldsAndGrowsTheStrands) {
  InitUndo();
  Camera.Init(0, 0, 0);
  Target.Init(0, 3, 0);
  TEXTURE_NT = 2;
  AddWorld(0, 0, 0, 1);
  Scene.Focus = 0;
  const int records = nb_Undo;
  PlumeC();
  const char* const values[][2] = {{"pc", "10"},   {"pc2", "20"},   {"dens", "x"},   {"sizex", "40"},
                                   {"sizey", "50"}, {"texture", "9"}, {"dirx", "0.5"}, {"dirz", "-2"}};
  for (const auto& v : values) Type("fur", v[0], v[1]);
  ASSERT_TRUE(Press("fur", "fouraxes"));
  EXPECT_EQ(axes4, 1);
  EXPECT_EQ(State("fur", "fouraxes"), 1);
  ASSERT_TRUE(Press("fur", "doOk"));
  EXPECT_EQ(furdens, 10);
  EXPECT_EQ(furdens2, 20);
  EXPECT_EQ(furdensity, 100);
  EXPECT_EQ(furhazard, 40);
  EXPECT_EQ(furseed, 50);
  EXPECT_FLOAT_EQ(furdir.x, 0.5f);
  EXPECT_FLOAT_EQ(furdir.y, 1.0f);
  EXPECT_FLOAT_EQ(furdir.z, -2.0f);
  EXPECT_EQ(TEXTURE_NT, 9);
  EXPECT_EQ(LastMessage(), "");
  ASSERT_GE(Scene.nbAdded, 4);
  for (int i = 0; i < 4; i++) {
    EXPECT_STREQ(Scene.Added[i]->Name, "FUR") << i;
    EXPECT_GT(Scene.Added[i]->nFaces, 0) << i;
    EXPECT_EQ(Scene.Added[i]->Faces[0].nT, 9) << i;
  }
  EXPECT_EQ(nb_Undo - records, 4) << "one undo record before each planting";
  ASSERT_GE(nScriptEdit_Log, 1);
  EXPECT_STREQ(ScriptEdit_Log[nScriptEdit_Log - 1], "PLUME4 0.5 1 -2 9 10 20 100 40 50");
  // No selected world object: nothing to grow.
  const int added = Scene.nbAdded;
  Scene.Focus = -1;
  PlumeC();
  ASSERT_TRUE(Press("fur", "doOk"));
  EXPECT_EQ(LastMessage(), kNothing);
  EXPECT_EQ(Scene.nbAdded, added);
  Scene.Focus = 0;

  // Reopening takes the view again, not the typed direction.
  Target.Init(-4, 0, 0);
  PlumeC();
  const std::string shown = Shown("fur");
  EXPECT_NE(shown.find("dirx=\"-1.0000\" diry=\"0.0000\" dirz=\"0.0000\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("fouraxes=1"), std::string::npos) << shown;
}
