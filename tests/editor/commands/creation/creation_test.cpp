// The creation commands: where a new object goes, what it is, its log line,
// its tooltip and the modes it leaves, and the refusals.
#include <math.h>

#include <stdlib.h>

#include "creation_fixture.h"
#include "fixture.h"
#include "foundation/globals.h"
#include "stl_orientation.h"
#include "temp_dir.h"

namespace {

CVector Cross(const CVector& a, const CVector& b) {
  return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The face's normal from its winding.
CVector WoundNormal(const CObject3D* o, int f) {
  const CFace& face = o->Faces[f];
  const CVector a = o->Vertices[face.v0].Stok, b = o->Vertices[face.v1].Stok, c = o->Vertices[face.v2].Stok;
  return Cross(b - a, c - a);
}

void Extent(const CObject3D* o, CVector& lo, CVector& hi) {
  lo = CVector{1e9f, 1e9f, 1e9f};
  hi = CVector{-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    lo = CVector{fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z)};
    hi = CVector{fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z)};
  }
}

bool SameVertices(const CObject3D* a, const CObject3D* b) {
  if (a->nVertices != b->nVertices || a->nFaces != b->nFaces) return false;
  for (int i = 0; i < a->nVertices; ++i) {
    const CVector d = a->Vertices[i].Stok - b->Vertices[i].Stok;
    if (fabsf(d.x) + fabsf(d.y) + fabsf(d.z) > 1e-5f) return false;
  }
  return true;
}

class Creation : public CommandTest {
 protected:
  CObject3D* Made() { return Scene.nbWorld > 0 ? Scene.World[Scene.nbWorld - 1] : nullptr; }
};

TEST_F(Creation, DefaultCubeIsSeenFromOutsideAtTheCreationPointOnTheCurrentObject) {
  CObject3D* base = Box("base", 1, 1);
  base->Coo = CVector{10, 0, 5};
  Scene.Focus = AddWorld(base);
  Decalage = CVector{1.27f, -1.27f, 0.05f};
  Run(40069);

  ASSERT_EQ(Scene.nbWorld, 2);
  CObject3D* cube = Scene.World[1];
  EXPECT_STREQ(cube->Name, "OBJ");
  EXPECT_NEAR(cube->Coo.x, 11.2f, 1e-5f);
  EXPECT_NEAR(cube->Coo.y, -1.2f, 1e-5f);
  EXPECT_NEAR(cube->Coo.z, 5.0f, 1e-5f);
  EXPECT_EQ(cube->Status, 0);
  CVector lo, hi;
  Extent(cube, lo, hi);
  EXPECT_NEAR(hi.x - lo.x, 4.0f, 1e-5f);
  EXPECT_NEAR(hi.y - lo.y, 4.0f, 1e-5f);
  EXPECT_NEAR(hi.z - lo.z, 4.0f, 1e-5f);
  const CVector centre = (lo + hi) * 0.5f;
  ASSERT_EQ(cube->nFaces, 12);
  for (int f = 0; f < cube->nFaces; ++f) {
    const CFace& face = cube->Faces[f];
    const CVector mid = (cube->Vertices[face.v0].Stok + cube->Vertices[face.v1].Stok + cube->Vertices[face.v2].Stok) / 3.0f;
    // Of kind 0, drawn as its faces are wound: they face outward.
    EXPECT_GT(Dot(face.Norm, mid - centre), 0.0f) << "face " << f << " faces inward";
  }
  // Its STL export as assimp reads it: every facet wound about its normal, every
  // normal leaving the box, a positive volume.
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the export: apt-get install assimp-utils";
  EXPECT_EQ(StlOrientation(cube), "12 12 12 64.000\n");
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  EXPECT_FLOAT_EQ(Scene.CamZoom, 10.0f);
  EXPECT_FLOAT_EQ(Decalage.x + Decalage.y + Decalage.z, 0.0f);
  EXPECT_EQ(Last("tooltip"), "CREATE CUBE");
  EXPECT_EQ(Log(), std::vector<std::string>{"ADD CUBE 4.000 4.000 4.000"});
}

