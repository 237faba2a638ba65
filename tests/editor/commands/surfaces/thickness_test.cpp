// The thickness, ribbon, alteration, warp and metaball commands: where the
// results go, the arguments each entry passes, the metaball marks and the
// ribbon's refusal on a full added table.
#include "surfaces_fixture.h"
#include "editor/state/extra_drawing.h"  // Required for: SHAPING
#include "editor/state/extra_undo.h"     // Required for: CALC_METABALLS
#include "modelling/groups/replicas.h"   // Required for: ApplyCylindrical()
#include "modelling/thickness/scanned.h" // Required for: MakeThicknessScan()
#include "modelling/thickness/thickness.h"

namespace {

// A strip of 8 triangles along x, one unit wide, curving up as y = x^2 / 4.
CObject3D* Strip(const char* name) {
  std::vector<CVector> p;
  std::vector<std::vector<int>> f;
  for (int i = 0; i <= 4; ++i) {
    const float x = (float)i, y = 0.25f * i * i;
    p.push_back(CVector{x, y, 0}), p.push_back(CVector{x, y, 1});
  }
  for (int i = 0; i < 4; ++i) f.push_back({2 * i, 2 * i + 1, 2 * i + 2}), f.push_back({2 * i + 1, 2 * i + 3, 2 * i + 2});
  return Mesh(name, p, f);
}

// A 4 x 4 grid of quads (32 triangles) with 9 inner vertices, a bowl y = r^2 / 4.
CObject3D* Grid(const char* name) {
  std::vector<CVector> p;
  std::vector<std::vector<int>> f;
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i) p.push_back(CVector{(float)i, 0.25f * ((i - 2) * (i - 2) + (j - 2) * (j - 2)), (float)j});
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const int a = 5 * j + i;
      f.push_back({a, a + 5, a + 1}), f.push_back({a + 1, a + 5, a + 6});
    }
  return Mesh(name, p, f);
}

std::vector<CVector> Local(const CObject3D* o) {
  std::vector<CVector> p;
  for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Stok);
  return p;
}

void ExpectSame(const std::vector<CVector>& a, const std::vector<CVector>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ExpectNear(a[i], b[i]);
}

TEST_F(SurfaceCommands, RibbonsGoToTheAddedTable) {
  for (int full = 0; full < 2; ++full) {
    SCOPED_TRACE(full ? "full added table" : "room");
    Reset();
    Scene.CurrentGroup = 3;
    Scene.Focus = AddWorld(Strip("strip"));
    CObject3D* source = Scene.World[0];
    CObject3D* filler = Box("filler", 1, 0);
    if (full) {
      for (int i = 0; i < SCENE_OBJECTS; ++i) Scene.Added[i] = filler;
      Scene.nbAdded = SCENE_OBJECTS;
    }
    Run(15866);
    EXPECT_EQ(Scene.World[0], source);
    EXPECT_EQ(Scene.nbWorld, 1);
    EXPECT_EQ(Scene.Focus, 0);
    EXPECT_EQ(TOGGLE_ADDED, 0);
    if (full) {
      EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
      EXPECT_EQ(Message(), "Number of -Additionnals- is overpassed.");
      for (int i = 0; i < SCENE_OBJECTS; ++i) Scene.Added[i] = nullptr;
      Scene.nbAdded = 0;
      DeleteObject(filler);
      continue;
    }
    DeleteObject(filler);
    ASSERT_EQ(Scene.nbAdded, 1);
    const CObject3D* r = Scene.Added[0];
    EXPECT_GT(r->nFaces, 0);
    EXPECT_EQ(r->Status, 2);
    EXPECT_EQ(r->Layer, 3);
    EXPECT_EQ(Tagged(r), 0);
  }
}

TEST_F(SurfaceCommands, RibbonsInMultipleSelectionWarnAndGoOn) {
  Scene.Focus = AddWorld(Strip("strip"));
  TOGGLE_SELECTION = 1;
  Run(15865);
  EXPECT_EQ(Message(), kNothing);
  EXPECT_EQ(Scene.nbAdded, 1);
}

