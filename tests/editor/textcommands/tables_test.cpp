// The object table lines: conversions between the world and added tables, the
// bank copy and the import and bank load lines, the tessellations and mesh
// replacements, DETACH, EXTRACT and the fracture refusals; each on a scene made
// in the test, and the conversions the editor's menu logs as round trips.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/state/editlog.h"
#include "editor/textcommands/importstate.h"
#include "editor/textcommands/lines.h"
#include "editor/textcommands/linerun.h"  // Required for: script_command_scene_script()
#include "foundation/scriptfiles.h"        // Required for: ScriptFilesOpen()
#include "formats/basic3d.h"
#include "formats/import.h"
#include "modelling/cut/fracturecuts.h"  // Required for: SimiliVoronoiIterations, SimiliVoronoiPatch...
#include "modelling/mapping/negative.h"  // Required for: NegativeMesh()
#include "platform/kit/log.h"
#include "scene_tables_text.h"
#include "temp_dir.h"
#include "textcommands_fixture.h"

namespace {

using namespace textcommands_test;

const char kWorldFull[] = "Number of -World Objects- is overpassed.";
const char kAddedFull[] = "Number of -Additionnals- is overpassed.";

// The last "not available" line since the log was cleared, "" when none.
std::string Waiting() {
  const char* line = kit::LastLogLine("command");
  return line && strstr(line, "not available: ") ? strstr(line, "not available: ") : "";
}

std::string ObjectText(const CObject3D* o) {
  std::string s;
  AppendObject(&s, o);
  return s;
}

// A cube of side 1 named `name`, of kind `kind`, at `at`.
CObject3D* Named(const char* name, int kind = 0, CVector at = CVector{0, 0, 0}) {
  CObject3D* o = Cube(1);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Status = kind;
  o->Coo = at;
  return o;
}

// A box of 8 shared vertices and 12 faces.
CObject3D* Box8(const char* name) {
  return Mesh(name,
              {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
              {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
               {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}});
}

void TagFaces(CObject3D* o, std::initializer_list<int> faces) {
  for (int f : faces) o->Faces[f].tag2 = 1;
}

class TableLines : public LinesTest {
 protected:
  void SetUp() override {
    LinesTest::SetUp();
    kit::ClearLog();
  }
  static void SetWorld(std::initializer_list<CObject3D*> objects) {
    int n = 0;
    for (CObject3D* o : objects) Scene.World[n++] = o;
    Scene.nbWorld = n;
  }
  static void SetAdded(std::initializer_list<CObject3D*> objects) {
    int n = 0;
    for (CObject3D* o : objects) Scene.Added[n++] = o;
    Scene.nbAdded = n;
  }
  static std::vector<std::string> Names(CObject3D* const* table, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(table[i] ? table[i]->Name : "(null)");
    return out;
  }
  static std::vector<std::string> WorldNames() { return Names(Scene.World, Scene.nbWorld); }
  static std::vector<std::string> AddedNames() { return Names(Scene.Added, Scene.nbAdded); }
};

using Strings = std::vector<std::string>;

// ---- Conversions -------------------------------------------------------------

TEST_F(TableLines, ConversionOfTheFlaggedObjectAloneClosesTheWorldTableWithTheLast) {
  SetWorld({Named("A"), Named("B", 1), Named("C"), Named("D")});
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  EXPECT_EQ(Run("CONVERT TO ADDED"), 1);
  EXPECT_EQ(WorldNames(), (Strings{"A", "D", "C"}));
  EXPECT_EQ(AddedNames(), (Strings{"B"}));
  EXPECT_EQ(Scene.Added[0]->Status, 0);
  EXPECT_EQ(Scene.Added[0]->nKeys, 0);
  EXPECT_EQ(WorldObjectSelected[0], 1);  // the converted object is the selection
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(TOGGLE_ADDED, 1);
}

TEST_F(TableLines, ConversionToTheFrontShiftsTheAddedTableAndItsShapeBytes) {
  SetWorld({Named("V"), Named("W")});
  SetAdded({Named("X"), Named("Y")});
  Scene.AddedProps[0] = 5;
  Scene.AddedProps[1] = 7;
  Scene.AddedProps[2] = 9;
  Scene.Focus = 1;
  EXPECT_EQ(Run("CONVERT TO ADDED FIRST"), 1);
  EXPECT_EQ(AddedNames(), (Strings{"W", "X", "Y"}));
  EXPECT_EQ(WorldNames(), (Strings{"V"}));
  EXPECT_EQ(Scene.AddedProps[0], 5);  // entry 0 keeps its byte
  EXPECT_EQ(Scene.AddedProps[1], 5);
  EXPECT_EQ(Scene.AddedProps[2], 7);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(TOGGLE_ADDED, 1);

  // With multiple selection the converted objects are the first ones, selected.
  Empty();
  SetWorld({Named("P"), Named("Q"), Named("R")});
  SetAdded({Named("X")});
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  EXPECT_EQ(Run("CONVERT TO ADDED FIRST"), 1);
  EXPECT_EQ(AddedNames(), (Strings{"R", "P", "X"}));
  EXPECT_EQ(WorldNames(), (Strings{"Q"}));
  EXPECT_EQ((std::vector<int>{WorldObjectSelected[0], WorldObjectSelected[1], WorldObjectSelected[2]}),
            (std::vector<int>{1, 1, 0}));
}

// A plain world object converted alone is turned inside out twice (its corners
// back in order); converted in a multiple selection, once.
TEST_F(TableLines, ConversionOfAPlainObjectReversesItsWindingOnceInMultipleSelection) {
  for (bool multiple : {false, true}) {
    SCOPED_TRACE(multiple ? "multiple" : "single");
    Empty();
    CObject3D* o = Named("K", 1);
    CObject3D* original = o->Duplicate2();
    SetWorld({o});
    Scene.Focus = 0;
    TOGGLE_SELECTION = multiple;
    WorldObjectSelected[0] = 1;
    EXPECT_EQ(Run("CONVERT TO ADDED"), 1);
    ASSERT_EQ(Scene.nbAdded, 1);
    ASSERT_EQ(Scene.nbWorld, 0);
    const CObject3D* a = Scene.Added[0];
    ASSERT_EQ(a->nFaces, original->nFaces);
    for (int f = 0; f < a->nFaces; ++f) {
      const CFace &g = a->Faces[f], &h = original->Faces[f];
      EXPECT_EQ(g.v0, h.v0) << f;
      EXPECT_EQ(g.v1, multiple ? h.v2 : h.v1) << f;
      EXPECT_EQ(g.v2, multiple ? h.v1 : h.v2) << f;
    }
    EXPECT_EQ(a->Status, 0);
    DeleteObject(original);
  }
}

TEST_F(TableLines, ConversionToWorldGivesAnExteriorObjectAndBackAPlainAddedOne) {
  SetAdded({Named("X"), Named("Y"), Named("Z")});
  SetWorld({Named("A")});
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  EXPECT_EQ(Run("CONVERT TO WORLD"), 1);
  EXPECT_EQ(AddedNames(), (Strings{"Z", "Y"}));
  EXPECT_EQ(WorldNames(), (Strings{"A", "X"}));
  EXPECT_EQ(Scene.World[1]->Status, 2);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 1);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_EQ(Run("CONVERT TO ADDED"), 1);
  EXPECT_EQ(AddedNames(), (Strings{"Z", "Y", "X"}));
  EXPECT_EQ(Scene.Added[2]->Status, 0);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(TOGGLE_ADDED, 1);
}

TEST_F(TableLines, ConversionToWorldOfTheFlaggedAddedObjects) {
  SetAdded({Named("X", 0), Named("Y", 0), Named("Z", 0)});
  SetWorld({Named("A")});
  TOGGLE_ADDED = TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  EXPECT_EQ(Run("CONVERT TO WORLD"), 1);
  EXPECT_EQ(WorldNames(), (Strings{"A", "X", "Z"}));
  EXPECT_EQ(AddedNames(), (Strings{"Y"}));
  EXPECT_EQ(Scene.World[1]->Status, 2);
  EXPECT_EQ(Scene.World[2]->Status, 2);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(TOGGLE_ADDED, 0);
}

TEST_F(TableLines, ConversionWordForms) {
  const struct {
    const char* line;
    bool fromAdded;
    Strings world, added;
  } cases[] = {
      {"CONVERT TO ADDED", false, {"A"}, {"X", "B"}},
      {"CONVERT_TO_ADDED", false, {"A"}, {"X", "B"}},
      {"CONVERT TO ADDED ANYTHING", false, {"A"}, {"X", "B"}},
      {"CONVERT TO ADDED FIRST", false, {"A"}, {"B", "X"}},
      {"CONVERT_TO_ADDED_FIRST", false, {"A"}, {"B", "X"}},
      {"CONVERT TO WORLD", true, {"A", "B", "X"}, {}},
      {"CONVERT_TO_WORLD", true, {"A", "B", "X"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    SetWorld({Named("A"), Named("B")});
    SetAdded({Named("X")});
    TOGGLE_ADDED = c.fromAdded;
    Scene.Focus = c.fromAdded ? 0 : 1;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(WorldNames(), c.world);
    EXPECT_EQ(AddedNames(), c.added);
  }
}

// Other CONVERT lines, and conversions without an object to convert, leave the
// tables alone.
TEST_F(TableLines, ConversionsWithoutTheirWordsOrTheirObjectChangeNothing) {
  const struct {
    const char* line;
    int focus;
  } cases[] = {
      {"CONVERT TO METABALLS", 0}, {"CONVERT", 0}, {"CONVERT TO", 0}, {"CONVERT ADDED", 0},
      {"CONVERT TO ADDED", -1},    {"CONVERT TO ADDED", 2},           {"CONVERT TO ADDED FIRST", 99},
      {"CONVERT TO WORLD", 1},     {"CONVERT TO WORLD", -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    SetWorld({Named("A"), Named("B")});
    SetAdded({Named("X")});
    Scene.Focus = c.focus;
    TOGGLE_ADDED = strstr(c.line, "WORLD") ? 1 : 0;
    const std::string before = SceneTablesText(Scene);
    Run(c.line);
    EXPECT_EQ(SceneTablesText(Scene), before);
  }
}

TEST_F(TableLines, ConversionIntoAFullTableRefusesOrStopsWhenFull) {
  // Single: refused with the table's message, nothing moves.
  SetWorld({Named("A")});
  Scene.nbAdded = SCENE_OBJECTS;
  Scene.Focus = 0;
  EXPECT_EQ(Run("CONVERT TO ADDED"), 1);
  EXPECT_STREQ(POK_INFO_Text, kAddedFull);
  EXPECT_EQ(WorldNames(), (Strings{"A"}));
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);

  // Multiple: what fits is converted, the rest stays in the world table.
  Empty();
  POK_INFO_Text[0] = 0;
  SetWorld({Named("A"), Named("B"), Named("C")});
  Scene.nbAdded = SCENE_OBJECTS - 1;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = WorldObjectSelected[2] = 1;
  EXPECT_EQ(Run("CONVERT TO ADDED"), 1);
  EXPECT_STREQ(POK_INFO_Text, kAddedFull);
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  ASSERT_TRUE(Scene.Added[SCENE_OBJECTS - 1]);
  EXPECT_STREQ(Scene.Added[SCENE_OBJECTS - 1]->Name, "A");
  EXPECT_EQ(WorldNames(), (Strings{"C", "B"}));

  // To the world table.
  Empty();
  POK_INFO_Text[0] = 0;
  SetAdded({Named("X")});
  Scene.nbWorld = SCENE_OBJECTS;
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  EXPECT_EQ(Run("CONVERT TO WORLD"), 1);
  EXPECT_STREQ(POK_INFO_Text, kWorldFull);
  EXPECT_EQ(AddedNames(), (Strings{"X"}));
  EXPECT_EQ(TOGGLE_ADDED, 1);
}

// ---- Banks and imports ---------------------------------------------------------

TEST_F(TableLines, GetBankStoresACopyAtTheOriginInvertedForAnExteriorWorldObject) {
  const struct {
    const char* line;
    int slot;
    bool added;
    int kind;
    bool inverted;
  } cases[] = {
      {"GETBANK 1", 1, false, 2, true},
      {"GETBANK 3", 3, false, 1, true},
      {"GETBANK 2", 2, false, 0, false},
      {"GETBANK 0", 0, true, 1, false},
      {"GETBANK NOTANUMBER", 0, false, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    CObject3D* o = Named("S", c.kind, CVector{1, 2, 3});
    o->Rot = CVector{0, 90, 0};
    if (c.added)
      SetAdded({o});
    else
      SetWorld({o});
    TOGGLE_ADDED = c.added;
    Scene.Focus = 0;
    Bank_Object[c.slot] = Cube(5);  // released when replaced
    EXPECT_EQ(Run(c.line), 1);
    const CObject3D* b = Bank_Object[c.slot];
    ASSERT_TRUE(b && b != o);
    ASSERT_EQ(b->nFaces, o->nFaces);
    EXPECT_EQ(b->nVertices, o->nVertices);
    for (int f = 0; f < b->nFaces; ++f) {
      EXPECT_EQ(b->Faces[f].v1, c.inverted ? o->Faces[f].v2 : o->Faces[f].v1) << f;
      EXPECT_EQ(b->Faces[f].v2, c.inverted ? o->Faces[f].v1 : o->Faces[f].v2) << f;
    }
    EXPECT_EQ(b->Coo.x, 0);
    EXPECT_EQ(b->Coo.y, 0);
    EXPECT_EQ(b->Coo.z, 0);
    EXPECT_EQ(b->Rot.y, 0);
    EXPECT_EQ(o->Coo.y, 2);  // the object itself stays as it was
  }
}

TEST_F(TableLines, GetBankWithoutASlotOrAnObjectChangesNothing) {
  const struct {
    const char* line;
    int focus;
  } cases[] = {{"GETBANK 4", 0}, {"GETBANK -1", 0}, {"GETBANK 99999999999", 0}, {"GETBANK 1", -1}, {"GETBANK 1", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    SetWorld({Named("S", 2)});
    Scene.Focus = c.focus;
    CObject3D* kept = Bank_Object[1] = Cube(5);
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(Bank_Object[1], kept);
    for (int s : {0, 2, 3}) EXPECT_FALSE(Bank_Object[s]) << s;
  }
}

// The lines of an import or bank load that did not start (no OPEN, a file
// that cannot be read, a bank number outside 0 to 3) do nothing.
TEST_F(TableLines, ImportAndBankLinesWithoutARunningLoad) {
  const char* lines[] = {
      "IMPORT3D OPEN (/models/missing.fbx)", "IMPORT3D SET MERGE ALL", "IMPORT3D SET TO ADDED",
      "IMPORT3D GET (Body)",                 "IMPORT3D CLOSE",         "LOADBANK (2) OPEN (/models/missing.obj)",
      "LOADBANK (4) OPEN (tree.obj)",        "LOADBANK (-1) OPEN (tree.obj)", "LOADBANK () OPEN (tree.obj)",
      "LOADBANK TEX",                        "LOADBANK GET (Trunk)",   "LOADBANK CLOSE",
  };
  SetWorld({Named("A", 2)});
  Scene.Focus = 0;
  CObject3D* bank = Bank_Object[2] = Cube(3);
  import3d_mergeall = import3d_added = 0;
  const std::string before = SceneTablesText(Scene);
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Run(line), 1);
    EXPECT_EQ(SceneTablesText(Scene), before);
    EXPECT_EQ(import3d_mergeall, 0);
    EXPECT_EQ(import3d_added, 0);
    EXPECT_FALSE(GT);
    EXPECT_EQ(Bank_Object[2], bank);
  }
  load_bank_top = 0;
  EXPECT_EQ(Run("LOADBANK TOP"), 1);
  EXPECT_EQ(load_bank_top, 1);
  load_bank_top = 0;
}

// Two OBJ blocks: a triangle around (10, 0, 0) and one around (0, 5, 0).
const char kTwoBlocks[] =
    "o Body\nv 9 0 0\nv 11 0 0\nv 10 2 0\nf 1 2 3\n"
    "o Head\nv -1 5 1\nv 1 5 1\nv 0 7 1\nf 4 5 6\n";

// The edit-log lines of an import replayed: each GET a world object named
// after its mesh at its own centre plus the selected object's position (faces
// on slot 0), merged into one object at the origin, or added objects named by
// their index; a missing mesh changes nothing; a bank load merges, centres and
// lifts its meshes into the slot.
TEST_F(TableLines, ImportAndBankLinesReplayAModelFile) {
  TempDir dir;
  const std::string path = dir.File("m.obj");
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_TRUE(f);
  fputs(kTwoBlocks, f);
  fclose(f);
  const std::string open = "IMPORT3D OPEN (" + path + ")";
  const CVector at{100, 0, 0};

  SetWorld({Named("S", 0, at)});
  Scene.Focus = 0;
  EXPECT_EQ(Run(open.c_str()), 1);
  ASSERT_TRUE(GT);
  EXPECT_EQ(Run("IMPORT3D GET (Body0)"), 1);
  EXPECT_EQ(Run("IMPORT3D GET (Missing)"), 1);
  EXPECT_EQ(Run("IMPORT3D GET (Head1)"), 1);
  EXPECT_EQ(Run("IMPORT3D CLOSE"), 1);
  EXPECT_FALSE(GT);
  EXPECT_EQ(Import.meshes.Length, 0);
  ASSERT_EQ(Scene.nbWorld, 3);
  const float centres[2][2] = {{10, 2.0f / 3}, {0, 17.0f / 3}};
  for (int k = 0; k < 2; k++) {
    const CObject3D* o = Scene.World[1 + k];
    EXPECT_STREQ(o->Name, k ? "Head1" : "Body0");
    EXPECT_NEAR(o->Coo.x - at.x, centres[k][0], 1e-4f) << k;
    EXPECT_NEAR(fabsf(o->Coo.y), centres[k][1], 1e-4f) << k;
    CVector sum{0, 0, 0};
    for (int v = 0; v < o->nVertices; v++) sum = sum + o->Vertices[v].Stok;
    EXPECT_NEAR(sum.x, 0, 1e-4f);
    EXPECT_NEAR(sum.y, 0, 1e-4f);
    for (int i = 0; i < o->nFaces; i++) EXPECT_EQ(o->Faces[i].nT, 0);
  }
  EXPECT_EQ(Scene.Focus, 0);

  // Merged: one world object at the origin, selected.
  Empty();
  SetWorld({Named("S", 0, at)});
  Scene.Focus = 0;
  for (const std::string& line :
       {open, std::string("IMPORT3D SET MERGE ALL"), std::string("IMPORT3D GET (Body0)"),
        std::string("IMPORT3D GET (Head1)"), std::string("IMPORT3D CLOSE")})
    EXPECT_EQ(Run(line.c_str()), 1);
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[1]->nVertices, 6);
  EXPECT_EQ(Scene.World[1]->Coo.x, 0);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 0);

  // Added, not merged: named by their index, at the selected world object.
  Empty();
  SetWorld({Named("S", 0, at)});
  Scene.Focus = 0;
  SetAdded({Named("a"), Named("b"), Named("c")});
  for (const std::string& line : {open, std::string("IMPORT3D SET TO ADDED"), std::string("IMPORT3D GET (Body0)"),
                                  std::string("IMPORT3D GET (Head1)"), std::string("IMPORT3D CLOSE")})
    EXPECT_EQ(Run(line.c_str()), 1);
  ASSERT_EQ(Scene.nbAdded, 5);
  EXPECT_STREQ(Scene.Added[3]->Name, "WOA 3");
  EXPECT_STREQ(Scene.Added[4]->Name, "WOA 4");
  EXPECT_EQ(Scene.Added[4]->Coo.x, at.x);

  // A bank load: one merged, centred object lifted onto y = 0 in slot 2.
  Empty();
  Bank_Object[2] = Cube(3);
  for (const std::string& line :
       {"LOADBANK (2) OPEN (" + path + ")", std::string("LOADBANK TOP"), std::string("LOADBANK GET (Body0)"),
        std::string("LOADBANK GET (Head1)"), std::string("LOADBANK CLOSE")})
    EXPECT_EQ(Run(line.c_str()), 1);
  ASSERT_TRUE(Bank_Object[2]);
  const CObject3D* b = Bank_Object[2];
  EXPECT_EQ(b->nVertices, 6);
  float low = 1e9f;
  for (int v = 0; v < b->nVertices; v++) low = fminf(low, b->Vertices[v].Stok.y);
  EXPECT_NEAR(low, 0, 1e-4f);
  EXPECT_FALSE(GT);
  load_bank_top = 0;
}

// The lines a scene script collected name their model files through the
// scripts' path check: a model of the scene folder opens, one outside it (by
// "..", by an absolute name, through a link) does not; the user's own lines
// still open any path; the bank lines change no bank slot.
TEST_F(TableLines, SceneScriptLinesReadModelsThroughThePathCheck) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("scene").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("user").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("outside").c_str(), 0700), 0);
  for (const char* name : {"scene/m.obj", "outside/m.obj"}) {
    FILE* f = fopen(dir.File(name).c_str(), "w");
    ASSERT_TRUE(f);
    fputs(kTwoBlocks, f);
    fclose(f);
  }
  ASSERT_EQ(symlink(dir.File("outside").c_str(), dir.File("scene/link").c_str()), 0);
  ASSERT_TRUE(ScriptFilesOpen(dir.File("scene").c_str(), dir.File("user").c_str()));
  auto sceneLine = [](const std::string& line) { return (int)script_command_scene_script(line.c_str(), &Scene); };
  struct Row {
    std::string name;
    bool opens;
  } rows[] = {
      {"m.obj", true},
      {dir.File("scene/m.obj"), true},
      {"../outside/m.obj", false},
      {dir.File("outside/m.obj"), false},
      {"link/m.obj", false},
  };
  for (const Row& r : rows) {
    Empty();
    EXPECT_EQ(sceneLine("IMPORT3D OPEN (" + r.name + ")"), 1) << r.name;
    EXPECT_EQ(GT != nullptr, r.opens) << r.name;
    EXPECT_EQ(sceneLine("IMPORT3D GET (Body0)"), 1);
    EXPECT_EQ(sceneLine("IMPORT3D CLOSE"), 1);
    EXPECT_EQ(Scene.nbWorld, r.opens ? 1 : 0) << r.name;
  }
  // The files a model names beside it are read through the check as well, when
  // they are read: a material library linked out of the folder is not.
  const char kRed[] = "newmtl Red\nKd 1 0 0\n";
  for (const char* name : {"scene/lib.mtl", "outside/lib.mtl"}) {
    FILE* f = fopen(dir.File(name).c_str(), "w");
    ASSERT_TRUE(f);
    fputs(kRed, f);
    fclose(f);
  }
  ASSERT_EQ(symlink(dir.File("outside/lib.mtl").c_str(), dir.File("scene/out.mtl").c_str()), 0);
  for (const Row& r : {Row{"lib", true}, Row{"out", false}}) {
    const std::string model = dir.File("scene/" + r.name + ".obj");
    FILE* f = fopen(model.c_str(), "w");
    ASSERT_TRUE(f);
    fprintf(f, "mtllib %s.mtl\nusemtl Red\n%s", r.name.c_str(), kTwoBlocks);
    fclose(f);
    Empty();
    EXPECT_EQ(sceneLine("IMPORT3D OPEN (" + r.name + ".obj)"), 1) << r.name;
    ASSERT_TRUE(GT) << r.name;
    EXPECT_EQ(Import.materials.Count() > 0, r.opens) << r.name;
    EXPECT_EQ(sceneLine("IMPORT3D CLOSE"), 1);
  }
  // The user's own line is not a scene script's.
  Empty();
  EXPECT_EQ(Run(("IMPORT3D OPEN (" + dir.File("outside/m.obj") + ")").c_str()), 1);
  EXPECT_TRUE(GT);
  EXPECT_EQ(Run("IMPORT3D CLOSE"), 1);

  Empty();
  CObject3D* const bank = Cube(3);
  DeleteObject(Bank_Object[2]);
  Bank_Object[2] = bank;
  SetWorld({Named("S", 0, CVector{0, 0, 0})});
  Scene.Focus = 0;
  for (const std::string& line : {std::string("LOADBANK (2) OPEN (m.obj)"), std::string("LOADBANK GET (Body0)"),
                                  std::string("LOADBANK CLOSE"), std::string("GETBANK 2")})
    EXPECT_EQ(sceneLine(line), 1) << line;
  EXPECT_EQ(Bank_Object[2], bank);
  EXPECT_EQ(Bank_Object[2]->nVertices, bank->nVertices);
  EXPECT_FALSE(GT);
  const char* logged = kit::LastLogLine("script");
  EXPECT_NE(std::string(logged ? logged : "").find("changes no bank slot"), std::string::npos);
  DeleteObject(Bank_Object[2]);
  Bank_Object[2] = nullptr;
  ScriptFilesClose();
}

