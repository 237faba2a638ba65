// The ADD lines: each primitive built by its generator from the line's words in
// order, with its kind, placement, bevel, group and selection; bank copies; the
// capacity refusal; hostile numbers.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>  // Required for: sscanf()

#include <functional>
#include <string>

#include "editor/state/editlog.h"
#include "editor/core/undo/keywords.h"
#include "stl_orientation.h"
#include "textcommands_fixture.h"

namespace {

using namespace textcommands_test;

class Primitives : public LinesTest {
 protected:
  CObject3D* Last() { return Scene.nbWorld > 0 ? Scene.World[Scene.nbWorld - 1] : nullptr; }
};

CObject3D* Made(const std::function<void(CObject3D*)>& build) {
  CObject3D* o = new CObject3D;
  build(o);
  return o;
}

TEST_F(Primitives, EachRowCallsItsGeneratorWithTheWordsInOrder) {
  const struct {
    const char* line;
    int kind;
    bool keepsGroup;
    std::function<void(CObject3D*)> build;
  } cases[] = {
      {"ADD CUBE 2 3 4", 0, false, [](CObject3D* o) { o->Cube2(2, 3, 4); }},
      {"ADD CYLINDER 3 1 8", 0, false, [](CObject3D* o) { o->Cylindre2pair(3, 1, 8); }},
      {"ADD TUNNEL 4 4 2 8", 0, true, [](CObject3D* o) { o->Tunnel(4, 4, 2, 8); }},
      {"ADD TUNNEL 4 4 2 8 1", 0, true, [](CObject3D* o) { o->Tunnel2(4, 4, 2, 8); }},
      {"ADD STAIRS1 8 4 4 4 8 -1 0", 0, false, [](CObject3D* o) { o->Escalier(8, 4, 4, 4, 8, -1, 0); }},
      {"ADD STAIRS2 8 4 4 4 8 -1 0", 0, false, [](CObject3D* o) { o->Escalier(8, 4, 4, 4, 8, -1, 0); }},
      {"ADD STAIRS2 8 4 4 4 8 3 11.25", 0, false, [](CObject3D* o) { o->Escalier(8, 4, 4, 4, 8, 3, 11.25f); }},
      {"ADD SPHERE 3 16", 1, false, [](CObject3D* o) { o->OpenSphere(3, 16); }},
      {"ADD GRID 8 6 4", 2, false, [](CObject3D* o) { o->Grid(8, 6, 4); }},
      {"ADD SPHERETRI 2 8", 1, false, [](CObject3D* o) { o->OpenSphereTri(2, 8); }},
      // The enviro sphere as its creation command builds it.
      {"ADD ENVIRO 50", 1, false, [](CObject3D* o) { o->OpenSphere3(50, 32), o->InverseOrientation(); }},
      {"ADD CONE 4 2 12", 1, false, [](CObject3D* o) { o->Cone(4, 2, 24), o->InverseOrientation(); }},
      {"ADD TORUS 4 1 16", 1, false, [](CObject3D* o) { o->Tore(4, 1, 16); }},
      {"ADD CUBE 1.5 2.25 -3 ignored words", 0, false, [](CObject3D* o) { o->Cube2(1.5f, 2.25f, -3); }},
  };
  Scene.CurrentGroup = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const int before = Scene.nbWorld;
    EXPECT_EQ(Run(c.line), 1);
    ASSERT_EQ(Scene.nbWorld, before + 1);
    CObject3D* o = Last();
    CObject3D* expected = Made(c.build);
    ExpectSameMesh(o, expected);
    DeleteObject(expected);
    EXPECT_EQ(o->Status, c.kind);
    EXPECT_EQ(o->Layer, c.keepsGroup ? 0 : 2);
    EXPECT_EQ(o->Rot.x, 0);
    EXPECT_EQ(o->Rot.y, 0);
    EXPECT_EQ(o->Rot.z, 0);
    for (int f = 0; f < o->nFaces; ++f) ASSERT_TRUE(o->Faces[f].tag == 0 && o->Faces[f].tag2 == 0) << f;
    for (int v = 0; v < o->nVertices; ++v) ASSERT_EQ(o->Vertices[v].tag, 0) << v;
    EXPECT_EQ(Scene.Focus, before);
  }
}

