// The 3 x 3 tiling into added objects and the grounding of impostors, on the
// editor's scene.
#include "modelling/scene/scenecuts.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <vector>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace scenecuts_cases {

// A flat grid in y = 0 over x 0..3 and z 0..6 of n x n cells, each cell two
// triangles wound one way; every face tagged.
CObject3D* FlatGrid(int n) {
  CObject3D* o = new CObject3D;
  std::vector<CVector> p;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) p.push_back({3.0f * i / n, 0, 6.0f * j / n});
  std::vector<Tri> tris;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      tris.push_back({a, c, b});
      tris.push_back({a, d, c});
    }
  Build(*o, p, tris);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 5;
  o->Coo.Init(10, 7, -4);
  o->Rot.Init(0, 30, 0);
  return o;
}

double TileArea(const CObject3D& o) {
  double s = 0;
  for (int i = 0; i < o.nFaces; ++i) s += Winding(o, o.Faces[i]).Norme() * 0.5;
  return s;
}

class Cut3x3Test : public ::testing::Test {
 protected:
  void TearDown() override {
    Scene.CurrentType = 0;
    EmptyScene(&Scene);
  }
};

TEST_F(Cut3x3Test, NineEqualTilesLoweredAndScaled) {
  struct Case {
    float dimx, dimz;
    int status;
  } cases[] = {{3, 6, 0}, {6, 3, 0}, {3, 6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dimx + 10 * c.status);
    EmptyScene(&Scene);
    Scene.CurrentType = 4;
    HeapObj src;
    DeleteObject(src.o);
    src.o = FlatGrid(5);  // cut lines x = 1, 2 and z = 2, 4 cross the cells
    src->Status = c.status;
    const float upward = WindingNormal(*src.o, src->Faces[0]).y;
    ASSERT_EQ(Cutting3x3VerticalPlanes(src.o, 0, 0, c.dimx, c.dimz, 2.5f), 9);
    ASSERT_EQ(Scene.nbAdded, 9);
    const float sx = c.dimx / 3, sz = c.dimz / 6;
    double area = 0;
    for (int k = 0; k < 9; ++k) {
      SCOPED_TRACE(k);
      const CObject3D* t = Scene.Added[k];
      ASSERT_TRUE(t);
      // Rows of low z first, low x first within a row.
      const int row = k / 3, column = k % 3;
      CVector lo, hi;
      Box(Scene.Added[k], lo, hi);
      EXPECT_NEAR(lo.x, column * sx, 1e-5);
      EXPECT_NEAR(hi.x, (column + 1) * sx, 1e-5);
      EXPECT_NEAR(lo.z, 2 * row * sz, 1e-5);
      EXPECT_NEAR(hi.z, 2 * (row + 1) * sz, 1e-5);
      area += TileArea(*t);
      EXPECT_EQ(t->Coo.x, 10.0f);
      EXPECT_EQ(t->Coo.y, 7.0f - 2.5f);
      ExpectEq(t->Rot, {0, 0, 0}, "Rot");
      EXPECT_EQ(t->Status, 2);
      EXPECT_EQ(t->Status2, 2);
      EXPECT_EQ(t->Layer, 4);
      EXPECT_EQ(t->Modified, 1);
      for (int f = 0; f < t->nFaces; ++f) {
        EXPECT_EQ(t->Faces[f].tag2, 0);
        // A corner that lies on a later plane (the grid's diagonal passes
        // through the lines' crossings) leaves a face without area.
        if (Winding(*t, t->Faces[f]).Norme() < 1e-6f) continue;
        // Turned over for an object of non-zero Status; normals made.
        const float y = WindingNormal(*t, t->Faces[f]).y;
        EXPECT_GT(y * upward * (c.status ? -1 : 1), 0.99f) << f;
        EXPECT_NEAR(t->Faces[f].Norm.Norme(), 1.0f, 1e-4) << f;
      }
    }
    EXPECT_NEAR(area, 18 * sx * sz, 1e-4) << "the tiles cover the object";
    EXPECT_EQ(src->nFaces, 50) << "the source is left as it was";
    EXPECT_EQ(src->Coo.y, 7.0f);
  }
}