// ---- Tessellations and mesh replacement ------------------------------------------

// A cube with faces 0 and 1 tagged, placed and turned, of kind 1.
CObject3D* Tagged(bool tagged) {
  CObject3D* o = Named("T", 1, CVector{4, 5, 6});
  o->Rot = CVector{10, 20, 30};
  if (tagged) TagFaces(o, {0, 1});
  return o;
}

struct Expected {
  int vertices, faces;
};

// Each row on the current object, against its operation run on a copy with the
// same marks.
TEST_F(TableLines, TessellationRowsRunTheirOperationAndPlaceTheResult) {
  enum Inherit { NONE, PLACEMENT, KIND };
  const struct {
    const char* line;
    bool tagged, added;
    std::function<CObject3D*(CObject3D*)> operation;  // on a copy with work marks set
    Inherit inherit;
    bool clears;
  } cases[] = {
      {"FACES DEL", false, false, [](CObject3D* o) { return o->Duplicate2(); }, PLACEMENT, false},
      {"FACES DEL", true, false, [](CObject3D* o) { return o->DuplicateSelected2(0); }, PLACEMENT, false},
      {"FACES TESSELATE", false, false, [](CObject3D* o) { return o->Tesselate2(); }, PLACEMENT, false},
      {"FACES TESSELATE", true, true, [](CObject3D* o) { return o->TesselateSelected2(1); }, PLACEMENT, false},
      {"TESSELATE", false, false, [](CObject3D* o) { return o->Tesselate2(); }, KIND, false},
      {"TESSELATE", true, true, [](CObject3D* o) { return o->TesselateSelected2(1); }, KIND, false},
      {"TESSELATEROUND 0.5", false, false, [](CObject3D* o) { return o->TesselateInf2(-0.5f); }, KIND, false},
      {"TESSELATEROUND 0.5", false, true, [](CObject3D* o) { return o->TesselateInf2(-0.5f); }, KIND, false},
      {"TESSELATEROUND 0.250", true, false, [](CObject3D* o) { return o->TesselateInfSelected2(-0.25f); }, KIND,
       false},
      {"TESSELATELENGTH 0.600", false, false, [](CObject3D* o) { return o->TesselateLength2(0.6f); }, PLACEMENT,
       true},
      {"TESSELATELENGTH 0.6", true, true, [](CObject3D* o) { return o->TesselateLengthSelected2(1, 0.6f); },
       PLACEMENT, true},
      {"RTPATCH", false, false, [](CObject3D* o) { return o->RTPatch2(-1.0f); }, PLACEMENT, true},
      {"RTPATCH", true, false, [](CObject3D* o) { return o->RTPatchSelected2(1, -1.0f); }, PLACEMENT, true},
      {"NORMALIZE", false, false, [](CObject3D* o) { return o->Normalize2(); }, NONE, false},
      // The negative remeshing that the editor logs this line for.
      {"NORMALIZE NEGATIVE", false, true, [](CObject3D* o) { return NegativeMesh(o); }, NONE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.tagged ? " tagged" : "") + (c.added ? " added" : ""));
    Empty();
    CObject3D* o = Tagged(c.tagged);
    CObject3D* copy = o->Duplicate2();
    for (int f = 0; f < copy->nFaces; ++f) copy->Faces[f].tag = copy->Faces[f].tag2;
    CObject3D* expected = c.operation(copy);
    DeleteObject(copy);
    ASSERT_TRUE(expected);
    if (c.added)
      SetAdded({Named("other"), o});
    else
      SetWorld({Named("other"), o});
    TOGGLE_ADDED = c.added;
    Scene.Focus = 1;
    EXPECT_EQ(Run(c.line), 1);
    CObject3D* r = c.added ? Scene.Added[1] : Scene.World[1];
    ASSERT_TRUE(r && r != o);
    ExpectSameMesh(r, expected);
    if (c.inherit == PLACEMENT) {
      EXPECT_EQ(r->Coo.y, 5);
      EXPECT_EQ(r->Rot.z, 30);
    }
    if (c.inherit != NONE) {
      EXPECT_EQ(r->Status, c.inherit == KIND && c.added ? 0 : 1);
    }
    if (c.clears) {
      for (int f = 0; f < r->nFaces; ++f) ASSERT_TRUE(r->Faces[f].tag == 0 && r->Faces[f].tag2 == 0) << f;
    }
    EXPECT_EQ(Scene.nbWorld, c.added ? 0 : 2);
    EXPECT_EQ(Scene.Focus, 1);
    DeleteObject(expected);
  }
}

