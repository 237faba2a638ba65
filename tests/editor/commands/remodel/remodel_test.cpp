// The remodelling commands through the command entry: the level each menu
// entry passes, the refusals, the remeshings and the 16-bit grid of "PACK
// pre-Processing".
#include <math.h>

#include <string>
#include <vector>

#include "mesh_helpers.h"  // Required for: Volume(), ExpectClosedByPosition()
#include "editor/textcommands/textcommands.h"  // Required for: script_command()
#include "modelling/scene/remodelize.h"
#include "modelling/scene/normalmaps.h"  // Required for: CalculateBumpMapColorRef
#include "remodel_fixture.h"
#include "editor/core/undo/undo.h"  // Required for: nb_Undo

namespace {

class RemodelCommands : public RemodelTest {};

// Three world objects, the middle one current.
void ThreeObjects() {
  for (int i = 0; i < 3; ++i) AddWorld(Placed(Box(i == 1 ? "current" : "other", 1.0f + i, 1), CVector{2.0f * i, 0, 0}));
  Scene.Focus = 1;
  Scene.FocusOld = 0;
}

TEST_F(RemodelCommands, SurfaceEntriesRebuildTheCurrentObjectAtTheirLevel) {
  const struct {
    int id;
    bool shift;
    int level, mode;
  } cases[] = {{16287, false, 0, 0}, {16288, true, 1, 0}, {16316, false, 0, 1}, {16317, true, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.shift ? " Shift" : ""));
    Reset();
    ThreeObjects();
    CObject3D* o = World(1);
    // The surface of the same cube at the entry's level, from the library.
    CObject3D* copy = Box("current", 2.0f, 1);
    CObject3D* want = VoxelVolum(copy, c.level);
    ASSERT_NE(want, nullptr);
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    TabKeys[KEY_LSHIFT] = 0;
    EXPECT_EQ(CalculateBumpMapColorRef, c.shift ? 0 : 1);
    ASSERT_NE(World(1), o);
    const CObject3D* made = World(1);
    // The same surface: the remap cuts edges and the bakes split vertices, in its box.
    CVector lo, hi, wantLo, wantHi;
    Box(const_cast<CObject3D*>(made), lo, hi);
    Box(want, wantLo, wantHi);
    ExpectNear(lo, wantLo);
    ExpectNear(hi, wantHi);
    EXPECT_GE(made->nFaces, want->nFaces);
    ExpectClosedByPosition(*made);
    EXPECT_LT(Volume(*made), 0);  // a plain cube's surface turns inwards as the cube
    EXPECT_STREQ(made->Name, "current");
    EXPECT_EQ(made->Coo.x, 2.0f);
    EXPECT_EQ(Tooltip(), "RE-MODELIZE TEXTURE");
    EXPECT_EQ(Message(), "");
    DeleteObject(want);
    DeleteObject(copy);
  }
}

TEST_F(RemodelCommands, SurfaceOfAnObjectWithoutFacesHasNothingToDo) {
  CObject3D* bare = Mesh("bare", {{0, 0, 0}, {1, 0, 0}}, {});
  Scene.Focus = AddWorld(bare);
  Run(16289);
  EXPECT_EQ(World(0), bare);
  EXPECT_EQ(Message(), kNothingToDoText);
  EXPECT_EQ(Tooltip(), "");
}

// A closed ball of the kind of a plain object.
CObject3D* Ball(const char* name, int segments = 12) {
  CObject3D* o = new CObject3D;
  o->Sphere(1, segments);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Status = 1;
  return o;
}

// Every vertex position of o, in order.
std::vector<float> Coordinates(const CObject3D* o) {
  std::vector<float> p;
  for (int i = 0; i < o->nVertices; ++i)
    for (float c : {o->Vertices[i].Stok.x, o->Vertices[i].Stok.y, o->Vertices[i].Stok.z}) p.push_back(c);
  return p;
}

