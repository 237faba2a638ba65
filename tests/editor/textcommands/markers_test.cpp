// Markers, lights, vegetals, fur, level-of-detail meshes, cloud maps, the shaping
// path, scene displacement and scaling, scene light values and links: known
// answers on scenes built in the test, and round trips of the lines the
// editor's own commands log.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../commands/command_fixture.h"
#include "editor/frame/commandline.h"  // Required for: script_prototypes
#include "editor/state/extra_tabs.h"  // Required for: LIGHTCOLOR
#include "editor/textcommands/selectiontransforms.h"
#include "editor/tools/shaping.h"
#include "foundation/random.h"
#include "platform/kit/log.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene_tables_text.h"
#include "textcommands_fixture.h"
#include "world/vegetal.h"

extern CVector furdir;
extern int furdens, furdens2, furdensity, furhazard, furseed;

namespace textcommands_test {
namespace {

const char* kAddedFull = "Number of -Additionnals- is overpassed.";
const char* kWorldFull = "Number of -World Objects- is overpassed.";

class MarkerLines : public LinesTest {
 protected:
  void SetUp() override {
    LinesTest::SetUp();
    Release();
    kit::ClearLog();
  }
  void TearDown() override {
    Release();
    LinesTest::TearDown();
  }
  // Lights, vegetals, stored placements, links and the path of a test go too.
  static void Release() {
    Scene.nbAdded = Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded;
    Scene.nbWorld = Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld;
    Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
    Scene.Clean();
    Render.lightCount = 0;
    Scene.nbLights = 0;
    SHAPING.Free();
    tag_preserve2 = tag_preserve3 = 0;
  }
  static std::string LastLine() {
    const char* l = kit::LastLogLine("command");
    return l ? l : "";
  }
  // A sphere of n segments as the only, current world object.
  static CObject3D* OnlySphere(int n) {
    Empty();
    CObject3D* o = new CObject3D;
    o->OpenSphere(4, n);
    Scene.World[0] = o;
    Scene.nbWorld = 1;
    Scene.Focus = 0;
    return o;
  }
  static void AddLight(int n, CVector p, float r, float g, float b, float att, float range) {
    Render.SetLightPoint(n, p, r, g, b, att, range);
    if (Render.lightCount <= n) Render.lightCount = n + 1;
    Scene.nbLights = Render.lightCount;
  }
  static CVector LightAt(int n) { return CVector{Render.lights[n].pos[0], Render.lights[n].pos[1], Render.lights[n].pos[2]}; }
  // Vegetal i at p: its record, and a pair of vegetals carrying `part` (owned) as level 0.
  static void AddVegetal(CVector p, CObject3D* part = nullptr, int tex = 0) {
    const int i = Scene.nbVegetals++;
    Scene.VegetalData[i] = (unsigned char*)calloc(28, 4);
    CVegetal* v = new CVegetal;
    CVegetal* far = new CVegetal;
    v->position = far->position = p;
    v->objects[0] = part;
    v->tex[0] = tex;
    Scene.Vegetals[i] = VegetalPair{v, far};
  }
};

// ---- Markers and lights --------------------------------------------------------

TEST_F(MarkerLines, CreateTagPlacesAMarkerAndShowsEveryObject) {
  MakeScene(2, 1);
  Scene.CurrentGroup = 2;
  memset(Scene.WorldVisible, 0, 4);
  memset(Scene.AddedVisible, 0, 4);
  struct Case {
    const char* line;
    CVector at;
  } cases[] = {{"CREATETAG 1 2 3", {1, 2, 3}}, {"CREATETAG", {0, 0, 0}}, {"CREATETAG 4 x", {4, 0, 0}}};
  int n = 1;
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.line), 1) << c.line;
    ASSERT_EQ(Scene.nbAdded, ++n) << c.line;
    const CObject3D* o = Scene.Added[n - 1];
    EXPECT_STREQ(o->Name, "TAG");
    EXPECT_EQ(o->Coo.x, c.at.x) << c.line;
    EXPECT_EQ(o->Coo.y, c.at.y) << c.line;
    EXPECT_EQ(o->Coo.z, c.at.z) << c.line;
    EXPECT_EQ(o->Layer, 2);
    EXPECT_EQ(o->Status, 0);
    EXPECT_EQ(o->nKeys, 0);
    ASSERT_GT(o->nFaces, 0);
    for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].nT, 1023);
  }
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Scene.WorldVisible[i], 1) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Scene.AddedVisible[i], 1) << i;
}

TEST_F(MarkerLines, CreateTagOnAFullTableRefuses) {
  Scene.nbAdded = SCENE_OBJECTS;
  EXPECT_EQ(Run("CREATETAG 1 2 3"), 1);
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  EXPECT_STREQ(POK_INFO_Text, kAddedFull);
  Scene.nbAdded = 0;
}

TEST_F(MarkerLines, AddLightSetsOneLightAndItsFallOff) {
  struct Case {
    const char* line;
    float att, range, falloff;
  } cases[] = {
      {"ADDLIGHT 2 POSITION 0 5 0 COLOR 1 1 1 AR", 0.4f, 12.0f, 0.042f},
      {"ADDLIGHT 2 POSITION 0 5 0 COLOR 1 1 1 AR 0.5 20 FO 0.1", 0.5f, 20.0f, 0.1f},
      {"ADDLIGHT 2 POSITION 0 5 0 COLOR 1 1 1 AR 0.5 20", 0.5f, 20.0f, 0.042f},
  };
  for (const Case& c : cases) {
    Render.lightCount = 3;
    Scene.LightPenumbra[2] = 7;
    ASSERT_EQ(Run(c.line), 1) << c.line;
    const CLight3D& l = Render.lights[2];
    EXPECT_EQ(l.pos[1], 5.0f) << c.line;
    EXPECT_EQ(l.color[0], 1.0f) << c.line;
    EXPECT_FLOAT_EQ(l.attenuation, c.att) << c.line;
    EXPECT_FLOAT_EQ(l.range, c.range) << c.line;
    EXPECT_FLOAT_EQ(Scene.LightPenumbra[2], c.falloff) << c.line;
    EXPECT_EQ(Render.lightCount, 3) << c.line;
  }
  // Missing colours read 0.
  ASSERT_EQ(Run("ADDLIGHT 1 POSITION 1 2 3 COLOR"), 1);
  EXPECT_EQ(Render.lights[1].pos[2], 3.0f);
  EXPECT_EQ(Render.lights[1].color[0], 0.0f);
  EXPECT_EQ(Render.lightCount, 3);
  // The line of a light posed past the count: the count grows to hold it.
  Render.lightCount = Scene.nbLights = 1;
  ASSERT_EQ(Run("ADDLIGHT 2 POSITION 0 5 0 COLOR 1 1 1 AR 0.5 20"), 1);
  EXPECT_EQ(Render.lightCount, 3);
  EXPECT_EQ(Scene.nbLights, 3);
}