TEST_F(TableLines, TessellationByLengthReplacesEveryFlaggedObject) {
  SetWorld({Named("A"), Named("B"), Named("C"), Named("D")});
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = WorldObjectSelected[3] = 1;
  CObject3D* untouched = Scene.World[2];
  CObject3D* expected = Scene.World[0]->TesselateLength2(2);
  CObject3D* before[4] = {Scene.World[0], Scene.World[1], Scene.World[2], Scene.World[3]};
  EXPECT_EQ(Run("TESSELATELENGTH 2"), 1);
  for (int i : {0, 1, 3}) {
    SCOPED_TRACE(i);
    EXPECT_NE(Scene.World[i], before[i]);
    ExpectSameMesh(Scene.World[i], expected);
  }
  EXPECT_EQ(Scene.World[2], untouched);
  DeleteObject(expected);
}

TEST_F(TableLines, VertexMergeWeldsTheTaggedVerticesAtTheirMean) {
  const struct {
    std::vector<int> tagged;
    int vertices;  // after; -1: the object is left as it was
  } cases[] = {{{}, -1}, {{0, 1, 2, 3, 4, 5, 6, 7}, -1}, {{0, 1}, 7}, {{0, 1, 2}, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tagged.size());
    Empty();
    CObject3D* o = Box8("M");
    o->Status = 2;
    o->Coo = CVector{1, 1, 1};
    for (int v : c.tagged) o->Vertices[v].tag = 1;
    CVector mean{0, 0, 0};
    for (int v : c.tagged) mean += o->Vertices[v].Stok;
    if (!c.tagged.empty()) mean /= (float)c.tagged.size();
    SetWorld({o});
    Scene.Focus = 0;
    const std::string before = ObjectText(o);
    EXPECT_EQ(Run("VERTICES MERGE SINGLE"), 1);
    if (c.vertices < 0) {
      EXPECT_EQ(Scene.World[0], o);
      EXPECT_EQ(ObjectText(Scene.World[0]), before);
      continue;
    }
    CObject3D* r = Scene.World[0];
    ASSERT_NE(r, o);
    EXPECT_EQ(r->nVertices, c.vertices);
    CObject3D* moved = Box8("M");
    for (int v : c.tagged) moved->Vertices[v].Stok = mean;
    CObject3D* expected = moved->Regroupe2();
    ExpectSameMesh(r, expected);
    DeleteObject(moved);
    DeleteObject(expected);
    int atMean = 0;
    for (int v = 0; v < r->nVertices; ++v) {
      const CVector& p = r->Vertices[v].Stok;
      atMean += p.x == mean.x && p.y == mean.y && p.z == mean.z;
    }
    EXPECT_EQ(atMean, 1);
    EXPECT_EQ(r->Status, 2);
    EXPECT_EQ(r->Coo.x, 1);
  }
}