TEST_F(RemodelCommands, DelaunayEntriesRemeshAtTheirResolution) {
  const struct {
    int id;
    int resolution, mode;
  } cases[] = {{16300, 10, 0}, {16303, 50, 0}, {16397, 60, 0}, {16313, 20, 3}, {16306, 30, 2}, {16311, 40, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    // Faces fine enough that every resolution of the table counts.
    Scene.Focus = AddWorld(Ball("ball", 80));
    CObject3D* o = World(0);
    CObject3D* copy = Ball("ball", 80);
    CObject3D* want = ReModelizeObjectTriangulate(copy, c.resolution, c.mode, 0);
    ASSERT_NE(want, nullptr);
    if (c.id == 16303) {
      // The basic family's fourth level is 50, not the 40 of the others.
      CObject3D* other = Ball("ball", 80);
      CObject3D* at40 = ReModelizeObjectTriangulate(other, 40, 0, 0);
      EXPECT_NE(at40->nVertices, want->nVertices);
      DeleteObject(at40);
      DeleteObject(other);
    }
    Run(c.id);
    ASSERT_NE(World(0), o);
    EXPECT_EQ(Coordinates(World(0)), Coordinates(want));
    EXPECT_EQ(World(0)->nFaces, want->nFaces);
    EXPECT_STREQ(World(0)->Name, "ball");
    EXPECT_EQ(Tooltip(), "RE-MODELIZE DELAUNAY");
    DeleteObject(want);
    DeleteObject(copy);
  }
}

TEST_F(RemodelCommands, DelaunayLinesReplayAsTheirCommands) {
  const struct {
    const char* line;
    int id;
  } cases[] = {{"DELAUNAY 20", 16301}, {"DELAUNAY REMAP 20", 16309}, {"DELAUNAY COLOR 20", 16305}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Reset();
    Scene.Focus = AddWorld(Ball("ball"));
    Run(c.id);
    const std::vector<float> byCommand = Coordinates(World(0));
    const int faces = World(0)->nFaces;
    Reset();
    Scene.Focus = AddWorld(Ball("ball"));
    CObject3D* o = World(0);
    script_command(c.line, &Scene);
    ASSERT_NE(World(0), o);
    EXPECT_EQ(Coordinates(World(0)), byCommand);
    EXPECT_EQ(World(0)->nFaces, faces);
    // In multiple selection the line is not taken.
    TOGGLE_SELECTION = 1;
    o = World(0);
    script_command(c.line, &Scene);
    EXPECT_EQ(World(0), o);
    TOGGLE_SELECTION = 0;
  }
  // A typed resolution far beyond what the grid can hold still re-meshes.
  Reset();
  CObject3D* plank = Box("plank", 1, 1);
  for (int i = 0; i < plank->nVertices; ++i) plank->Vertices[i].Stok.x *= 40;
  Scene.Focus = AddWorld(plank);
  script_command("DELAUNAY 5000", &Scene);
  ASSERT_NE(World(0), plank);
  EXPECT_GT(World(0)->nFaces, 0);
}

TEST_F(RemodelCommands, VoxelEntriesRebuildWithASphericalTexture) {
  for (const int level : {0, 1}) {
    SCOPED_TRACE(level);
    Reset();
    ThreeObjects();
    CObject3D* o = World(1);
    CObject3D* copy = Box("current", 2.0f, 1);
    CObject3D* want = ReModelizeObject(copy, level);
    ASSERT_NE(want, nullptr);
    const int slot = want->Faces[0].nT;
    Run(16235 + level);
    ASSERT_NE(World(1), o);
    EXPECT_EQ(Coordinates(World(1)), Coordinates(want));
    EXPECT_EQ(World(1)->Faces[0].nT, slot);
    EXPECT_STREQ(World(1)->Name, "current");
    EXPECT_EQ(Tooltip(), "RE-MODELIZE");
    DeleteObject(want);
    DeleteObject(copy);
  }
}

TEST_F(RemodelCommands, ReduceEntriesKeepTheirShareOfTheFaces) {
  const struct {
    int id;
    bool shift;
    int percent, method;
  } cases[] = {{16457, false, 95, 0}, {16457, true, 55, 0}, {16452, true, 5, 0}, {16453, true, 15, 0},
               {16455, false, 55, 0}, {16460, true, 25, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.shift ? " Shift" : ""));
    Reset();
    Scene.Focus = AddWorld(Ball("ball", 24));
    CObject3D* o = World(0);
    CObject3D* copy = Ball("ball", 24);
    CObject3D* want = ReModelizeObjectReduce(copy, c.percent, c.method);
    ASSERT_NE(want, nullptr);
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    TabKeys[KEY_LSHIFT] = 0;
    ASSERT_NE(World(0), o);
    EXPECT_EQ(World(0)->nFaces, want->nFaces);
    EXPECT_EQ(CalculateBumpMapColorRef, c.shift ? 0 : 1);
    EXPECT_EQ(Tooltip(), "RE-MODELIZE REDUCE");
    DeleteObject(want);
    DeleteObject(copy);
  }
}