// The command line's help row for ADDLIGHT, its place-holders filled in, is a
// line the interpreter reads as the help says: each value lands where its name
// says.
TEST_F(MarkerLines, TheHelpRowOfAddLightReadsAsItSays) {
  const char* help = nullptr;
  for (int i = 0; script_prototypes[i]; ++i)
    if (!strncmp(script_prototypes[i], "ADDLIGHT ", 9)) help = script_prototypes[i];
  ASSERT_NE(help, nullptr);
  const std::map<std::string, std::string> values = {{"NUM", "2"},    {"X", "1.5"},   {"Y", "-4"},
                                                     {"Z", "2.5"},    {"R", "0.25"},  {"G", "0.5"},
                                                     {"B", "0.75"},   {"ATT", "0.3"}, {"RANGE", "20"},
                                                     {"PENUMBRA", "0.1"}};
  std::string line;
  std::istringstream words(help);
  for (std::string w; words >> w;) {
    std::string bare = w;  // "[FO PENUMBRA]": the optional pair filled in too
    if (bare.front() == '[') bare.erase(0, 1);
    if (bare.back() == ']') bare.pop_back();
    const auto v = values.find(bare);
    line += (line.empty() ? "" : " ") + (v != values.end() ? v->second : bare);
  }
  Render.lightCount = 3;
  ASSERT_EQ(Run(line.c_str()), 1) << line;
  const CLight3D& l = Render.lights[2];
  EXPECT_EQ(l.pos[0], 1.5f) << help;
  EXPECT_EQ(l.pos[1], -4.0f) << help;
  EXPECT_EQ(l.pos[2], 2.5f) << help;
  EXPECT_EQ(l.color[0], 0.25f) << help;
  EXPECT_EQ(l.color[1], 0.5f) << help;
  EXPECT_EQ(l.color[2], 0.75f) << help;
  EXPECT_FLOAT_EQ(l.attenuation, 0.3f) << help;
  EXPECT_FLOAT_EQ(l.range, 20.0f) << help;
  EXPECT_FLOAT_EQ(Scene.LightPenumbra[2], 0.1f) << help;
}

TEST_F(MarkerLines, AddLightOutsideTheLightListChangesNothing) {
  AddLight(0, CVector{1, 1, 1}, 0.5f, 0.5f, 0.5f, 0.3f, 9);
  const std::string before = SceneTablesText(Scene);
  for (const char* line : {"ADDLIGHT -1 POSITION 0 5 0 COLOR 1 1 1 AR", "ADDLIGHT 1024 POSITION 0 5 0 COLOR 1 1 1 AR",
                           "ADDLIGHT 99999999999 POSITION 0 5 0 COLOR 1 1 1", "ADDLIGHT POSITION 0 5 0 COLOR 1 1 1"}) {
    EXPECT_EQ(Run(line), 1) << line;
    EXPECT_EQ(SceneTablesText(Scene), before) << line;
  }
}

TEST_F(MarkerLines, ReplaceLightsTurnsEveryLightIntoAMarker) {
  AddLight(0, CVector{1, 2, 3}, 1, 0.5f, 0, 0.25f, 10);
  AddLight(1, CVector{4, 5, 6}, 0, 1, 0, 0.5f, 20);
  AddLight(2, CVector{7, 8, 9}, 0, 0, 1, 0.75f, 30);
  ASSERT_EQ(Run("REPLACE LIGHTS"), 1);
  EXPECT_EQ(Render.lightCount, 0);
  EXPECT_EQ(Scene.nbLights, 0);
  ASSERT_EQ(Scene.nbAdded, 3);
  const float x[] = {1, 4, 7};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(Scene.Added[i]->Name, "LIGHTREPLACE");
    EXPECT_EQ(Scene.Added[i]->Coo.x, x[i]);
    EXPECT_EQ(Scene.Added[i]->Status2, 0);
  }
  ASSERT_TRUE(Scene.Added[0]->AnimString);
  EXPECT_STREQ(Scene.Added[0]->AnimString,
               "INIT : LIGHT CENTER 1.00 0.50 0.00 RANGE 10.00 ATT 0.250 MEDIUMD PENUMBRA2 NOTTHIS");
}

TEST_F(MarkerLines, ReplaceLightsStopsWhenTheAddedTableIsFull) {
  Scene.nbAdded = SCENE_OBJECTS - 1;
  AddLight(0, CVector{1, 0, 0}, 1, 1, 1, 0.5f, 10);
  AddLight(1, CVector{2, 0, 0}, 1, 1, 1, 0.5f, 20);
  AddLight(2, CVector{3, 0, 0}, 1, 1, 1, 0.5f, 30);
  EXPECT_EQ(Run("REPLACE LIGHTS"), 1);
  ASSERT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  EXPECT_EQ(Scene.Added[SCENE_OBJECTS - 1]->Coo.x, 1.0f);
  EXPECT_STREQ(POK_INFO_Text, kAddedFull);
  // The lights not reached are kept, in their order.
  ASSERT_EQ(Render.lightCount, 2);
  EXPECT_EQ(Scene.nbLights, 2);
  EXPECT_EQ(LightAt(0).x, 2.0f);
  EXPECT_EQ(Render.lights[0].range, 20.0f);
  EXPECT_EQ(LightAt(1).x, 3.0f);
}