TEST_F(TableLines, VertexDuplicateAppendsTaggedCopiesTheFacesKeepTheirVertices) {
  CObject3D* o = Box8("D");
  for (int v : {1, 4, 6}) o->Vertices[v].tag = 1;
  o->Vertices[4].tag2 = 9;
  o->Vertices[2].tag2 = 5;
  CObject3D* original = o->Duplicate2();
  SetWorld({o});
  Scene.Focus = 0;
  EXPECT_EQ(Run("VERTICES DUPLICATE"), 1);
  ASSERT_EQ(Scene.World[0], o);
  ASSERT_EQ(o->nVertices, 11);
  for (int v = 0; v < 11; ++v) EXPECT_EQ(o->Vertices[v].tag, v >= 8 ? 1 : 0) << v;
  const int from[3] = {1, 4, 6};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(o->Vertices[8 + k].Stok.x, original->Vertices[from[k]].Stok.x) << k;
    EXPECT_EQ(o->Vertices[8 + k].Stok.y, original->Vertices[from[k]].Stok.y) << k;
  }
  EXPECT_EQ(o->Vertices[9].tag2, 9);  // the copies keep their second tag
  EXPECT_EQ(o->Vertices[2].tag2, 0);
  ASSERT_EQ(o->nFaces, original->nFaces);
  for (int f = 0; f < o->nFaces; ++f) {
    EXPECT_EQ(o->Faces[f].v0, original->Faces[f].v0);
    EXPECT_EQ(o->Faces[f].v[0], &o->Vertices[o->Faces[f].v0]);
  }
  DeleteObject(original);
}