TEST_F(RemodelCommands, ReapplyKeepsTheGeometryWithoutABumpMap) {
  Scene.Focus = AddWorld(Ball("ball"));
  const std::vector<float> before = Coordinates(World(0));
  const int faces = World(0)->nFaces;
  CObject3D* o = World(0);
  CalculateBumpMapColorRef = 1;
  Run(16480);
  ASSERT_NE(World(0), o);
  EXPECT_EQ(World(0)->nFaces, faces);
  EXPECT_EQ(Coordinates(World(0)).size(), before.size());
  EXPECT_EQ(CalculateBumpMapColorRef, 0);
  EXPECT_EQ(Tooltip(), "RE-MODELIZE");
}

TEST_F(RemodelCommands, RecomposeRetexturesInPlace) {
  Scene.Focus = AddWorld(Ball("ball", 24));
  CObject3D* o = World(0);
  const int faces = o->nFaces;
  Run(16324);
  EXPECT_EQ(World(0), o);
  EXPECT_EQ(o->nFaces, faces);
  EXPECT_EQ(o->Modified, 1);
  EXPECT_EQ(Tooltip(), "RE-COMPOSE TEXTURE");
}

TEST_F(RemodelCommands, RedondantAndRetexturingLines) {
  // Two coincident copies of a cube: one copy stays.
  CObject3D* twice = Box("twice", 2, 1);
  CObject3D* second = Box("second", 2, 1);
  twice->Add(second);
  DeleteObject(second);
  Scene.Focus = AddWorld(twice);
  script_command("REDONDANT", &Scene);
  ASSERT_NE(World(0), twice);
  EXPECT_EQ(World(0)->nFaces, 12);
  EXPECT_STREQ(World(0)->Name, "twice");
  CObject3D* o = World(0);
  script_command("RETEXTURING", &Scene);
  EXPECT_EQ(World(0), o);
  EXPECT_EQ(o->Modified, 1);
  // In multiple selection neither line is taken.
  TOGGLE_SELECTION = 1;
  script_command("REDONDANT", &Scene);
  EXPECT_EQ(World(0), o);
  TOGGLE_SELECTION = 0;
}

TEST_F(RemodelCommands, FromPreviousBakesTheCurrentFromThePrevious) {
  ThreeObjects();
  CObject3D* o = World(1);
  CObject3D* previous = World(0);
  Run(16490);
  ASSERT_NE(World(1), o);
  EXPECT_EQ(World(0), previous);
  EXPECT_EQ(World(1)->nFaces, 12);
  EXPECT_STREQ(World(1)->Name, "current");
  EXPECT_EQ(Tooltip(), "RE-MODELIZE");
}