TEST_F(MarkerLines, ReplaceVegetalsMakesMarkersOrAddedMeshes) {
  EXPECT_EQ(Run("REPLACE VEGETALS"), 0);  // no vegetal: nothing to do
  EXPECT_EQ(Scene.nbAdded, 0);

  AddVegetal(CVector{1, 0, 2});
  AddVegetal(CVector{3, 0, 4});
  ASSERT_EQ(Run("REPLACE VEGETALS"), 1);
  EXPECT_EQ(Scene.nbVegetals, 0);
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_STREQ(Scene.Added[1]->Name, "VEGETAL");
  EXPECT_EQ(Scene.Added[1]->Coo.z, 4.0f);
  EXPECT_EQ(Scene.Added[1]->nFaces, 12);  // a marker box
  EXPECT_EQ(Scene.Vegetals[0].Near, nullptr);
  EXPECT_EQ(Scene.VegetalData[0], nullptr);

  CObject3D* part = Cube(2);
  for (int f = 0; f < part->nFaces; ++f) part->Faces[f].nT = 3, part->Faces[f].nT2 = 5, part->Faces[f].tag2 = 1;
  AddVegetal(CVector{5, 6, 7}, part, 0x10009);
  ASSERT_EQ(Run("REPLACE VEGETALS AS ADDED"), 1);
  EXPECT_EQ(Scene.nbVegetals, 0);
  ASSERT_EQ(Scene.nbAdded, 3);
  const CObject3D* o = Scene.Added[2];
  EXPECT_STREQ(o->Name, "VEGETAL");
  EXPECT_EQ(o->Coo.y, 6.0f);
  ASSERT_EQ(o->nFaces, 12);
  for (int f = 0; f < o->nFaces; ++f) {
    EXPECT_EQ(o->Faces[f].nT, 9);  // the part's texture, low 16 bits
    EXPECT_EQ(o->Faces[f].nT2, 0);
    EXPECT_EQ(o->Faces[f].tag2, 0);
  }
}

TEST_F(MarkerLines, ReplaceVegetalsStopsWhenTheAddedTableIsFull) {
  Scene.nbAdded = SCENE_OBJECTS - 1;
  AddVegetal(CVector{1, 0, 0});
  AddVegetal(CVector{2, 0, 0});
  AddVegetal(CVector{3, 0, 0});
  EXPECT_EQ(Run("REPLACE VEGETALS"), 1);
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  EXPECT_STREQ(POK_INFO_Text, kAddedFull);
  ASSERT_EQ(Scene.nbVegetals, 2);
  EXPECT_EQ(Scene.Vegetals[0].Near->position.x, 2.0f);
  EXPECT_EQ(Scene.Vegetals[1].Near->position.x, 3.0f);
  EXPECT_EQ(Scene.Vegetals[2].Near, nullptr);
  EXPECT_NE(Scene.VegetalData[1], nullptr);
}

// A vegetal that shows the trees of one replaced takes them over.
TEST_F(MarkerLines, ReplaceVegetalsHandsSharedTreesToTheVegetalsLeft) {
  Scene.nbAdded = SCENE_OBJECTS - 1;
  AddVegetal(CVector{1, 0, 0}, Cube(1));
  AddVegetal(CVector{2, 0, 0});
  CVegetal* clone = Scene.Vegetals[1].Near;
  clone->clone(nullptr, Scene.Vegetals[0].Near);
  EXPECT_EQ(Run("REPLACE VEGETALS"), 1);
  ASSERT_EQ(Scene.nbVegetals, 1);
  ASSERT_EQ(Scene.Vegetals[0].Near, clone);
  EXPECT_EQ(clone->shared, 0);
  ASSERT_NE(clone->objects[0], nullptr);
  EXPECT_EQ(clone->objects[0]->nFaces, 12);  // still alive: released once, with the clone
}

TEST_F(MarkerLines, ModeBoundRowsChangeNothingOutsideTheirModes) {
  MakeScene(2, 2);
  Scene.Focus = 0;
  struct Case {
    const char* line;
    bool multiple;
    const char* logged;  // "" when the line goes on without a word
  } cases[] = {
      {"LOD HALF", true, ""},
      {"SORTING", true, ""},
      {"LOD OTHER", false, ""},
  };
  const std::string before = SceneTablesText(Scene);
  for (const Case& c : cases) {
    kit::ClearLog();
    POK_INFO_Text[0] = 0;
    TOGGLE_SELECTION = c.multiple ? 1 : 0;
    EXPECT_EQ(Run(c.line), 0) << c.line;
    EXPECT_EQ(LastLine(), c.logged) << c.line;
    // A line that cannot run says so in the information window.
    if (*c.logged) EXPECT_NE(strstr(POK_INFO_Text, "is not available"), nullptr) << c.line;
    EXPECT_EQ(SceneTablesText(Scene), before) << c.line;
  }
}

// PLUME grows fur over the current world object in one direction, PLUME4 in
// four: one added "FUR" object a direction, its faces on the line's slot; the
// words set the fur parameters. Without a current world object only the
// settings change.
TEST_F(MarkerLines, FurLinesGrowStrandsOverTheSelectedObject) {
  const CVector dir = furdir;
  const int settings[] = {furdens, furdens2, furdensity, furhazard, furseed};
  const struct {
    const char* line;
    bool cube;  // one cube as the only world object, else two
    int focus;
    int density;
    int grown;
  } cases[] = {
      {"PLUME 0 1 0 2 50 50 1000 100 100", false, 0, 1000, 1},
      {"PLUME4 0 1 0 2 50 50 1000 100 100", false, 0, 1000, 4},
      {"PLUME 0 1 0 2 50 50 1000 100 100", false, -1, 1000, 0},
      {"PLUME 0 1 0 2 50 50 10 100 100", true, 0, 10, 1},
      {"PLUME4 0 1 0 2 50 50 10 100 100", true, 0, 10, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.cube ? " cube" : "") + " focus " + std::to_string(c.focus));
    Release();
    Empty();
    if (c.cube) {
      MakeScene(1, 0);
      Scene.World[0]->Cube2i(4, 4, 4);
    } else {
      MakeScene(2, 0);
      Scene.World[0]->Status = 1;
    }
    Scene.Focus = c.focus;
    kit::ClearLog();
    EXPECT_EQ(Run(c.line), 0);  // the line goes on
    EXPECT_EQ(LastLine(), "");
    EXPECT_EQ(furdens, 50);
    EXPECT_EQ(furdensity, c.density);
    EXPECT_EQ(furseed, 100);
    EXPECT_EQ(furdir.y, 1.0f);
    ASSERT_EQ(Scene.nbAdded, c.grown);
    for (int i = 0; i < c.grown; ++i) {
      EXPECT_STREQ(Scene.Added[i]->Name, "FUR") << i;
      ASSERT_GT(Scene.Added[i]->nFaces, 0) << i;
      EXPECT_EQ(Scene.Added[i]->Faces[0].nT, 2) << i;
    }
  }
  Release();
  Empty();
  EXPECT_EQ(Run("PLUME 0 0 1 0 7"), 0);
  EXPECT_EQ(furdens, 7);
  EXPECT_EQ(furdir.z, 1.0f);
  EXPECT_EQ(Scene.nbAdded, 0);
  furdir = dir;
  furdens = settings[0], furdens2 = settings[1], furdensity = settings[2], furhazard = settings[3];
  furseed = settings[4];
}