TEST_F(TableLines, VertexSplitCutsTheEdgesBetweenTaggedVertices) {
  CObject3D* o = Named("S", 1, CVector{2, 0, 0});
  for (int v : {0, 1, 2, 3}) o->Vertices[v].tag = 1;
  CObject3D* copy = o->Duplicate2();
  for (int v = 0; v < copy->nVertices; ++v) copy->Vertices[v].tag2 = copy->Vertices[v].tag;
  CObject3D* expected = copy->SplitEdges2();
  DeleteObject(copy);
  SetWorld({o});
  Scene.Focus = 0;
  EXPECT_EQ(Run("VERTICES SPLIT"), 1);
  ExpectSameMesh(Scene.World[0], expected);
  EXPECT_GT(Scene.World[0]->nVertices, 8);
  DeleteObject(expected);
}

// The rows of this family among those matching a line.
int OwnRows(const std::vector<const CommandRow*>& rows) {
  int n = 0;
  for (const CommandRow* r : rows)
    for (const CommandRow* t = kTessellationRows; t->word; ++t) n += r == t;
  return n;
}

// DOUBLE runs without multiple selection (in any selection mode, as the
// editor's command), DISPATCHVERTICES in vertex mode without it, NORMALIZE
// without it; otherwise the line is not theirs. DOUBLE and DISPATCHVERTICES
// go on after acting (result 0).
TEST_F(TableLines, ModeBoundRowsAreNotConsumedOutsideTheirModes) {
  const struct {
    const char* line;
    int vertexMode, selection;
    bool consumed, replaced;
    int result;
  } cases[] = {
      {"DOUBLE", 0, 0, true, true, 0},
      {"DOUBLE", 1, 1, false, false, 0},
      {"DISPATCHVERTICES", 0, 0, false, false, 0},
      {"DISPATCHVERTICES", 1, 1, false, false, 0},
      {"NORMALIZE", 0, 1, false, false, 0},
      {"NORMALIZE", 0, 0, true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.vertexMode) + std::to_string(c.selection));
    Empty();
    kit::ClearLog();
    CObject3D* o = Named("N");
    SetWorld({o});
    Scene.Focus = 0;
    Scene.VertexTagsMode = c.vertexMode;
    TOGGLE_SELECTION = c.selection;
    LineWords w;
    w.Split(c.line);
    EXPECT_EQ(OwnRows(MatchingRows(w, &Scene, false)), c.consumed ? 1 : 0);
    EXPECT_EQ(Run(c.line), c.result);
    EXPECT_EQ(Waiting(), "");
    EXPECT_EQ(Scene.World[0] != o, c.replaced);
  }
}