// Parameters num 6, sizes 3, 5, 2, depth 4, turn 3: the log line of each
// primitive in the formats of the edit log, its tooltip and its kind.
TEST_F(Creation, EachPrimitiveLogsItsLineAndTakesItsKind) {
  const struct {
    int id;
    const char* line;  // "" none
    const char* tooltip;
    int kind;
  } cases[] = {
      {40069, "ADD CUBE 3.000 5.000 2.000", "CREATE CUBE", 0},
      {40070, "ADD CYLINDER 5.000 3.000 12", "CREATE CYLINDER", 0},
      {40071, "ADD TUNNEL 1.500 5.000 2.000 3", "CREATE TUNNEL", 0},
      {40072, "ADD STAIRS1 6.000 5.000 2.000 2.000 6 -1.000 0.000", "CREATE STAIRS", 0},
      {40073, "ADD STAIRS2 6.000 5.000 2.000 2.000 6 1.500 22.500", "CREATE TURNING STAIRS", 0},
      {40074, "ADD SPHERE 3.000 6", "CREATE SPHERE", 1},
      {342, "ADD SPHERETRI 3.000 6", "CREATE SPHERE TRIANGLE", 1},
      {15110, "ADD ENVIRO 3.000 6", "CREATE ENVIRO", 1},
      {592, "ADD TORUS 3.000 1.000 9", "CREATE TORE", 1},
      {626, "ADD CONE 5.000 3.000 6", "CREATE CONE", 1},  // Cone(dy, dx, 2 num)
      {40170, "ADD PRISM 3.000 5.000", "CREATE PRISM", 0},
      {40203, "ADD GRID 18.000 12.000 6", "CREATE GRID", 2},
      {40212, "ADD ARC 3.000 0.750 6", "CREATE ARC", 1},
      {593, "ADD HALFPIPE 3.000 6", "CREATE HALF PIPE", 1},
      {40100, "ADD OBJ1", "CREATE FROM BANK 1", 2},
      {40103, "ADD OBJ4", "CREATE FROM BANK 4", 2},
      {15320, "", "CREATE FROM REPLICATE", 0},
      {345, "", "METABALL ADD", 666},
      {459, "", "METABALL SUB", 667},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    PGActif = ParamGen{6, 3, 5, 2, 4, 0, 0, 0, 3};
    Bank_Object[0] = Box("bank", 1, 0);
    Bank_Object[3] = Box("bank", 1, 0);
    ReplicateAdded = Box("replicate", 1, 2);
    Run(c.id);
    ASSERT_EQ(Scene.nbWorld, 1);
    CObject3D* o = Scene.World[0];
    EXPECT_GT(o->nFaces, 0);
    EXPECT_EQ(o->Status, c.kind);
    EXPECT_STREQ(o->Name, c.id == 15320 ? "replicate" : "OBJ");
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(Log(), c.line[0] ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    EXPECT_EQ(Last("tooltip"), c.tooltip);
    EXPECT_EQ(CALC_METABALLS, c.kind >= 666 ? 1 : 0);
  }
}

// dy 5 gives the half 2 in integers; the rule reads PGEdit.
TEST_F(Creation, PlacementFollowsTheApplicationRule) {
  const struct {
    int application;
    float y;  // relative to the reference's local box: 0 its position, else top - 2 or bottom + 2
  } cases[] = {{0, 0.0f}, {1, 1.0f}, {2, -1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.application);
    Reset();
    CObject3D* base = Box("base", 2, 1);
    base->Coo = CVector{3, 5, 1};
    Scene.Focus = AddWorld(base);
    CVector lo, hi;
    Extent(base, lo, hi);
    PGEdit.application = c.application;
    PGEdit.dy = 5;
    Run(40069);
    ASSERT_EQ(Scene.nbWorld, 2);
    const float expected = c.application == 0 ? 5.0f : c.application == 1 ? 5.0f + hi.y - 2.0f : 5.0f + lo.y + 2.0f;
    EXPECT_NEAR(Scene.World[1]->Coo.y, expected, 1e-5f);
    EXPECT_NEAR(Scene.World[1]->Coo.x, 3.0f, 1e-5f);
  }
}

TEST_F(Creation, AskSwitchOpensTheGeneratorDialogAndCreatesAnyway) {
  PGEdit.ask = 1;
  Run(40070);
  EXPECT_EQ(Scene.nbWorld, 1);
  ASSERT_EQ(DialogCallCount(), 1);
  EXPECT_STREQ(DialogCallAt(0)->bridge, "GeneratedC");
}

// Sizes come from the integers as they are: zero and negative counts, a zero
// divisor, and the bevel on top, still give one new object each.
TEST_F(Creation, DegenerateParametersStillCreateOneObject) {
  const ParamGen params[] = {{0, 4, 4, 4, 0, 1, 0, 0, 2}, {-4, 4, 4, 4, 8, 0, 0, 0, 2}, {8, 0, 0, 0, 0, 1, 0, 0, 0}};
  for (const ParamGen& g : params) {
    for (int id : {40069, 40070, 40071, 40072, 40073, 40074, 342, 15110, 592, 626, 40170, 40203, 40212, 593}) {
      SCOPED_TRACE(id);
      Reset();
      PGActif = PGEdit = g;
      Run(id);
      EXPECT_EQ(Scene.nbWorld, 1);
    }
  }
}

TEST_F(Creation, TunnelSegmentsFollowTheStyle) {
  const struct {
    int style;
    bool second;
    int segments;
  } cases[] = {{0, false, 4}, {1, true, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    Reset();
    PGActif.num = 9;
    PGEdit.style = c.style;
    Run(40071);
    ASSERT_EQ(Scene.nbWorld, 1);
    Scratch expected;
    if (c.second)
      expected.Tunnel2(2.0f, 4.0f, 4.0f, c.segments);
    else
      expected.Tunnel(2.0f, 4.0f, 4.0f, c.segments);
    EXPECT_TRUE(SameVertices(Scene.World[0], &expected));
    EXPECT_EQ(Scene.World[0]->Status, 0);  // never bevelled
  }
}

TEST_F(Creation, TurningStairsTurnAQuarterOfTheirTurnsAStep) {
  PGActif.num = 8;
  PGActif.dq = 2;
  Run(40073);
  ASSERT_EQ(Scene.nbWorld, 1);
  Scratch expected;
  expected.Escalier(8.0f, 4.0f, 4.0f, 4.0f, 8, 3.0f, 11.25f);
  EXPECT_TRUE(SameVertices(Scene.World[0], &expected));
  EXPECT_EQ(LastLog(), "ADD STAIRS2 8.000 4.000 4.000 4.000 8 3.000 11.250");
}

TEST_F(Creation, BevelSetsTheBevelledKind) {
  const struct {
    int id, kind;
  } cases[] = {{40074, 0}, {592, 1}, {40101, 2}, {40069, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    PGEdit.style = 1;
    Bank_Object[1] = Box("bank", 1, 0);
    Run(c.id);
    ASSERT_EQ(Scene.nbWorld, 1);
    EXPECT_EQ(Scene.World[0]->Status, c.kind);
    EXPECT_GT(Scene.World[0]->nFaces, 0);
  }
}

// From the empty-space menu while added objects are active: world objects
// either way; the conditional tooltip is skipped and the permission used up,
// the sphere shows its tooltip and leaves the permission as it was.
TEST_F(Creation, EmptySpaceMenuInAddedModeMakesWorldObjects) {
  const struct {
    int id;
    int permissionAfter;
    const char* tooltip;
  } cases[] = {{40069, 0, ""}, {40074, -1, "CREATE SPHERE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    Scene.Focus = AddAdded(Box("crate", 1, 0));
    TOGGLE_ADDED = 1;
    TOGGLE_TEMPNOADDED = -1;
    Run(c.id);
    EXPECT_EQ(Scene.nbWorld, 1);
    EXPECT_EQ(Scene.nbAdded, 1);
    EXPECT_EQ(TOGGLE_ADDED, 0);
    EXPECT_EQ(TOGGLE_TEMPNOADDED, c.permissionAfter);
    EXPECT_EQ(Last("tooltip"), c.tooltip);
  }
}

TEST_F(Creation, MetaballsArePlacedAndAskForTheSurface) {
  const struct {
    const char* name;
    int id;
    bool withObject;
    CVector at;
    int kind;
  } cases[] = {
      {"sub, empty table", 459, false, {0, 0, 0}, 667},
      {"sub, on the current object", 459, true, {5, 6, 7}, 667},
      {"add, at the creation point", 345, false, {1.2f, 0, 0}, 666},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.withObject) {
      CObject3D* o = Box("base", 1, 1);
      o->Coo = CVector{5, 6, 7};
      Scene.Focus = AddWorld(o);
    }
    Decalage = CVector{1.25f, 0, 0};
    TOGGLE_TEMPNOADDED = -1;
    Run(c.id);
    CObject3D* m = Made();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Status, c.kind);
    EXPECT_NEAR(m->Coo.x, c.at.x, 1e-5f);
    EXPECT_NEAR(m->Coo.y, c.at.y, 1e-5f);
    EXPECT_NEAR(m->Coo.z, c.at.z, 1e-5f);
    Scratch ball;
    ball.OpenSphereTri(1.0f, 6);
    EXPECT_TRUE(SameVertices(m, &ball));
    EXPECT_EQ(CALC_METABALLS, 1);
    EXPECT_EQ(TOGGLE_TEMPNOADDED, 0);
  }
}

TEST_F(Creation, RefusalsCreateNothing) {
  const struct {
    const char* name;
    int id;
    bool fillWorld;
    const char* message;
  } cases[] = {
      {"empty bank", 40102, false, "There is nothing to do with your selection."},
      {"no replicate object", 15320, false, "There is nothing to do with your selection."},
      {"clouds dialog closed", 678, false, ""},
      {"full world table", 40069, true, "Number of -World Objects- is overpassed."},
      {"full world table, bank", 40100, true, "Number of -World Objects- is overpassed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.fillWorld) {
      Bank_Object[0] = Box("bank", 1, 0);
      for (int i = 0; i < SCENE_OBJECTS; ++i) AddWorld(new CObject3D);
    }
    const int before = Scene.nbWorld;
    Decalage = CVector{1, 1, 1};
    EXPECT_TRUE(CreateObjectWorldFunction(c.id, 0));
    EXPECT_EQ(Scene.nbWorld, before);
    EXPECT_EQ(Last("infos"), c.message);
    EXPECT_EQ(Last("tooltip"), "");
  }
}

TEST_F(Creation, OtherIdsAreNotCreations) {
  for (int id : {40110, 1500, 40215, 15615, 0, -1, 99999}) EXPECT_FALSE(CreateObjectWorldFunction(id, 0)) << id;
  EXPECT_EQ(Scene.nbWorld, 0);
}

TEST_F(Creation, BankCopyIsTurnedOverAndKeepsTexturesThatExist) {
  CObject3D* bank = Box("bank", 1, 0);
  Scene.Textures[3].Present = 1;
  bank->Faces[0].nT = 3;   // present: kept
  bank->Faces[1].nT = 9;   // empty slot: 0
  bank->Faces[2].nT2 = 9;  // empty slot: 0
  Bank_Object[2] = bank;
  Run(40102);
  ASSERT_EQ(Scene.nbWorld, 1);
  CObject3D* o = Scene.World[0];
  EXPECT_EQ(o->Faces[0].nT, 3);
  EXPECT_EQ(o->Faces[1].nT, 0);
  EXPECT_EQ(o->Faces[2].nT2, 0);
  for (int f = 0; f < o->nFaces; ++f)
    EXPECT_LT(Dot(WoundNormal(o, f), WoundNormal(bank, f)), 0.0f) << "face " << f << " not turned over";
  EXPECT_EQ(Bank_Object[2], bank);
  Scene.Textures[3].Present = 0;
}

TEST_F(Creation, TagMarksTheCurrentObjectAmongTheAddedObjects) {
  CObject3D* base = Box("base", 1, 1);
  base->Coo = CVector{1, 2, 3};
  Scene.Focus = AddWorld(base);
  Run(40215);
  ASSERT_EQ(Scene.nbAdded, 1);
  CObject3D* tag = Scene.Added[0];
  EXPECT_STREQ(tag->Name, "TAG");
  EXPECT_EQ(tag->Coo.x + tag->Coo.y * 10 + tag->Coo.z * 100, 321.0f);
  for (int f = 0; f < tag->nFaces; ++f) EXPECT_EQ(tag->Faces[f].nT, 1023);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_FLOAT_EQ(Scene.CamZoom, 8.0f);
  EXPECT_EQ(Scene.WorldVisible[0] + Scene.AddedVisible[0], 2);
  EXPECT_EQ(Log(), std::vector<std::string>{"CREATETAG 1 2 3"});  // the position float for float
  EXPECT_EQ(Last("tooltip"), "CREATE TAG OBJECT");
}

TEST_F(Creation, TagRefusesAFullAddedTable) {
  for (int i = 0; i < SCENE_OBJECTS; ++i) AddAdded(new CObject3D);
  Run(40215);
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  EXPECT_EQ(Last("infos"), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(nScriptEdit_Log, 0);
}

// Until the landscape generator exists.
TEST_F(Creation, LandscapeShowsTheNothingToDoMessage) {
  Run(15615);
  EXPECT_EQ(Last("infos"), "There is nothing to do with your selection.");
  EXPECT_EQ(Scene.nbWorld, 0);
}

// An element is read from its .3d file in the resources: y and z negated, faces
// turned over, placed at the creation point as a new current world object.
TEST_F(Creation, ElementIsReadFromItsFileAndPlaced) {
  TempDir resources;
  const std::string folder = resources.File("Elements");
  ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::vector<unsigned char> bytes = ReadFixture("formats/model3d/plain.3d");
  ASSERT_FALSE(bytes.empty());
  FILE* f = fopen((folder + "/tri.3d").c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  char saved[sizeof resourcedir];
  memcpy(saved, resourcedir, sizeof saved);
  snprintf(resourcedir, sizeof resourcedir, "%s", resources.path.c_str());
  char tri[] = "tri", missing[] = "missing";
  char* names[] = {tri, missing};
  char** savedNames = array_elements;
  const int savedCount = n_array_elements;
  array_elements = names;
  n_array_elements = 2;

  CObject3D* base = Box("base", 1, 1);
  base->Coo = CVector{3, 0, 0};
  Scene.Focus = AddWorld(base);
  EXPECT_TRUE(InsertElement(1500, CVector{1, 2, 3}));
  ASSERT_EQ(Scene.nbWorld, 2);
  const CObject3D* e = Scene.World[1];
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(e->Status, 1);
  EXPECT_EQ(e->Coo.x + e->Coo.y * 10 + e->Coo.z * 100, 321.0f);
  ASSERT_EQ(e->nVertices, 3);
  ASSERT_EQ(e->nFaces, 1);  // the file's second face lies outside the object
  EXPECT_FLOAT_EQ(e->Vertices[2].Stok.y, -1.0f);
  EXPECT_GT(WoundNormal(e, 0).z, 0.0f);  // (0, 1, 2) over (x, -y, -z), turned over

  // An element whose file is missing makes nothing.
  EXPECT_FALSE(InsertElement(1501, CVector{0, 0, 0}));
  EXPECT_FALSE(InsertElement(1502, CVector{0, 0, 0}));
  EXPECT_EQ(Scene.nbWorld, 2);

  array_elements = savedNames;
  n_array_elements = savedCount;
  memcpy(resourcedir, saved, sizeof saved);
}

TEST_F(Creation, NameSlotCarriesOneNameAndCutsToTheTarget) {
  pushstr("a long name of an object");
  char small[7];
  popstr(small, sizeof small);
  EXPECT_STREQ(small, "a long");
  pushstr("second");
  char name[OBJECT_NAME_SIZE];
  popstr(name, sizeof name);
  EXPECT_STREQ(name, "second");
}

}  // namespace