// ---- Level of detail -----------------------------------------------------------

TEST_F(MarkerLines, LodDeleteReleasesTheReducedMeshes) {
  MakeScene(2, 3);
  auto give = [] {
    for (int i = 0; i < 2; ++i)
      if (!Scene.World[i]->child) Scene.World[i]->child = Cube(1);
    for (int i = 0; i < 3; ++i)
      if (!Scene.Added[i]->child) Scene.Added[i]->child = Cube(1);
  };
  struct Case {
    const char* line;
    int added, multiple, focus;
    int flags;     // selection flags of objects 0 to 2, bit i
    int result;
    int worldKept;  // bit i: world object i keeps its mesh
    int addedKept;  // bit i: added object i keeps its mesh
  } cases[] = {
      {"LOD DELETE", 0, 0, 1, 0, 1, 0b01, 0b111},
      {"LOD DELETE", 1, 1, 2, 0b001, 1, 0b11, 0b011},
      {"LOD DELETEALL", 0, 0, 0, 0, 1, 0b11, 0b000},
      {"LOD DELETEALL", 1, 1, 0, 0b101, 1, 0b11, 0b010},
      {"LOD DELETEALL", 0, 1, 0, 0b111, 0, 0b11, 0b111},
  };
  for (const Case& c : cases) {
    give();
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.multiple;
    Scene.Focus = c.focus;
    for (int i = 0; i < 3; ++i) WorldObjectSelected[i] = (c.flags >> i) & 1;
    EXPECT_EQ(Run(c.line), c.result) << c.line << " " << c.added << c.multiple;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Scene.World[i]->child != nullptr, ((c.worldKept >> i) & 1) != 0) << c.line << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Scene.Added[i]->child != nullptr, ((c.addedKept >> i) & 1) != 0) << c.line << i;
  }
  // Nothing left to release: the line goes on.
  TOGGLE_SELECTION = 0;
  ASSERT_EQ(Run("LOD DELETEALL"), 1);
  EXPECT_EQ(Run("LOD DELETEALL"), 0);
}