// TESSELATEBUMP bumps the current object (a new object in its slot), whatever
// the selection mode; without one, with passes past the face cap, and
// TESSELATECOOMAP outside the table, nothing changes.
TEST_F(TableLines, BumpAndMappingRowsNeedTheirObject) {
  const struct {
    const char* line;
    int focus, selection;
    bool replaced;
  } cases[] = {
      {"TESSELATEBUMP 2 50 0", 0, 0, true},
      {"TESSELATEBUMP 2 50", 0, 0, true},
      {"TESSELATEBUMP 2 50 0", -1, 0, false},
      {"TESSELATEBUMP 2 50 0", 0, 1, true},
      {"TESSELATEBUMP 40 50 0", 0, 0, false},  // past the face cap
      {"TESSELATEBUMP 2147483647 50 0", 0, 0, false},
      {"TESSELATECOOMAP", 3, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    kit::ClearLog();
    CObject3D* o = Named("B");
    SetWorld({o});
    Scene.Focus = c.focus;
    TOGGLE_SELECTION = c.selection;
    const std::string before = SceneTablesText(Scene);
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(Waiting(), "");
    EXPECT_EQ(Scene.World[0] != o, c.replaced);
    if (!c.replaced) EXPECT_EQ(SceneTablesText(Scene), before);
  }
}

// Without a current object every row of the family leaves the scene alone.
TEST_F(TableLines, MeshReplacementRowsWithoutAnObjectChangeNothing) {
  const char* const lines[] = {"FACES DEL",        "FACES TESSELATE",   "TESSELATE",         "TESSELATEROUND 0.5",
                               "TESSELATELENGTH 2", "RTPATCH",          "VERTICES SPLIT",    "VERTICES MERGE",
                               "VERTICES DUPLICATE", "NORMALIZE",       "DETACH",            "EXTRACT"};
  for (int focus : {-1, 1, 2, 1 << 30}) {
    for (const char* line : lines) {
      SCOPED_TRACE(std::string(line) + " " + std::to_string(focus));
      Empty();
      SetWorld({Named("A")});
      SetAdded({Named("X"), Named("Y")});
      TagFaces(Scene.World[0], {0});
      Scene.World[0]->Vertices[0].tag = 1;
      Scene.Focus = focus;
      const std::string before = SceneTablesText(Scene);
      EXPECT_EQ(Run(line), 1);
      EXPECT_EQ(SceneTablesText(Scene), before);
    }
  }
}

// ---- Detach, extract, fractures ---------------------------------------------------

TEST_F(TableLines, DetachMovesTheTaggedFacesToANewWorldObject) {
  for (bool added : {false, true}) {
    SCOPED_TRACE(added ? "added" : "world");
    Empty();
    CObject3D* o = Named("Src", 1, CVector{3, 0, 0});
    TagFaces(o, {0, 1});
    o->Faces[0].nT = 7;
    if (added) {
      SetWorld({Named("W0", 0, CVector{0, 9, 0})});
      SetAdded({o});
    } else {
      SetWorld({o});
    }
    TOGGLE_ADDED = added;
    Scene.Focus = 0;
    EXPECT_EQ(Run("DETACH"), 1);
    CObject3D* rest = added ? Scene.Added[0] : Scene.World[0];
    ASSERT_EQ(Scene.nbWorld, added ? 2 : 2);
    CObject3D* part = Scene.World[1];
    ASSERT_TRUE(rest && rest != o && part);
    EXPECT_EQ(rest->nFaces, 10);
    EXPECT_EQ(part->nFaces, 2);
    EXPECT_EQ(part->Status, 0);
    EXPECT_EQ(part->Faces[0].nT, 0);  // the part's texture references are reset
    EXPECT_EQ(part->Coo.y, added ? 9 : 0);
    EXPECT_EQ(part->Coo.x, added ? 0 : 3);
    EXPECT_EQ(rest->Coo.x, 3);
    for (const CObject3D* p : {rest, part})
      for (int f = 0; f < p->nFaces; ++f) ASSERT_TRUE(p->Faces[f].tag == 0 && p->Faces[f].tag2 == 0) << f;
    EXPECT_EQ(Scene.Focus, 1);
    EXPECT_EQ(Scene.FocusOld, 0);
    EXPECT_EQ(TOGGLE_ADDED, added ? 1 : 0);
    EXPECT_EQ(Scene.nbAdded, added ? 1 : 0);
  }
}

TEST_F(TableLines, ExtractCopiesTheTaggedFacesAndSelectsTheCopy) {
  for (bool added : {false, true}) {
    SCOPED_TRACE(added ? "added" : "world");
    Empty();
    CObject3D* o = Named("Src", 1, CVector{3, 0, 0});
    TagFaces(o, {2, 3, 4});
    if (added)
      SetAdded({Named("other"), o});
    else
      SetWorld({Named("other"), o});
    TOGGLE_ADDED = added;
    Scene.Focus = 1;
    const std::string source = ObjectText(o);
    EXPECT_EQ(Run("EXTRACT"), 1);
    EXPECT_EQ(ObjectText(o), source);
    EXPECT_EQ(ActiveCount(&Scene), 3);
    CObject3D* copy = ActiveObject(&Scene, 2);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->nFaces, 3);
    EXPECT_EQ(copy->Coo.x, 3);
    for (int f = 0; f < copy->nFaces; ++f) ASSERT_TRUE(copy->Faces[f].tag == 0 && copy->Faces[f].tag2 == 0) << f;
    EXPECT_EQ(Scene.Focus, 2);
    EXPECT_EQ(Scene.FocusOld, 1);
  }
}