// The prism and the arc as their creation commands build them: welded and
// merged (the arc from its copy, then turned over).
TEST_F(Primitives, PrismAndArcAreWeldedAndMerged) {
  ASSERT_EQ(Run("ADD PRISM 2 3"), 1);
  CObject3D prism;
  prism.Prism(2, 3);
  CObject3D* expected = prism.OptimizeMeshBoolean();
  prism.Free();
  ExpectSameMesh(Last(), expected);
  DeleteObject(expected);
  ASSERT_EQ(Run("ADD ARC 4 0.5 8"), 1);
  CObject3D arc;
  arc.Arc(4, 0.5f, 8);
  CObject3D* copy = arc.Duplicate2();
  arc.Free();
  expected = copy->OptimizeMeshBoolean();
  DeleteObject(copy);
  expected->InverseOrientation();
  ExpectSameMesh(Last(), expected);
  DeleteObject(expected);
}

// The line the editor logs for each primitive row replays into one object of its kind.
TEST_F(Primitives, LoggedLinesReplay) {
  const int kinds[] = {-1, 0, 0, 0, 0, 0, 1, 2, 0, 1, 1, 1, 1, 1, 1};
  for (int row = 1; row <= 14; ++row) {
    const std::string line = script_log(row, "");
    SCOPED_TRACE(line);
    const int before = Scene.nbWorld;
    EXPECT_EQ(Run(line.c_str()), 1);
    ASSERT_EQ(Scene.nbWorld, before + 1);
    EXPECT_EQ(Last()->Status, kinds[row]);
    EXPECT_GT(Last()->nFaces, 0);
  }
  MemoryStrReset();
}

TEST_F(Primitives, TunnelVariantsDiffer) {
  CObject3D* a = Made([](CObject3D* o) { o->Tunnel(4, 4, 2, 8); });
  CObject3D* b = Made([](CObject3D* o) { o->Tunnel2(4, 4, 2, 8); });
  const bool same = a->nVertices == b->nVertices && a->nFaces == b->nFaces;
  EXPECT_FALSE(same && memcmp(a->Faces, b->Faces, sizeof(CFace) * a->nFaces) == 0);
  DeleteObject(a);
  DeleteObject(b);
}

TEST_F(Primitives, CubeSizesAreItsSides) {
  ASSERT_EQ(Run("ADD CUBE 2 3 4"), 1);
  CVector lo, hi;
  Box(Last(), lo, hi);
  EXPECT_FLOAT_EQ(hi.x - lo.x, 2);
  EXPECT_FLOAT_EQ(hi.y - lo.y, 3);
  EXPECT_FLOAT_EQ(hi.z - lo.z, 4);
}

TEST_F(Primitives, ArcAndHalfPipeMakeObjectsOfKind1) {
  for (const char* line : {"ADD ARC 4 1 8", "ADD HALFPIPE 2 8"}) {
    SCOPED_TRACE(line);
    const int before = Scene.nbWorld;
    EXPECT_EQ(Run(line), 1);
    ASSERT_EQ(Scene.nbWorld, before + 1);
    EXPECT_EQ(Last()->Status, 1);
    EXPECT_GT(Last()->nFaces, 0);
  }
}

TEST_F(Primitives, AddCubeSelectsTheNewWorldObject) {
  MakeScene(2, 0);
  Scene.Focus = 1;
  EXPECT_EQ(Run("ADD CUBE 2 2 2"), 1);
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(Scene.FocusOld, 1);
  EXPECT_EQ(Scene.World[2]->Status, 0);
  EXPECT_EQ(Scene.World[2]->Modified, 1);
  // Placed at the current object (placement mode 0).
  EXPECT_FLOAT_EQ(Scene.World[2]->Coo.x, 1);
  EXPECT_FLOAT_EQ(Scene.World[2]->Coo.y, 0);
}