TEST_F(SurfaceCommands, ObjectThicknessReplacesTheCurrentObject) {
  for (int added = 0; added < 2; ++added) {
    SCOPED_TRACE(added ? "added object" : "world object");
    Reset();
    Scene.CurrentGroup = 1;
    TOGGLE_ADDED = added;
    Scene.Focus = added ? AddAdded(Strip("strip")) : AddWorld(Strip("strip"));
    TOGGLE_SELECTION = 1;  // the message, then the current object all the same
    Run(15887);
    EXPECT_EQ(Message(), kNothing);
    const CObject3D* r = added ? Scene.Added[0] : Scene.World[0];
    // The surface, its offset copy and two side faces on each of the 10 open edges.
    EXPECT_EQ(r->nFaces, 8 + 8 + 20);
    EXPECT_EQ(r->Status, 2);
    EXPECT_EQ(r->Layer, 1);
  }
}

TEST_F(SurfaceCommands, AFailedThicknessKeepsTheObject) {
  // A plain world object is turned over before the thickening; a face without
  // area leaves the weld nothing, and the thickening fails after that turn.
  CObject3D* o = Mesh("point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}});
  Scene.Focus = AddWorld(o);
  CObject3D* probe = Mesh("probe", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}});
  ASSERT_EQ(MakeThickNess(probe, 1), nullptr);
  EXPECT_NE(probe->Faces[0].v1, 1);  // the operation alone leaves its source turned
  DeleteObject(probe);
  Run(15886);
  ASSERT_EQ(Scene.World[0], o);
  EXPECT_EQ(o->Faces[0].v1, 1);  // the winding as it was
  EXPECT_EQ(o->Status, 0);
}