TEST_F(TableLines, DetachAndExtractWithoutTaggedFacesOrRoomChangeNothing) {
  const struct {
    const char* line;
    bool tagged;
    bool full;
    const char* message;
  } cases[] = {
      {"DETACH", false, false, ""},           {"EXTRACT", false, false, ""},
      {"DETACH", true, true, kWorldFull},     {"EXTRACT", true, true, kWorldFull},
      {"DETACH", false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.tagged ? " tagged" : "") + (c.full ? " full" : ""));
    Empty();
    POK_INFO_Text[0] = 0;
    CObject3D* o = Named("Src", 1);
    if (c.tagged) TagFaces(o, {0});
    SetWorld({o});
    if (c.full) Scene.nbWorld = SCENE_OBJECTS;
    Scene.Focus = 0;
    const std::string before = SceneTablesText(Scene);
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(SceneTablesText(Scene), before);
    EXPECT_EQ(Scene.World[0], o);
    EXPECT_STREQ(POK_INFO_Text, c.message);
  }
}

// The fracture lines: a world object of kind other than 0 broken into its
// pieces, which become the selection; the lines they refuse (the added table
// edited, an object of kind 0 or outside the table) give 0 and change nothing.
TEST_F(TableLines, FractureLinesBreakTheirObjectsOrRefuseThem) {
  const struct {
    const char* line;
    bool added, multiple;
    int focus;
    int result;
    int broken;  // the world object gone into pieces (P 1, X 2)
  } cases[] = {
      {"BROKE 1 1", false, false, 0, 1, 1},
      {"BROKE 0 20", false, false, 0, 0, -1},  // kind 0
      {"BROKE 0 1", false, false, 0, 0, -1},
      {"BROKE 3 20", false, false, 0, 0, -1},  // outside the table
      {"BROKE 3 1", false, false, 0, 0, -1},
      {"BROKE -1 20", false, false, 0, 0, -1},
      {"BROKE -1 1", false, false, 0, 0, -1},
      {"BROKE 2147483647 20", false, false, 0, 0, -1},
      {"BROKE 2147483647 1", false, false, 0, 0, -1},
      {"BROKE", false, false, 0, 0, -1},
      {"BROKE 1 20", true, false, 0, 0, -1},  // added table edited
      {"BROKE 1 1", true, false, 0, 0, -1},
      {"BROKEPATCH 2 0 1", false, false, 0, 1, 2},
      {"BROKEPATCH 7 0 5", false, false, 0, 0, -1},
      {"BROKEPATCH 7 0 1", false, false, 0, 0, -1},
      {"BROKEDOWN 1 1", false, false, 0, 1, 1},
      {"BROKEDOWN 1 4", true, false, 0, 0, -1},
      {"BROKEDOWN 1 1", true, false, 0, 0, -1},
      {"BROKEN 1", false, false, 1, 1, 1},
      {"BROKEN 10", false, false, 0, 0, -1},
      {"BROKEN 1", false, false, 0, 0, -1},
      {"BROKEN 10", false, false, 9, 0, -1},
      {"BROKEN 1", false, false, 9, 0, -1},
      {"BROKEN 1", false, true, 0, 1, 2},  // flagged: E (kind 0) and X
  };
  const int iterations = SimiliVoronoiIterations;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    kit::ClearLog();
    SimiliVoronoiPatch = SimiliVoronoiPatchBroke = -1;  // the patch form stays set after BROKEPATCH
    SetWorld({Named("E", 0), Named("P", 1), Named("X", 2)});
    SetAdded({Named("A", 1)});
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.multiple;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    Scene.Focus = c.focus;
    const std::string before = SceneTablesText(Scene);
    // The broken object by its volume: each piece holds less of it. Its
    // address may be taken again by a piece once it is freed.
    auto volume = [](const CObject3D* o) {
      double v = 0;
      for (int i = 0; i < o->nFaces; ++i) {
        const CVector &a = o->Vertices[o->Faces[i].v0].Stok, &b = o->Vertices[o->Faces[i].v1].Stok,
                      &d = o->Vertices[o->Faces[i].v2].Stok;
        v += (a.x * (b.y * d.z - b.z * d.y) - a.y * (b.x * d.z - b.z * d.x) + a.z * (b.x * d.y - b.y * d.x)) / 6;
      }
      return fabs(v);
    };
    const CObject3D* gone = c.broken >= 0 ? Scene.World[c.broken] : nullptr;
    const std::string name = gone ? gone->Name : "";
    const double whole = gone ? volume(gone) : 0;
    EXPECT_EQ(Run(c.line), c.result);
    EXPECT_EQ(Waiting(), "") << "no line waits for its operation";
    if (!c.result) {
      EXPECT_EQ(SceneTablesText(Scene), before);
      continue;
    }
    int pieces = 0;
    for (int i = 0; i < Scene.nbWorld; ++i) {
      if (Scene.World[i]->Name != name) continue;
      EXPECT_LT(volume(Scene.World[i]), 0.99 * whole) << "the broken object left the table";
      pieces++;
    }
    EXPECT_GE(pieces, 2) << "its pieces, named like it";
    int selected = 0;
    for (int i = 0; i < Scene.nbWorld; ++i) selected += WorldObjectSelected[i] == 1;
    EXPECT_GT(selected, 0);
    EXPECT_EQ(TOGGLE_SELECTION, 1);
    EXPECT_GT(Scene.nbWorld, 3);
    for (int i = 2; i < Scene.nbWorld; ++i) EXPECT_EQ(WorldObjectSelected[i], 1) << i;
  }
  SimiliVoronoiPatch = SimiliVoronoiPatchBroke = -1;
  SimiliVoronoiIterations = iterations;
}