TEST_F(Primitives, PlacementFollowsTheGeneratorSettings) {
  // A box 1 x 4 x 1 turned a quarter about x: its world box is 1 high.
  Scene.World[0] = Made([](CObject3D* o) { o->Cube2i(1, 4, 1); });
  Scene.World[0]->Coo = CVector{2, 10, -1};
  Scene.World[0]->Rot = CVector{90, 0, 0};
  Scene.nbWorld = 1;
  const struct {
    int application, dy;
    float y;
  } cases[] = {{0, 3, 10}, {1, 0, 10.5f}, {1, 3, 9.5f}, {2, 3, 10.5f}, {2, -3, 8.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.application * 100 + c.dy);
    PGEdit.application = c.application;
    PGEdit.dy = c.dy;
    Scene.Focus = 0;
    ASSERT_EQ(Run("ADD CUBE 1 1 1"), 1);
    EXPECT_NEAR(Last()->Coo.x, 2, 1e-5f);
    EXPECT_NEAR(Last()->Coo.y, c.y, 1e-5f);
    EXPECT_NEAR(Last()->Coo.z, -1, 1e-5f);
  }
  // The reference object keeps its world box.
  EXPECT_NEAR(Scene.World[0]->Maxi.y, 10.5f, 1e-5f);
  EXPECT_NEAR(Scene.World[0]->Mini.z, -3, 1e-5f);
  // Without a current object the origin.
  Scene.Focus = -1;
  ASSERT_EQ(Run("ADD CUBE 1 1 1"), 1);
  EXPECT_EQ(Last()->Coo.y, 0);
}

// How many faces of o look away from its centre: the engine's face normal points
// along (C - A) x (B - A).
int FacesOutward(const CObject3D* o) {
  CVector centre{0, 0, 0};
  for (int v = 0; v < o->nVertices; ++v) centre = centre + o->Vertices[v].Stok;
  centre = centre / (float)o->nVertices;
  int out = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const CVector a = o->Vertices[face.v0].Stok, b = o->Vertices[face.v1].Stok, c = o->Vertices[face.v2].Stok;
    const CVector u = c - a, w = b - a;
    const CVector n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    const CVector m = (a + b + c) / 3.0f - centre;
    out += n.x * m.x + n.y * m.y + n.z * m.z > 0;
  }
  return out;
}

// Kind 0 is drawn as its faces are wound, the other kinds turned over: a cube is
// seen from outside when added, after SETPLAIN and after SETEMPTY again.
TEST_F(Primitives, TheAddedCubeIsSeenFromOutsideThroughTheKindChanges) {
  ASSERT_EQ(Run("ADD CUBE 2 3 4"), 1);
  CObject3D* cube = Last();
  ASSERT_EQ(cube->nFaces, 12);
  EXPECT_EQ(cube->Status, 0);
  EXPECT_EQ(FacesOutward(cube), 12);
  // Its STL export as assimp reads it: facets wound about their normals, which
  // leave the box, and a positive volume.
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the export: apt-get install assimp-utils";
  EXPECT_EQ(StlOrientation(cube), "12 12 12 24.000\n");
  ASSERT_EQ(Run("SETPLAIN"), 1);
  EXPECT_EQ(cube->Status, 1);
  EXPECT_EQ(FacesOutward(cube), 0) << "drawn turned over, it shows its inside";
  EXPECT_EQ(StlOrientation(cube), "12 12 12 24.000\n") << "exported as it is seen";
  ASSERT_EQ(Run("SETEMPTY"), 1);
  EXPECT_EQ(cube->Status, 0);
  EXPECT_EQ(FacesOutward(cube), 12);
}