TEST_F(Cut3x3Test, BordersWidenTheGridAndEmptyCellsAreSkipped) {
  // Borders of 12 and 24 put the lines at x = -1, 4 and z = -2, 8: every part
  // falls in the middle cell.
  HeapObj src;
  DeleteObject(src.o);
  src.o = FlatGrid(2);
  ASSERT_EQ(Cutting3x3VerticalPlanes(src.o, 12, 24, 3, 6, 0), 1);
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_NEAR(TileArea(*Scene.Added[0]), 18, 1e-4);
}

TEST_F(Cut3x3Test, RefusedBeforeAnythingIsAppended) {
  struct Case {
    const char* name;
    std::function<CObject3D*()> make;
    int added;  // the table's count before the cut
    int want;
  } cases[] = {
      {"null object", [] { return (CObject3D*)nullptr; }, 0, -1},
      {"no vertices", [] { return new CObject3D; }, 0, -1},
      {"no depth",
       [] {
         CObject3D* o = new CObject3D;
         Build(*o, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, {{0, 1, 2}});
         return o;
       },
       0, -1},
      {"no width",
       [] {
         CObject3D* o = new CObject3D;
         Build(*o, {{2, 0, 0}, {2, 0, 1}, {2, 1, 1}}, {{0, 1, 2}});
         return o;
       },
       0, -1},
      {"corner outside the vertices",
       [] {
         CObject3D* o = FlatGrid(2);
         o->Faces[3].v1 = o->nVertices;
         return o;
       },
       0, -1},
      {"eight free slots", [] { return FlatGrid(2); }, SCENE_OBJECTS - 8, -1},
      {"nine free slots", [] { return FlatGrid(2); }, SCENE_OBJECTS - 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyScene(&Scene);
    Scene.nbAdded = c.added;
    CObject3D* o = c.make();
    EXPECT_EQ(Cutting3x3VerticalPlanes(o, 0, 0, 3, 6, 1), c.want);
    EXPECT_EQ(Scene.nbAdded, c.added + (c.want > 0 ? c.want : 0));
    DeleteObject(o);
  }
}

// A 20 x 20 terrain looking up, in y = 0 of its own space, placed at height y.
CObject3D* Terrain(float y) {
  CObject3D* o = new CObject3D;
  Build(*o, {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {{0, 1, 2}, {0, 2, 3}});
  o->Coo.Init(0, y, 0);
  return o;
}

// A box over x, z in -0.5 .. 0.5 and y from lo to hi, placed at p, standing
// for added object impostor (-1: none).
CObject3D* Standing(float lo, float hi, CVector p, int impostor) {
  CObject3D* o = new CObject3D;
  Build(*o, {{-0.5f, lo, -0.5f}, {0.5f, lo, -0.5f}, {0.5f, hi, 0.5f}}, {{0, 1, 2}});
  o->Coo = p;
  o->Impostor = impostor;
  return o;
}

class GroundTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TOGGLE_ADDED = 0;
    TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    EmptyScene(&Scene);
  }
  static void AddWorld(CObject3D* o) { Scene.World[Scene.nbWorld++] = o; }
  static void AddAdded(CObject3D* o) { Scene.Added[Scene.nbAdded++] = o; }
};