TEST_F(RemodelCommands, RemodelRefusals) {
  const struct {
    const char* name;
    int id;
    int focus, previous;
    bool selection, empty;
    const char* message;  // "" when the command ends silently
  } cases[] = {
      {"multiple selection", 16303, 1, 0, true, false, kNothingToDoText},
      {"empty table", 16455, 0, 0, false, true, kNothingToDoText},
      {"current out of range", 16238, 3, 0, false, false, ""},
      {"from previous, in multiple selection", 16490, 1, 0, true, false, kNothingToDoText},
      {"from previous, the previous is the current", 16490, 1, 1, false, false, ""},
      {"from previous, no previous", 16490, 1, -1, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (!c.empty) ThreeObjects();
    CObject3D* kept = c.empty ? nullptr : World(1);
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[1] = 1;
    Run(c.id);
    if (kept) EXPECT_EQ(World(1), kept);
    EXPECT_EQ(Message(), c.message);
  }
}

TEST_F(RemodelCommands, RemeshingsReplaceTheCurrentObjectAndLog) {
  const struct {
    int id;
    const char* line;
  } cases[] = {{57286, "NORMALIZE"}, {16094, "NORMALIZE NEGATIVE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Reset();
    ThreeObjects();
    CObject3D* o = World(1);
    Run(c.id);
    EXPECT_NE(World(1), o);
    ASSERT_NE(World(1), nullptr);
    EXPECT_GT(World(1)->nFaces, 0);
    EXPECT_EQ(Log(), std::vector<std::string>{c.line});
    Reset();
    ThreeObjects();
    TOGGLE_SELECTION = 1;
    o = World(1);
    Run(c.id);
    EXPECT_EQ(World(1), o);
    EXPECT_TRUE(Log().empty());
  }
}

TEST_F(RemodelCommands, AmongTexturesGroupsTheFacesOfTheFlaggedObjects) {
  for (const bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "selection" : "current");
    Reset();
    for (int i = 0; i < 2; ++i) {
      CObject3D* o = Box("box", 1, 1);
      for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)(1 + f % 2);
      AddWorld(o);
    }
    Scene.Focus = 1;
    TOGGLE_SELECTION = selection;
    WorldObjectSelected[0] = 1;
    Run(15659);
    const CObject3D* grouped = World(selection ? 0 : 1);
    const CObject3D* kept = World(selection ? 1 : 0);
    ASSERT_EQ(grouped->nFaces, 12);
    for (int f = 0; f < 12; ++f) EXPECT_EQ(grouped->Faces[f].nT, f < 6 ? 1 : 2) << f;
    EXPECT_EQ(kept->Faces[0].nT, 1);
    EXPECT_EQ(kept->Faces[1].nT, 2);
  }
}

TEST_F(RemodelCommands, SuppressUnusedVertices) {
  Run(15775);
  EXPECT_EQ(Message(), kNothingToDoText);
  AddWorld(Mesh("loose", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}}, {{0, 1, 2}}));
  TOGGLE_SELECTION = 1;
  Run(15775);
  EXPECT_EQ(Message(), "You can not apply this without overpassing face and vertex limitation.");
  EXPECT_EQ(World(0)->nVertices, 4);
  TOGGLE_SELECTION = 0;
  Run(15775);
  EXPECT_EQ(World(0)->nVertices, 3);
}

// Coordinate a of every vertex lies on one of the 65536 steps of [lo, hi].
void ExpectOnGrid(const std::vector<float>& values, double lo, double hi) {
  for (float p : values) {
    const double k = (p - lo) / (hi - lo) * 65535.0;
    EXPECT_NEAR(k, nearbyint(k), 2e-2) << p;  // the grid's steps are 1 apart
    EXPECT_GE(nearbyint(k), 0);
    EXPECT_LE(nearbyint(k), 65535);
  }
}