TEST_F(MarkerLines, LodBuildsTheReducedMeshAtEachStrength) {
  const struct {
    const char* line;
    int percent;
  } cases[] = {{"LOD HALF", 50}, {"LOD QUARTER", 20}, {"LOD SIXTH", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CObject3D* o = OnlySphere(16);
    const int faces = o->nFaces, vertices = o->nVertices;
    EXPECT_EQ(Run(c.line), 1);
    ASSERT_NE(o->child, nullptr);
    // The object keeps its faces; its level keeps about the share of them asked.
    EXPECT_EQ(o->nFaces, faces);
    EXPECT_EQ(o->nVertices, vertices);
    EXPECT_LE(o->child->nFaces, faces * c.percent / 100 + 2);
    EXPECT_GT(o->child->nFaces, 0);
  }
  // An object that shows another one's mesh keeps none.
  Scene.World[0]->Impostor = 0;
  DeleteObject(Scene.World[0]->child);
  Scene.World[0]->child = nullptr;
  EXPECT_EQ(Run("LOD HALF"), 1);
  EXPECT_EQ(Scene.World[0]->child, nullptr);
}

TEST_F(MarkerLines, SortingOrdersTheFacesFromTheTaggedOnes) {
  const char* const lines[] = {"SORTING", "SORTING ALEA", "SORTING RECURS"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    CObject3D* o = OnlySphere(12);
    // Nothing tagged: nothing to sort from.
    CObject3D* copy = o->Duplicate2();
    EXPECT_EQ(Run(line), 1);
    ExpectSameMesh(o, copy);
    o->Faces[o->nFaces - 1].tag2 = 1;
    EXPECT_EQ(Run(line), 1);
    bool moved = false;
    for (int f = 0; f < o->nFaces && !moved; ++f) moved = o->Faces[f].v0 != copy->Faces[f].v0;
    EXPECT_TRUE(moved);
    DeleteObject(copy);
  }
}

// ---- Clouds --------------------------------------------------------------------

TEST_F(MarkerLines, CloudsWithoutWordsBuildsAndSelectsOneBoundedObject) {
  MakeScene(2, 0);
  Scene.Focus = 1;
  ASSERT_EQ(Run("CLOUDS"), 1);
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(Scene.FocusOld, 1);
  const CObject3D* o = Scene.World[2];
  EXPECT_GT(o->nFaces, 0);
  EXPECT_LE(o->nVertices, 15876);
  EXPECT_LE(o->nFaces, 7938);
  EXPECT_EQ(o->nVertices, 2 * o->nFaces);
  for (int f = 0; f < o->nFaces; ++f) ASSERT_TRUE(FaceCornersValid(*o, o->Faces[f])) << f;
  EXPECT_EQ(o->Rot.x, 0.0f);
  EXPECT_EQ(o->Status, 0);
}

TEST_F(MarkerLines, CloudsRepeatsItselfWhateverTheRandomPosition) {
  for (const char* line : {"CLOUDS", "CLOUDS DIM 40 24 60 140 PARAMS 7 1 1", "CLOUDS DIM 33 33 0 255 PARAMS 70000 0 0"}) {
    pos_RAND = 12345;
    ASSERT_EQ(Run(line), 1) << line;
    pos_RAND = 999;
    ASSERT_EQ(Run(line), 1) << line;
    ASSERT_EQ(Scene.nbWorld, 2);
    ExpectSameMesh(Scene.World[0], Scene.World[1]);
    Empty();
  }
  // The seed picks the pattern.
  ASSERT_EQ(Run("CLOUDS DIM 64 64 0 255 PARAMS 1 0 0"), 1);
  ASSERT_EQ(Run("CLOUDS DIM 64 64 0 255 PARAMS 2 0 0"), 1);
  bool differ = Scene.World[0]->nVertices != Scene.World[1]->nVertices;
  for (int i = 0; !differ && i < Scene.World[0]->nVertices; ++i)
    differ = Scene.World[0]->Vertices[i].Stok.y != Scene.World[1]->Vertices[i].Stok.y;
  EXPECT_TRUE(differ);
}

// The heights of a cloud object by grid point, keyed by twice the centred
// position (a 16 x 16 map whose vertices span it is centred on the origin).
std::map<std::pair<int, int>, float> Heights(const CObject3D* o) {
  std::map<std::pair<int, int>, float> h;
  for (int v = 0; v < o->nVertices; ++v) {
    const CVector& p = o->Vertices[v].Stok;
    h[{(int)lroundf(2 * p.x), (int)lroundf(2 * p.z)}] = p.y;
  }
  return h;
}

TEST_F(MarkerLines, CloudsRepeatMirrorsTheQuadrants) {
  ASSERT_EQ(Run("CLOUDS DIM 16 16 70 130 PARAMS 3 1 0"), 1);
  const CObject3D* o = Scene.World[0];
  float lo = 1e9f, hi = -1e9f;
  for (int v = 0; v < o->nVertices; ++v) lo = std::min(lo, o->Vertices[v].Stok.x), hi = std::max(hi, o->Vertices[v].Stok.x);
  ASSERT_FLOAT_EQ(hi - lo, 15.0f);
  const std::map<std::pair<int, int>, float> h = Heights(o);
  int pairs = 0, raised = 0;
  for (const auto& e : h) {
    const int x = e.first.first, z = e.first.second;
    for (const std::pair<int, int>& m : {std::make_pair(-x, z), std::make_pair(x, -z), std::make_pair(-x, -z)}) {
      const auto it = h.find(m);
      if (it == h.end()) continue;
      ++pairs;
      EXPECT_EQ(it->second, e.second) << x << " " << z;
    }
    if (e.second != h.begin()->second) ++raised;
  }
  EXPECT_GT(pairs, 100);
  EXPECT_GT(raised, 0);  // not a flat map
}

// On 3 x 3 every draw of the generator is at most its base, so the map stays 0
// and the band alone decides which cells are solid.
TEST_F(MarkerLines, CloudsBandMapsItsMiddleTo255AndItsEndsTo0) {
  struct Case {
    const char* line;
    int faces;
  } cases[] = {
      {"CLOUDS DIM 3 3 -1 1 PARAMS 0 0 1", 8},   // 0 is the middle: 255
      {"CLOUDS DIM 3 3 0 2 PARAMS 0 0 1", 0},    // 0 is MIN
      {"CLOUDS DIM 3 3 -2 0 PARAMS 0 0 1", 0},   // 0 is MAX
      {"CLOUDS DIM 3 3 5 9 PARAMS 0 0 1", 0},    // outside the band
      {"CLOUDS DIM 3 3 -1 1 PARAMS 0 0 0", 0},   // no band: the map as made
  };
  for (const Case& c : cases) {
    Empty();
    ASSERT_EQ(Run(c.line), 1) << c.line;
    ASSERT_EQ(Scene.nbWorld, 1) << c.line;  // appended even without a quad
    const CObject3D* o = Scene.World[0];
    EXPECT_EQ(o->nFaces, c.faces) << c.line;
    EXPECT_EQ(o->nVertices, 2 * c.faces) << c.line;
  }
  // The quads of the full 3 x 3 map, centred on their box: cell (0, 0) first.
  Empty();
  ASSERT_EQ(Run("CLOUDS DIM 3 3 -1 1 PARAMS 0 0 1"), 1);
  const CObject3D* o = Scene.World[0];
  const float first[4][3] = {{-1, 0, -1}, {0, 0, -1}, {0, 0, 0}, {-1, 0, 0}};
  for (int v = 0; v < 4; ++v) {
    EXPECT_FLOAT_EQ(o->Vertices[v].Stok.x, first[v][0]) << v;
    EXPECT_FLOAT_EQ(o->Vertices[v].Stok.y, first[v][1]) << v;
    EXPECT_FLOAT_EQ(o->Vertices[v].Stok.z, first[v][2]) << v;
  }
  EXPECT_EQ(o->Faces[0].v0, 0);
  EXPECT_EQ(o->Faces[0].v1, 2);
  EXPECT_EQ(o->Faces[0].v2, 1);
  EXPECT_EQ(o->Faces[1].v1, 3);
}

TEST_F(MarkerLines, CloudsRefusesSidesOutsideTheMapAndAFullTable) {
  for (const char* line : {"CLOUDS DIM 1 64", "CLOUDS DIM 64 1", "CLOUDS DIM 4097 64", "CLOUDS DIM 64 -5",
                           "CLOUDS DIM 100000 100000", "CLOUDS DIM 2147483647 2"}) {
    EXPECT_EQ(Run(line), 0) << line;
    EXPECT_EQ(Scene.nbWorld, 0) << line;
  }
  ASSERT_EQ(Run("CLOUDS DIM 2 2"), 1);
  EXPECT_EQ(Scene.nbWorld, 1);
  Empty();
  Scene.nbWorld = SCENE_OBJECTS;
  EXPECT_EQ(Run("CLOUDS"), 0);
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
  EXPECT_STREQ(POK_INFO_Text, kWorldFull);
  Scene.nbWorld = 0;
}

TEST_F(MarkerLines, CloudGeneratorWritesOnlyEmptyCells) {
  unsigned char map[16 * 16];
  memset(map, 0, sizeof map);
  sc_genereclouds(map, 16, 0, 0, 1, 1);  // a 2 x 2 region: nothing to fill
  for (unsigned char b : map) ASSERT_EQ(b, 0);

  memset(map, 9, sizeof map);
  map[5 + 16 * 5] = 0;
  sc_genereclouds(map, 16, 0, 0, 15, 15);
  for (int k = 0; k < 16 * 16; ++k)
    if (k != 5 + 16 * 5) {
      ASSERT_EQ(map[k], 9) << k;
    }

  // The same table position gives the same map.
  unsigned char again[16 * 16];
  memset(map, 0, sizeof map);
  memset(again, 0, sizeof again);
  initrandom();
  sc_genereclouds(map, 16, 0, 0, 15, 15);
  initrandom();
  sc_genereclouds(again, 16, 0, 0, 15, 15);
  EXPECT_EQ(memcmp(map, again, sizeof map), 0);
}

// ---- Shaping path --------------------------------------------------------------

std::vector<CVector> Path() {
  std::vector<CVector> p;
  for (CElement<CVector>* e = SHAPING.First; e; e = e->next) p.push_back(e->data);
  return p;
}

void ExpectPath(const std::vector<CVector>& want, const char* what) {
  const std::vector<CVector> got = Path();
  ASSERT_EQ(got.size(), want.size()) << what;
  EXPECT_EQ(SHAPING.Count(), (int)want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].x, want[i].x) << what << i;
    EXPECT_EQ(got[i].y, want[i].y) << what << i;
    EXPECT_EQ(got[i].z, want[i].z) << what << i;
  }
}