TEST_F(SurfaceCommands, EntriesPassTheirArguments) {
  struct Case {
    const char* name;
    int id;
    bool shift;
    void (*expected)(CObject3D*);
  };
  const Case cases[] = {
      {"Thickness /y", 16256, false, [](CObject3D* o) { MakeThicknessScan(o, 1, 0); }},
      {"Thickness /y with Shift: 1", 16256, true, [](CObject3D* o) { MakeThicknessScan(o, 1, 1); }},
      {"Thickness Border /y with Shift: 3", 16259, true, [](CObject3D* o) { MakeThicknessScan(o, 1, 3); }},
      {"Thickness Border /x: 2", 16258, false, [](CObject3D* o) { MakeThicknessScan(o, 0, 2); }},
      {"Cylindrical 90", 16381, false, [](CObject3D* o) { ApplyCylindrical(o, 90, 1); }},
      {"Cylindrical 180 with Shift: -1", 16382, true, [](CObject3D* o) { ApplyCylindrical(o, 180, -1); }},
      {"Cylindrical 360", 16383, false, [](CObject3D* o) { ApplyCylindrical(o, 360, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // The strip is longer along x than along z, so that the bend's sign picks the axis.
    const bool bend = c.id >= 16381;
    CObject3D* o = bend ? Strip("strip") : Grid("grid");
    CObject3D* copy = bend ? Strip("copy") : Grid("copy");
    Scene.Focus = AddWorld(o);
    TabKeys[KEY_LSHIFT] = c.shift ? 1 : 0;
    Run(c.id);
    TabKeys[KEY_LSHIFT] = 0;
    c.expected(copy);
    ExpectSame(Local(o), Local(copy));
    EXPECT_GT(o->nVertices, 0);
    DeleteObject(copy);
  }
  // The arguments matter on this strip.
  auto scanned = [](int mode) {
    CObject3D* o = Grid("scan");
    MakeThicknessScan(o, 1, mode);
    std::vector<CVector> p = Local(o);
    DeleteObject(o);
    return p;
  };
  auto differ = [](const std::vector<CVector>& a, const std::vector<CVector>& b) {
    if (a.size() != b.size()) return true;
    for (size_t i = 0; i < a.size(); ++i)
      if (fabsf(a[i].x - b[i].x) + fabsf(a[i].y - b[i].y) + fabsf(a[i].z - b[i].z) > 1e-3f) return true;
    return false;
  };
  EXPECT_TRUE(differ(scanned(0), scanned(1)));
  EXPECT_TRUE(differ(scanned(1), scanned(3)));
  // The bend's sign matters on this strip.
  CObject3D* a = Strip("a");
  CObject3D* b = Strip("b");
  ApplyCylindrical(a, 180, 1);
  ApplyCylindrical(b, 180, -1);
  EXPECT_GT(fabsf(a->Vertices[0].Stok.y - b->Vertices[0].Stok.y) + fabsf(a->Vertices[0].Stok.x - b->Vertices[0].Stok.x), 0.1f);
  DeleteObject(a);
  DeleteObject(b);
}

TEST_F(SurfaceCommands, SingleObjectEntriesRefuseMultipleSelection) {
  for (int id : {16255, 16261, 16381, 15868}) {
    SCOPED_TRACE(id);
    Reset();
    Scene.Focus = AddWorld(Strip("strip"));
    const std::vector<CVector> before = Local(Scene.World[0]);
    TOGGLE_SELECTION = 1;
    Run(id);
    EXPECT_EQ(Message(), kNothing);
    ExpectSame(Local(Scene.World[0]), before);
  }
}

TEST_F(SurfaceCommands, MetaballMarks) {
  struct Case {
    int id;
    int before[3];
    int after[3];
    const char* tooltip;
  };
  // Objects 0 and 2 selected.
  const Case cases[] = {
      {16331, {0, 1, 5}, {666, 1, 666}, "CONVERT TO METABALLS"},
      {16332, {0, 1, 5}, {667, 1, 667}, "CONVERT TO METABALLS"},
      {16333, {666, 667, 667}, {2, 667, 2}, "CONVERT FROM METABALLS"},
      {16333, {1, 666, 700}, {1, 666, 2}, "CONVERT FROM METABALLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    for (int i = 0; i < 3; ++i) AddWorld(Box("ball", 1, c.before[i]));
    TOGGLE_SELECTION = WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    CALC_METABALLS = 0;
    Run(c.id);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Scene.World[i]->Status, c.after[i]) << i;
    EXPECT_EQ(CALC_METABALLS, 1);
    EXPECT_EQ(Tooltip(), c.tooltip);
  }
  // Single mode: the current object only; without one, the tooltip all the same.
  Reset();
  AddWorld(Box("ball", 1, 667));
  AddWorld(Box("ball", 1, 666));
  Scene.Focus = 1;
  Run(16333);
  EXPECT_EQ(Scene.World[0]->Status, 667);
  EXPECT_EQ(Scene.World[1]->Status, 2);
  Scene.Focus = 5;
  Run(16331);
  EXPECT_EQ(Tooltip(), "CONVERT TO METABALLS");
}

// The alteration runs its line and logs it, so that a replay alters again.
TEST_F(SurfaceCommands, AlterationRunsAndLogsItsLine) {
  CObject3D* o = Box("box", 2, 0);
  o->Coo.Init(1, 2, 3);
  Scene.Focus = AddWorld(o);
  Run(16273);  // ALTER Y OBJECT: a random move along y
  EXPECT_FLOAT_EQ(o->Coo.x, 1);
  EXPECT_FLOAT_EQ(o->Coo.z, 3);
  EXPECT_EQ(Log(), std::vector<std::string>{"ALTER Y OBJECT"});
}

TEST_F(SurfaceCommands, CreateShapeWithoutAnOutlineKeepsThePath) {
  SHAPING.Free();
  SHAPING.Add(CVector{1, 2, 3});
  Scene.Focus = AddWorld(Mesh("lone", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}}));
  Run(15868);
  ASSERT_EQ(SHAPING.Count(), 1);
  ExpectNear(*SHAPING[0], CVector{1, 2, 3});
  Reset();
  Scene.Focus = AddWorld(Strip("strip"));
  Run(15868);
  EXPECT_GT(SHAPING.Count(), 1);
  SHAPING.Free();
}

}  // namespace