TEST_F(RemodelCommands, PackRemovesFacelessObjectsAndSnapsToTheWidenedBox) {
  // x 0, 0.3, 1 and -2, 0.7, 5; y without extent stays.
  AddWorld(Mesh("a", {{0, 2, -2}, {0.3f, 2, 0.7f}, {1, 2, 5}}, {{0, 1, 2}}));
  AddWorld(Mesh("empty1", {{0, 0, 0}}, {}));
  AddWorld(Mesh("empty2", {{1, 0, 0}}, {}));
  CObject3D* keyed = Mesh("keyed", {{0, 0, 0}, {0.3f, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
  keyed->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    keyed->Keys[k] = new CShortVertex[3]();
    for (int v = 0; v < 3; ++v) keyed->Keys[k][v].Stok = keyed->Vertices[v].Stok * (k + 1.0f);
  }
  AddAdded(keyed);
  AddAdded(Mesh("empty3", {}, {}));
  Run(614);
  ASSERT_EQ(Scene.nbWorld, 1);
  ASSERT_EQ(Scene.nbAdded, 1);
  const CObject3D* a = World(0);
  // Known answers of the single-precision snap (numpy float32).
  const float x[3] = {-6.637535989284515e-06f, 0.2999958097934723f, 0.9999912977218628f};
  const float z[3] = {-2.000046491622925f, 0.6998982429504395f, 4.999938011169434f};
  for (int v = 0; v < 3; ++v) {
    EXPECT_NEAR(a->Vertices[v].Stok.x, x[v], 1e-6) << v;
    EXPECT_NEAR(a->Vertices[v].Stok.z, z[v], 1e-6) << v;
    EXPECT_EQ(a->Vertices[v].Stok.y, 2.0f) << v;
  }
  ExpectOnGrid({a->Vertices[0].Stok.x, a->Vertices[1].Stok.x, a->Vertices[2].Stok.x}, -0.005, 1.005);
  ExpectOnGrid({a->Vertices[0].Stok.z, a->Vertices[1].Stok.z, a->Vertices[2].Stok.z}, -2.035, 5.035);
  const CObject3D* k = Added(0);
  EXPECT_EQ(k->Vertices[1].Stok.x, 0.3f);  // the base positions of a keyed object stay
  for (int key = 0; key < 2; ++key) {
    const double s = key + 1.0;
    std::vector<float> xs;
    for (int v = 0; v < 3; ++v) xs.push_back(k->Keys[key][v].Stok.x);
    EXPECT_NE(xs[1], 0.3f * (float)s);
    ExpectOnGrid(xs, -0.005 * s, 1.005 * s);
  }
  EXPECT_EQ(Tooltip(), "");
}

// A spike of three faces on four corners; unwelded, each face has corners of its own.
CObject3D* Spike(bool welded) {
  const std::vector<CVector> p = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {0.5f, 0.5f, 0.5f}};
  const std::vector<std::vector<int>> faces = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}};
  if (welded) return Mesh("spike", p, faces);
  std::vector<CVector> corners;
  std::vector<std::vector<int>> own;
  for (const auto& f : faces) {
    own.push_back({(int)corners.size(), (int)corners.size() + 1, (int)corners.size() + 2});
    for (int c : f) corners.push_back(p[(size_t)c]);
  }
  return Mesh("spike", corners, own);
}

TEST_F(RemodelCommands, UndoRows) {
  // On the spike the Delaunay re-meshing grows no face and gives its welded copy.
  const struct {
    int id;
    bool spike;
  } rows[] = {{57286, true}, {16287, false}, {16235, false}, {16300, false}, {16300, true}};
  for (const auto& row : rows) {
    const int id = row.id;
    SCOPED_TRACE(std::to_string(id) + (row.spike ? " spike" : " ball"));
    Reset();
    AddWorld(Box("floor", 2, 1));
    if (row.spike)
      AddWorld(id == 57286 ? Spike(true) : Spike(false));
    else
      AddWorld(Ball("ball"));
    Scene.Focus = 1;
    Scene.FocusOld = 0;
    UndoRow(id);
  }
}

TEST_F(RemodelCommands, AWeldedCopyOfAWeldedMeshChangesNothingKept) {
  // No face grown on a spike already welded: its welded copy takes its place,
  // the scene saves as it did and no record is kept, so the undo after it
  // takes back the step before.
  AddWorld(Box("floor", 2, 1));
  AddWorld(Spike(true));
  Scene.Focus = 1;
  const float x = Scene.World[1]->Coo.x;
  Run(40045);
  ASSERT_EQ(nb_Undo, 1);
  ASSERT_NE(Scene.World[1]->Coo.x, x);
  const std::vector<unsigned char> before = Save("before.qel");
  CObject3D* source = Scene.World[1];
  Run(16300);
  EXPECT_NE(Scene.World[1], source);
  EXPECT_EQ(Scene.World[1]->nFaces, 3);
  EXPECT_EQ(Save("after.qel"), before);
  UndoStep();
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_EQ(Scene.World[1]->Coo.x, x);
}

}  // namespace