TEST_F(MarkerLines, ShapingLinesRebuildAndGiveBackThePath) {
  const std::vector<CVector> user = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  for (const CVector& p : user) SHAPING.Add(p);
  for (const char* line : {"BACKUPSHAPE", "RESETSHAPE", "SHAPE 1 2 3"}) ASSERT_EQ(Run(line), 1) << line;
  ExpectPath({{1, 2, 3}}, "replayed");
  EXPECT_EQ(SHAPING.First, SHAPING.Last);
  ASSERT_EQ(Run("SHAPE -1.5 0.25"), 1);
  ExpectPath({{1, 2, 3}, {-1.5f, 0.25f, 0}}, "second point");
  ASSERT_EQ(Run("RESTORESHAPE"), 1);
  ExpectPath(user, "restored");

  ASSERT_EQ(Run("RESETSHAPE"), 1);
  ASSERT_EQ(Run("BACKUPSHAPE"), 1);
  ASSERT_EQ(Run("SHAPE 5 5 5"), 1);
  ASSERT_EQ(Run("RESTORESHAPE"), 1);
  ExpectPath({}, "empty backup");
  EXPECT_EQ(SHAPING.First, nullptr);
  EXPECT_EQ(SHAPING.Last, nullptr);
}

TEST_F(MarkerLines, BackupKeepsEveryPointOfALongPath) {
  std::vector<CVector> user;
  for (int i = 0; i < 9000; ++i) user.push_back(CVector{(float)i, (float)(i % 7), 1});
  for (const CVector& p : user) SHAPING.Add(p);
  ASSERT_EQ(Run("BACKUPSHAPE"), 1);
  ASSERT_EQ(Run("RESETSHAPE"), 1);
  ASSERT_EQ(Run("RESTORESHAPE"), 1);
  ExpectPath(user, "long path");
}

// ---- Scene displacement and scaling --------------------------------------------

class SceneScaleLines : public MarkerLines {
 protected:
  void SetUp() override {
    MarkerLines::SetUp();
    MakeScene(1, 1);
    placement = new AddedPlacement{{1, 1, 1}, {0, 0, 0}, {1, 1, 1}};
    Scene.AddedPlacements[0][2] = placement;
    AddLight(0, CVector{0, 0, 0}, 1, 1, 1, 0.5f, 10);
  }
  void TearDown() override {
    delete Scene.AddedPlacements[0][2];
    Scene.AddedPlacements[0][2] = nullptr;
    MarkerLines::TearDown();
  }
  AddedPlacement* placement = nullptr;
};

TEST_F(SceneScaleLines, SceneDisplaceMovesObjectsSlotsAndLightsByItsOptions) {
  struct Case {
    const char* line;
    CVector d;
    bool objects, lights;
  } cases[] = {
      {"SCENEDISPLACE 1 0 0 1 0", {1, 0, 0}, false, true},
      {"SCENEDISPLACE 0 2 0 0 1", {0, 2, 0}, true, false},
      {"SCENEDISPLACE 0 2 0 0 0", {0, 2, 0}, true, true},
      {"SCENEDISPLACE 0 0 3 TAG 0 1", {0, 0, 3}, true, false},
      {"SCENEDISPLACE 0 0 3 TAG 1 0", {0, 0, 3}, false, true},
      {"SCENEDISPLACE 0.5 0 0", {0.5f, 0, 0}, true, true},
      {"SCENEDISPLACE 0.5 0 0 TAG", {0.5f, 0, 0}, true, true},
  };
  for (const Case& c : cases) {
    const CVector world = Scene.World[0]->Coo, added = Scene.Added[0]->Coo, slot = placement->Position,
                  light = LightAt(0);
    ASSERT_EQ(Run(c.line), 1) << c.line;
    const CVector o = c.objects ? c.d : CVector{0, 0, 0}, l = c.lights ? c.d : CVector{0, 0, 0};
    EXPECT_EQ(Scene.World[0]->Coo.x, world.x + o.x) << c.line;
    EXPECT_EQ(Scene.World[0]->Coo.y, world.y + o.y) << c.line;
    EXPECT_EQ(Scene.Added[0]->Coo.z, added.z + o.z) << c.line;
    EXPECT_EQ(placement->Position.y, slot.y + o.y) << c.line;
    EXPECT_EQ(placement->Position.z, slot.z + o.z) << c.line;
    EXPECT_EQ(LightAt(0).x, light.x + l.x) << c.line;
    EXPECT_EQ(LightAt(0).z, light.z + l.z) << c.line;
    EXPECT_EQ(Render.lights[0].range, 10.0f) << c.line;
  }
}