TEST_F(GroundTest, AnImpostorLandsWithItsReferenceTopOnTheCurrentTerrain) {
  // Added 1 is the object (top at local y 2) that added 0 stands for; the
  // impostor's own top is 0.5. Its radius reaches below the terrain at 3.
  struct Case {
    const char* name;
    CVector at;
    int impostor;
    float y;
  } cases[] = {
      {"over the terrain", {1, 3.5f, 1}, 1, 3 - 2.0f},
      {"nothing below", {50, 3.5f, 1}, 1, 3.5f + 1000 - 2.0f},
      {"reference outside the table", {1, 3.5f, 1}, 7, 3 - 0.5f},
      {"plain object", {1, 3.5f, 1}, -1, 3 - 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyScene(&Scene);
    AddWorld(Terrain(3));
    Scene.Focus = 0;
    AddAdded(Standing(-0.5f, 0.5f, c.at, c.impostor));
    AddAdded(Standing(-1, 2, {0, 0, 0}, -1));
    ResetToGround(Scene.Added[0]);
    EXPECT_EQ(Scene.Added[0]->Coo.y, c.y);
    EXPECT_EQ(Scene.Added[0]->Coo.x, c.at.x);
    EXPECT_EQ(Scene.Added[1]->Coo.y, 0.0f);
  }
  // A reference without vertices has no top: the impostor stays.
  EmptyScene(&Scene);
  AddWorld(Terrain(3));
  AddAdded(Standing(-0.5f, 0.5f, {1, 3.5f, 1}, 1));
  AddAdded(new CObject3D);
  ResetToGround(Scene.Added[0]);
  EXPECT_EQ(Scene.Added[0]->Coo.y, 3.5f);
  ResetToGround(nullptr);
}

TEST_F(GroundTest, TheNearestGroundAboveTheLowPointWins) {
  // Selected world objects 0 and 2 are the ground, in either order; 1 (the
  // nearest) is not selected.
  for (bool lowFirst : {false, true}) {
    SCOPED_TRACE(lowFirst);
    EmptyScene(&Scene);
    AddWorld(Terrain(lowFirst ? 3 : 5));
    AddWorld(Terrain(3.2f));
    AddWorld(Terrain(lowFirst ? 5 : 3));
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    AddAdded(Standing(-0.5f, 0.5f, {1, 3.5f, 1}, -1));
    ResetToGround(Scene.Added[0]);
    EXPECT_EQ(Scene.Added[0]->Coo.y, 3 - 0.5f);
  }
}

TEST_F(GroundTest, AllImpostorsAndTheirObjectsOfTheTable) {
  struct Case {
    const char* name;
    int toggleAdded, selection, focus;
    std::vector<int> selected;  // WorldObjectSelected
    std::vector<float> y;       // each added object afterwards
  } cases[] = {
      // World 0 is the ground; added 0 stands for 1, 3 for an index outside
      // the table, 2 is a plain object.
      {"current world object", 0, 0, 0, {}, {3 - 2.0f, 3 - 2.0f, 3.5f, 3 - 0.5f}},
      {"selection: the flags skip added objects too", 0, 1, 0, {0}, {3.5f, 3 - 2.0f, 3.5f, 3 - 0.5f}},
      // Added 2 is the ground and stays; the others have nothing below
      // except it.
      {"current added object", 1, 0, 2, {}, {3 - 2.0f, 3 - 2.0f, 3, 3 - 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyScene(&Scene);
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    AddWorld(Terrain(3));
    AddAdded(Standing(-0.5f, 0.5f, {1, 3.5f, 1}, 1));
    AddAdded(Standing(-1, 2, {2, 3.5f, 2}, -1));
    AddAdded(c.toggleAdded ? Terrain(3) : Standing(-0.5f, 0.5f, {3, 3.5f, 3}, -1));
    AddAdded(Standing(-0.5f, 0.5f, {-1, 3.5f, -1}, 9));
    TOGGLE_ADDED = c.toggleAdded;
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = c.focus;
    for (int i : c.selected) WorldObjectSelected[i] = 1;
    ResetToGround();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Scene.Added[i]->Coo.y, c.y[i]) << i;
  }
  // An empty added table: nothing to do.
  EmptyScene(&Scene);
  ResetToGround();
  EXPECT_EQ(Scene.nbAdded, 0);
}

}  // namespace scenecuts_cases