// ADD SPHERE makes a sphere wound inward at kind 1, drawn turned over: seen
// from outside, and exported so. Its STL as assimp reads it: every facet wound
// about its normal, which leaves the sphere, and the volume of a sphere of
// radius 3 in 16 x 16 faces (a little under 4/3 pi 27).
TEST_F(Primitives, TheAddedSphereExportsAsItIsSeen) {
  ASSERT_EQ(Run("ADD SPHERE 3 16"), 1);
  CObject3D* sphere = Last();
  EXPECT_EQ(sphere->Status, 1);
  EXPECT_EQ(FacesOutward(sphere), 0);
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the export: apt-get install assimp-utils";
  const std::string read = StlOrientation(sphere);
  int facets = -1, agree = -1, outward = -1;
  double volume = 0;
  ASSERT_EQ(sscanf(read.c_str(), "%d %d %d %lf", &facets, &agree, &outward, &volume), 4) << read;
  EXPECT_EQ(facets, sphere->nFaces);
  EXPECT_EQ(agree, facets);
  EXPECT_EQ(outward, facets);
  const double ball = 4.0 / 3.0 * M_PI * 27.0;
  EXPECT_GT(volume, 0.95 * ball);
  EXPECT_LT(volume, ball);
}

TEST_F(Primitives, AddedModeBuildsInTheWorldTablePlacedByTheAddedObject) {
  MakeScene(1, 2);
  TOGGLE_ADDED = 1;
  Scene.Focus = 1;
  EXPECT_EQ(Run("ADD SPHERE 3 16"), 1);
  EXPECT_EQ(Scene.nbAdded, 2);
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(Scene.Focus, 1);  // the new world object's index, the added table staying active
  EXPECT_EQ(Scene.FocusOld, 1);
  EXPECT_FLOAT_EQ(Scene.World[1]->Coo.x, 1);
  EXPECT_FLOAT_EQ(Scene.World[1]->Coo.y, 10);
  EXPECT_EQ(Scene.World[1]->Status, 1);
}

TEST_F(Primitives, BevelSwitch) {
  CObject3D* plainCube = Made([](CObject3D* o) { o->Cube2(2, 2, 2); });
  ASSERT_EQ(Run("STYLE2"), 1);
  EXPECT_EQ(PGActif.style, 1);
  ASSERT_EQ(Run("ADD CUBE 2 2 2"), 1);
  EXPECT_GT(Last()->nFaces, plainCube->nFaces);  // bevelled edges and corners
  EXPECT_EQ(Last()->Status, 0);

  // The rows with resets end at kind 0 where they stand, without face tags.
  ASSERT_EQ(Run("ADD TORUS 4 1 16"), 1);
  CObject3D* torus = Last();
  EXPECT_EQ(torus->Status, 0);
  EXPECT_EQ(torus->Rot.x, 0);
  for (int f = 0; f < torus->nFaces; ++f) ASSERT_EQ(torus->Faces[f].tag2, 0);

  // Tunnels and the enviro sphere never bevel.
  const struct {
    const char* line;
    std::function<void(CObject3D*)> build;
  } never[] = {
      {"ADD ENVIRO 50", [](CObject3D* o) { o->OpenSphere3(50, 32), o->InverseOrientation(); }},
      {"ADD TUNNEL 4 4 2 8", [](CObject3D* o) { o->Tunnel(4, 4, 2, 8); }},
  };
  for (const auto& c : never) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Run(c.line), 1);
    CObject3D* expected = Made(c.build);
    ExpectSameMesh(Last(), expected);
    DeleteObject(expected);
  }

  ASSERT_EQ(Run("STYLE1"), 1);
  ASSERT_EQ(Run("ADD CUBE 2 2 2"), 1);
  ExpectSameMesh(Last(), plainCube);
  DeleteObject(plainCube);
}

TEST_F(Primitives, BankCopies) {
  EXPECT_EQ(Run("ADD OBJ3"), 1);  // slot 2 empty
  EXPECT_EQ(Scene.nbWorld, 0);
  CObject3D* bank = Cube(2);
  bank->Layer = 3;
  for (int f = 0; f < bank->nFaces; ++f) bank->Faces[f].nT = 7;
  Bank_Object[1] = bank;
  Scene.CurrentGroup = 1;
  EXPECT_EQ(Run("ADD OBJ2"), 1);
  ASSERT_EQ(Scene.nbWorld, 1);
  CObject3D* copy = Scene.World[0];
  EXPECT_NE(copy, bank);
  ExpectSameMesh(copy, bank);
  EXPECT_EQ(copy->Layer, 3);  // the copy keeps its group
  EXPECT_EQ(copy->Status, 0);
  for (int f = 0; f < copy->nFaces; ++f) ASSERT_EQ(copy->Faces[f].nT, 0);
  EXPECT_EQ(Scene.Focus, 0);
}