TEST_F(SceneScaleLines, FullSceneScalingScalesHeightsAndSparesMarkers) {
  Scene.World[0]->Coo = CVector{0, 3, 0};
  CObject3D* tag = Cube(1);
  snprintf(tag->Name, OBJECT_NAME_SIZE, "TAG");
  tag->Coo = CVector{1, 2, 3};
  Scene.Added[Scene.nbAdded++] = tag;
  CObject3D tagMesh;
  tagMesh.Cube2i(1, 1, 1);
  Render.lights[0].pos[1] = 4;
  Anim.nbFrames = 0;
  Anim.startCamera = CVector{1, 1, 1};

  ASSERT_EQ(Run("FULLSCENESCALING 0 1 1 2 1"), 1);
  const CObject3D* w = Scene.World[0];
  EXPECT_FLOAT_EQ(w->Coo.y, 6.0f);
  float lo = 1e9f, hi = -1e9f;
  for (int v = 0; v < w->nVertices; ++v) lo = std::min(lo, w->Vertices[v].Stok.y), hi = std::max(hi, w->Vertices[v].Stok.y);
  EXPECT_FLOAT_EQ(hi - lo, 2.0f);  // a cube of side 1, twice as high
  EXPECT_FLOAT_EQ(Scene.Added[0]->Coo.y, 20.0f);
  EXPECT_FLOAT_EQ(tag->Coo.y, 4.0f);
  EXPECT_FLOAT_EQ(tag->Coo.x, 1.0f);
  ExpectSameMesh(tag, &tagMesh);
  EXPECT_FLOAT_EQ(placement->Position.y, 2.0f);
  EXPECT_FLOAT_EQ(LightAt(0).y, 8.0f);
  EXPECT_EQ(Anim.startCamera.y, 1.0f);  // no key frames: the camera stays

  // Word 7 keeps every added mesh: only positions scale.
  CObject3D* before = Scene.Added[0]->Duplicate2();
  ASSERT_EQ(Run("FULLSCENESCALING 0 1 1 2 1 0 1"), 1);
  EXPECT_FLOAT_EQ(Scene.Added[0]->Coo.y, 40.0f);
  ExpectSameMesh(Scene.Added[0], before);
  DeleteObject(before);
  tagMesh.Free();
}

TEST_F(SceneScaleLines, FullSceneScalingScalesTheKeyFrames) {
  ASSERT_TRUE(AnimCarveKeys(&Anim, 3));
  Anim.nbFrames = 2;
  Anim.cameraKeys[2] = CVector{1, 1, 1};
  Anim.positionKeys[5][1] = CVector{1, 1, 1};
  Anim.positionAddedKeys[8191][2] = CVector{1, 1, 1};
  Anim.zoomKeys[0] = 3;
  Anim.startZoom = 6;
  Anim.startPosition[0] = CVector{1, 1, 1};
  Anim.startPosition[1] = CVector{1, 1, 1};  // beyond the one world object
  ASSERT_EQ(Run("FULLSCENESCALING 0 1 1 2 1"), 1);
  EXPECT_FLOAT_EQ(Anim.cameraKeys[2].y, 2.0f);
  EXPECT_FLOAT_EQ(Anim.cameraKeys[2].x, 1.0f);
  EXPECT_FLOAT_EQ(Anim.positionKeys[5][1].y, 2.0f);
  EXPECT_FLOAT_EQ(Anim.positionAddedKeys[8191][2].y, 2.0f);
  EXPECT_FLOAT_EQ(Anim.zoomKeys[0], 3 * 4 * 0.33333334f);
  EXPECT_FLOAT_EQ(Anim.startZoom, 6 * 4 * 0.33333334f);
  EXPECT_FLOAT_EQ(Anim.startPosition[0].y, 2.0f);
  EXPECT_FLOAT_EQ(Anim.startPosition[1].y, 1.0f);
  AnimReleaseKeys(&Anim);
  Anim.nbFrames = 0;
  Anim.startPosition[0] = Anim.startPosition[1] = CVector{0, 0, 0};
}

TEST_F(SceneScaleLines, FullSceneScalingRegeneratesOrMovesTheVegetation) {
  for (float x : {1.0f, 2.0f}) {
    AddVegetal(CVector{x, 1, 0});
    unsigned char* record = Scene.VegetalData[Scene.nbVegetals - 1];
    const float trunk = 1, branch = 0.5f;
    memcpy(record + 4 * 9, &trunk, 4);
    memcpy(record + 4 * 4, &branch, 4);
  }
  // Word 8: the vegetals only move.
  ASSERT_EQ(Run("FULLSCENESCALING 0 3 2 2 2 0 0 1"), 1);
  EXPECT_FLOAT_EQ(Scene.Vegetals[1].Near->position.x, 4.0f);
  EXPECT_FLOAT_EQ(Scene.Vegetals[1].Far->position.y, 2.0f);
  float trunk;
  memcpy(&trunk, Scene.VegetalData[1] + 4 * 9, 4);
  EXPECT_EQ(trunk, 1.0f);

  // Regenerated: sizes by the mean scale and the trunk also by word 2; the second
  // vegetal, equal to the first, shares its trees.
  ASSERT_EQ(Run("FULLSCENESCALING 0 3 2 2 2 0 0 0"), 1);
  ASSERT_EQ(Scene.nbVegetals, 2);
  for (int i = 0; i < 2; ++i) {
    float branch;
    memcpy(&trunk, Scene.VegetalData[i] + 4 * 9, 4);
    memcpy(&branch, Scene.VegetalData[i] + 4 * 4, 4);
    EXPECT_FLOAT_EQ(trunk, 6.0f) << i;
    EXPECT_FLOAT_EQ(branch, 1.0f) << i;
    ASSERT_NE(Scene.Vegetals[i].Near, nullptr);
    EXPECT_FLOAT_EQ(Scene.Vegetals[i].Near->position.y, 4.0f) << i;
    EXPECT_FLOAT_EQ(Scene.Vegetals[i].Far->position.x, i == 0 ? 4.0f : 8.0f) << i;
    EXPECT_FLOAT_EQ(Scene.Vegetals[i].Near->params->branchFactor, 1.0f) << i;
  }
  EXPECT_EQ(Scene.Vegetals[0].Near->shared, 0);
  EXPECT_EQ(Scene.Vegetals[1].Near->shared, 1);
  EXPECT_EQ(Scene.Vegetals[1].Far->shared, 1);
}