// ---- Round trips of the menu's conversions ---------------------------------------

class TableRoundTrips : public CommandFixture {
 protected:
  // A line run and logged as the editor's tools log theirs.
  static void Logged(const char* line) {
    ASSERT_TRUE(ScriptEditLogAdd(line));
    script_command(line, &Scene);
  }
  // The tables after the edits, and after the log replayed into the emptied scene
  // from the modes the log started in.
  static void ExpectReplaySame() {
    const std::string edited = SceneTablesText(Scene);
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    Run(40213);
    EXPECT_EQ(SceneTablesText(Scene), edited);
  }
};

TEST_F(TableRoundTrips, ConversionsToTheAddedTable) {
  const struct {
    int command;
    const char* line;
    int focus;
  } cases[] = {{261, "CONVERT TO ADDED", 1}, {378, "CONVERT TO ADDED FIRST", 2}, {261, "CONVERT TO ADDED", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Reset();
    Logged("ADD CUBE 1.000 2.000 3.000");
    Logged("ADD CUBE 2.000 2.000 2.000");
    Logged("ADD CYLINDER 3.000 1.000 8");
    char selected[32];
    snprintf(selected, sizeof selected, "SELECTED %d", c.focus);
    Logged(selected);
    Run(c.command);
    ASSERT_EQ(LastLog(), c.line);
    ASSERT_EQ(Scene.nbAdded, 1);
    ExpectReplaySame();
  }
}

}  // namespace