TEST_F(Primitives, FullWorldTableRefuses) {
  Scene.nbWorld = SCENE_OBJECTS;  // empty slots are enough to fill the count
  Scene.Focus = 3;
  EXPECT_EQ(Run("ADD CUBE 1 1 1"), 1);
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
  EXPECT_EQ(Scene.Focus, 3);
  EXPECT_STREQ(str_Attention, "Number of -World Objects- is overpassed.");
  Scene.nbWorld = 0;
}

TEST_F(Primitives, HostileNumbersMakeSafeObjects) {
  const char* lines[] = {
      "ADD SPHERE 1 -5",
      "ADD GRID 1e30 nan -3",
      "ADD CONE 1 1 2147483647",
      "ADD TORUS 1 1 -2147483648",
      "ADD CYLINDER inf 1 99999999999",
      "ADD STAIRS1 1 1 1 1 100000000 1 1",
      "ADD TUNNEL 1 1 1 -1 1",
      "ADD ARC 0 0 0",
      "ADD HALFPIPE -1 0",
      "ADD SPHERETRI 1e38 0",
      "ADD CUBE",
      "ADD PRISM 0x1p3 -0",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const int before = Scene.nbWorld;
    // Refused with a message, or a safe object.
    str_Attention[0] = 0;
    const int result = Run(line);
    EXPECT_EQ(result == 0, script_refused());
    EXPECT_EQ(result == 0, str_Attention[0] != 0);
    EXPECT_LE(Scene.nbWorld, before + (result == 0 ? 0 : 1));
    if (Scene.nbWorld == before) continue;
    const CObject3D* o = Last();
    for (int i = 0; i < o->nVertices; ++i)
      ASSERT_TRUE(isfinite(o->Vertices[i].Stok.x) && isfinite(o->Vertices[i].Stok.y) &&
                  isfinite(o->Vertices[i].Stok.z));
    for (int f = 0; f < o->nFaces; ++f) ASSERT_TRUE(FaceCornersValid(*o, o->Faces[f]));
  }
}

// Numbers that make no primitive are refused with the line and why; the
// logged forms, negative stair words and a missing tunnel variant among them, run.
TEST_F(Primitives, OutOfRangeNumbersAreRefusedWithTheLine) {
  const struct {
    const char* line;
    const char* said;  // null: the object is made
  } cases[] = {
      {"ADD SPHERE 3 -4", "ADD SPHERE 3 -4: these numbers make no faces"},
      {"ADD CUBE -5 1e30 nan", "ADD CUBE -5 1e30 nan: 1e30 is past the largest size, 1000000"},
      {"ADD CUBE 2 nan 2", "ADD CUBE 2 nan 2: nan is not a number"},
      {"ADD CYLINDER 3 1 many", "ADD CYLINDER 3 1 many: many is not a number"},
      {"ADD ENVIRO -2000000", "ADD ENVIRO -2000000: -2000000 is past the largest size, 1000000"},
      {"ADD STAIRS1 8.000 4.000 4.000 2.000 8 -1.000 0.000", nullptr},
      {"ADD TUNNEL 4 4 2 8", nullptr},
      {"ADD CUBE 2 2", nullptr},
      {"ADD SPHERE 1000000 8", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const int before = Scene.nbWorld, focus = Scene.Focus;
    str_Attention[0] = 0;
    const int result = Run(c.line);
    if (c.said) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(script_refused());
      EXPECT_STREQ(str_Attention, c.said);
      EXPECT_EQ(Scene.nbWorld, before);
      EXPECT_EQ(Scene.Focus, focus);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_FALSE(script_refused());
      EXPECT_EQ(Scene.nbWorld, before + 1);
    }
  }
}

}  // namespace