TEST_F(MarkerLines, MapperFullSceneScalingScalesTheFlaggedObjectsOnly) {
  MakeScene(3, 1);
  for (int i = 0; i < 3; ++i)
    for (int v = 0; v < Scene.World[i]->nVertices; ++v) Scene.World[i]->Vertices[v].Map.Init(0.25f, 0.5f);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  ASSERT_EQ(Run("MAPPERFULLSCENESCALING 2"), 1);
  const float want[] = {0.5f, 0.25f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Scene.World[i]->Vertices[0].Map.x, want[i]) << i;
    EXPECT_EQ(Scene.World[i]->Vertices[3].Map.y, 2 * want[i]) << i;
  }
}

// ---- Scene light values and links ----------------------------------------------

TEST_F(MarkerLines, LightValuesSetTheGivenComponentsOnly) {
  Scene.Ambient.Init(0.7f, 0.7f, 0.7f, 0.7f);
  Scene.AmbientSecond.Init(0.7f, 0.7f, 0.7f, 0.7f);
  Scene.DayLightColor.Init(0.7f, 0.7f, 0.7f, 0.7f);
  Scene.DayLightVector = CVector{0.7f, 0.7f, 0.7f};
  LIGHTCOLOR = LightColourRecord{0.7f, 0.7f, 0.7f, 0.7f};
  struct Case {
    const char* line;
    float* target;  // three floats
    float want[3];
  } cases[] = {
      {"DAYLIGHT 1 0.5 0", &Scene.DayLightColor.r, {1, 0.5f, 0}},
      {"AMBIENT 0.2", &Scene.Ambient.r, {0.2f, 0.7f, 0.7f}},
      {"AMBIENTINTERIOR 0.1 x 0.3", &Scene.AmbientSecond.r, {0.1f, 0.7f, 0.3f}},
      {"DAYLIGHTVECTOR 0 -1 0", &Scene.DayLightVector.x, {0, -1, 0}},
      {"LIGHTCOLOR 0.9 0.8 0.6", &LIGHTCOLOR.r, {0.9f, 0.8f, 0.6f}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.line), 1) << c.line;
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(c.target[k], c.want[k]) << c.line << k;
  }
  EXPECT_FLOAT_EQ(Scene.DayLightColor.a, 0.7f);
  EXPECT_FLOAT_EQ(LIGHTCOLOR.a, 0.7f);
}

TEST_F(MarkerLines, LinkLinesTestTheirIndices) {
  MakeScene(0, 8);
  ASSERT_EQ(Run("LINK OBJS 3 7 VECTOR 0 1 0"), 1);
  ASSERT_EQ(Scene.nbLinks, 1);
  EXPECT_EQ(Scene.Links[0].Parent, 3);
  ASSERT_EQ(Scene.Links[0].nbChildren, 1);
  EXPECT_EQ(Scene.Links[0].Children[0], 7);
  EXPECT_EQ(Scene.Links[0].Offsets[0].y, 1.0f);
  const std::string linked = SceneTablesText(Scene);
  for (const char* line : {"LINK OBJS 3 8 VECTOR 0 1 0", "LINK OBJS -1 2 VECTOR 0 1 0", "LINK OBJS 3", "LINK",
                           "UNLINK OBJS 3 8", "UNLINK OBJS 3", "UNLINK OBJS x 7"}) {
    EXPECT_EQ(Run(line), 1) << line;
    EXPECT_EQ(SceneTablesText(Scene), linked) << line;
  }
  ASSERT_EQ(Run("UNLINK OBJS 3 7"), 1);
  EXPECT_NE(SceneTablesText(Scene), linked);
  const bool gone = Scene.nbLinks == 0 || Scene.Links[0].nbChildren == 0;
  EXPECT_TRUE(gone);
}

// ---- Round trips ---------------------------------------------------------------

class MarkerRoundTrip : public CommandFixture {
 protected:
  std::string Replayed() {
    const std::string before = SceneTablesText(Scene);
    CommandHelpers::Run(40213);
    return before;
  }
};

TEST_F(MarkerRoundTrip, CreatedTagsReplayAsLogged) {
  CommandHelpers::Run(40215);
  Scene.Added[0]->Coo = CVector{1, 2, 3};  // the next tag goes where the current object stands
  CommandHelpers::Run(40215);
  Scene.Added[0]->Coo = CVector{0, 0, 0};  // back where its logged line put it
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(LastLog().rfind("CREATETAG ", 0), 0u) << LastLog();
  EXPECT_NE(Scene.Added[1]->Coo.y, 0.0f);
  const std::string before = Replayed();
  EXPECT_EQ(SceneTablesText(Scene), before);
}

TEST_F(MarkerRoundTrip, LinksReplayAsLogged) {
  CommandHelpers::Run(40215);
  CommandHelpers::Run(40215);
  CommandHelpers::Run(40215);
  ASSERT_EQ(Scene.nbAdded, 3);
  TOGGLE_ADDED = 1;
  Scene.VertexTagsMode = 1;
  Scene.FocusOld = 0;
  Scene.Focus = 2;
  Scene.Added[2]->Vertices[0].tag = 1;
  CommandHelpers::Run(45100);
  ASSERT_EQ(LastLog().rfind("LINK OBJS 0 2 VECTOR ", 0), 0u) << LastLog();
  Scene.FocusOld = 0;
  Scene.Focus = 1;
  Scene.Added[1]->Vertices[0].tag = 1;
  CommandHelpers::Run(45100);
  // The tool's vertex marks are not part of the log.
  Scene.Added[1]->Vertices[0].tag = Scene.Added[2]->Vertices[0].tag = 0;
  ASSERT_GE(Scene.nbLinks, 1);
  const std::string linked = Replayed();
  EXPECT_EQ(SceneTablesText(Scene), linked);

  TOGGLE_ADDED = 1;
  Scene.FocusOld = 0;
  Scene.Focus = 2;
  CommandHelpers::Run(45101);
  ASSERT_EQ(LastLog(), "UNLINK OBJS 0 2");
  const std::string unlinked = Replayed();
  EXPECT_NE(unlinked, linked);
  EXPECT_EQ(SceneTablesText(Scene), unlinked);
}

}  // namespace
}  // namespace textcommands_test
