// Metaball objects: the balls and tubes made, the world table's capacity, the
// oriented box in world space, the conversion of selected objects and the
// fill of the current one (hand-counted grids), scaling and tag clearing.
#include "mesh/volumes/scene/metaballobjects.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/scaleobj.h"
#include "scene/qel.h"
#include "mesh_helpers.h"
#include "scene_tables.h"

namespace {

std::vector<std::pair<int, int>> undoSteps;
void RecordUndo(int id, int value) { undoSteps.emplace_back(id, value); }

// A box of the box builder, [lo, hi] in its own space, placed at coo with
// rotation rot in degrees.
CObject3D* MetaBox(CVector lo, CVector hi, CVector coo = {0, 0, 0}, CVector rot = {0, 0, 0}) {
  CObject3D* o = new CObject3D;
  o->CubeWorld(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
  o->Coo = coo;
  o->Rot = rot;
  return o;
}

// A box of the given half sizes about local point m whose oriented box is the
// box itself: each side is split along the diagonal joining corners of even
// parity, so that the corner scatter the fit sees is diagonal (the box
// builder's split is not, and tilts the fit).
CObject3D* FittedBox(CVector half, CVector m, CVector coo = {0, 0, 0}, CVector rot = {0, 0, 0}) {
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i)
    p.push_back(m + CVector{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z});
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  auto parity = [](int v) { return ((v & 1) + (v >> 1 & 1) + (v >> 2 & 1)) & 1; };
  std::vector<Tri> tris;
  for (const auto& q : quads) {
    if (parity(q[0]) == 0) {
      tris.push_back({q[0], q[2], q[1]});
      tris.push_back({q[0], q[3], q[2]});
    } else {
      tris.push_back({q[0], q[3], q[1]});
      tris.push_back({q[1], q[3], q[2]});
    }
  }
  CObject3D* o = new CObject3D;
  Build(*o, p, tris);
  o->Coo = coo;
  o->Rot = rot;
  return o;
}

// One object of the faces of all parts (each part released).
CObject3D* Joined(std::vector<CObject3D*> parts) {
  std::vector<CVector> points;
  std::vector<Tri> tris;
  for (CObject3D* part : parts) {
    const int first = (int)points.size();
    for (int i = 0; i < part->nVertices; ++i) points.push_back(part->Vertices[i].Stok);
    for (int i = 0; i < part->nFaces; ++i) {
      const CFace& f = part->Faces[i];
      tris.push_back({first + f.v0, first + f.v1, first + f.v2});
    }
    part->Free();
    delete part;
  }
  CObject3D* o = new CObject3D;
  Build(*o, points, tris);
  return o;
}

// A flat square at height y over [0, 1] x [0, 1].
CObject3D* Square(float y) {
  CObject3D* o = new CObject3D;
  Build(*o, {{0, y, 0}, {1, y, 0}, {1, y, 1}, {0, y, 1}}, {{0, 1, 2}, {0, 2, 3}});
  return o;
}

// The largest distance of a vertex from the object's origin.
float BallRadius(const CObject3D* o) {
  float r = 0;
  for (int i = 0; i < o->nVertices; ++i) r = fmaxf(r, o->Vertices[i].Stok.Norme());
  return r;
}

void ExpectNear(const CVector& got, const CVector& want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

class MetaballObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    undoSteps.clear();
    MetaballUndoHook = RecordUndo;
  }
  void TearDown() override {
    MetaballUndoHook = nullptr;
    EmptyScene();
  }
  // The conversion over the scene with the given mode and flags.
  int Convert(int selectionMode, int current = 0, int addedMode = 0, int treeEditMode = 0) {
    MetaballEditorState state;
    state.selectionMode = selectionMode;
    state.addedMode = addedMode;
    state.treeEditMode = treeEditMode;
    state.selected = selected;
    state.current = current;
    state.layer = 3;
    calc = 0;
    return MetaballsFromObjects(&Scene, state, &calc);
  }
  int selected[SCENE_OBJECTS] = {};
  int calc = 0;
};

TEST_F(MetaballObjects, BallsCarryTheirSignNameAndClearedFields) {
  const struct {
    int (*make)(QEL*, CVector, float, int);
    const char* name;
    int status;
  } cases[] = {{AddMetaBall, "BALL +", 666}, {SubMetaBall, "BALL -", 667}};
  for (const auto& c : cases) {
    const int before = Scene.nbWorld;
    undoSteps.clear();
    const int n = c.make(&Scene, CVector{1, 2, 3}, 0.75f, 5);
    ASSERT_EQ(n, before) << c.name;
    ASSERT_EQ(Scene.nbWorld, before + 1) << c.name;
    const CObject3D* o = Scene.World[n];
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->Name, c.name);
    EXPECT_EQ(o->Status, c.status) << c.name;
    EXPECT_EQ(o->Layer, 5) << c.name;
    ExpectNear(o->Coo, CVector{1, 2, 3}, 0, c.name);
    ExpectNear(o->Rot, CVector{0, 0, 0}, 0, c.name);
    EXPECT_NEAR(BallRadius(o), 0.75f, 1e-5f) << c.name;
    ASSERT_GT(o->nFaces, 0) << c.name;
    for (int i = 0; i < o->nVertices; ++i) {
      EXPECT_EQ(o->Vertices[i].tag, 0);
      EXPECT_EQ(o->Vertices[i].tag2, 0);
    }
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      EXPECT_EQ(f.tag | f.tag2 | f.ref | f.nT | f.nT2, 0) << c.name << " face " << i;
    }
    EXPECT_EQ(undoSteps, (std::vector<std::pair<int, int>>{{345, 0}})) << c.name;
  }
}

TEST_F(MetaballObjects, TubeIsTwoLinkedBallsEachItsOwnUndoStep) {
  Scene.World[0] = MetaBox({0, 0, 0}, {1, 1, 1});
  Scene.nbWorld = 1;
  ASSERT_EQ(AddMetaBallTube(&Scene, CVector{-1, 0, 0}, CVector{1, 0, 0}, 0.5f, 2), 1);
  ASSERT_EQ(Scene.nbWorld, 3);
  ExpectNear(Scene.World[1]->Coo, CVector{-1, 0, 0}, 0, "first end");
  ExpectNear(Scene.World[2]->Coo, CVector{1, 0, 0}, 0, "second end");
  EXPECT_EQ(Scene.World[2]->Status, 666);
  ASSERT_EQ(Scene.nbLinks, 1);
  const LinkRecord& link = Scene.Links[0];
  EXPECT_EQ(link.Parent, 1);
  ASSERT_EQ(link.nbChildren, 1);
  EXPECT_EQ(link.Children[0], 2);
  EXPECT_NE(link.IsWorld, 0);
  ExpectNear(link.Offsets[0], CVector{0, 0, 0}, 0, "offset");
  EXPECT_EQ(undoSteps, (std::vector<std::pair<int, int>>{{345, 0}, {345, 0}}));
}

// A full table takes nothing and no undo step; a tube needs room for both
// balls and for its link.
TEST_F(MetaballObjects, FullTablesTakeNothing) {
  const struct {
    const char* name;
    int count;
    int links;
    bool tube;
    int made;
  } cases[] = {
      {"ball into a full table", SCENE_OBJECTS, 0, false, 0},
      {"ball into the last entry", SCENE_OBJECTS - 1, 0, false, 1},
      {"tube with one entry left", SCENE_OBJECTS - 1, 0, true, 0},
      {"tube with two entries left", SCENE_OBJECTS - 2, 0, true, 2},
      {"tube with a full link table", 0, SCENE_LINKS, true, 0},
  };
  for (const auto& c : cases) {
    undoSteps.clear();
    Scene.nbWorld = c.count;
    Scene.nbLinks = c.links;
    for (int r = 0; r < c.links; ++r) Scene.Links[r].Parent = (short)(1000 + r), Scene.Links[r].nbChildren = 1;
    const int n = c.tube ? AddMetaBallTube(&Scene, CVector{0, 0, 0}, CVector{2, 0, 0}, 0.5f, 0)
                         : AddMetaBall(&Scene, CVector{0, 0, 0}, 0.5f, 0);
    EXPECT_EQ(n >= 0 ? Scene.nbWorld - c.count : 0, c.made) << c.name;
    EXPECT_EQ((int)undoSteps.size(), c.made) << c.name;
    EXPECT_EQ(Scene.nbLinks, c.links + (c.made == 2 ? 1 : 0)) << c.name;
    if (n < 0) {
      EXPECT_EQ(Scene.nbWorld, c.count) << c.name;
    }
    for (int i = c.count; i < Scene.nbWorld; ++i) {
      Scene.World[i]->Free();
      delete Scene.World[i];
      Scene.World[i] = nullptr;
    }
    Scene.nbWorld = 0;
    Scene.nbLinks = 0;
  }
}

// A box of half sizes (4, 1, 1) about local (1, 2, 3), turned 90 degrees about
// y and placed at (10, 0, 0): local x runs along world z, so the centre is at
// (-3, 2, 1) + (10, 0, 0) and the long half axis is 4 along z.
TEST_F(MetaballObjects, OrientedVectorsGiveTheBoxInWorldSpace) {
  CObject3D* o = FittedBox({4, 1, 1}, {1, 2, 3}, {10, 0, 0}, {0, 90, 0});
  CVector centre, axis[3];
  ASSERT_TRUE(OrientedVectors(o, &centre, &axis[0], &axis[1], &axis[2]));
  ExpectNear(centre, CVector{7, 2, 1}, 1e-4f, "centre");
  std::vector<CVector> got(axis, axis + 3);
  std::sort(got.begin(), got.end(), [](const CVector& a, const CVector& b) { return a.Norme() > b.Norme(); });
  EXPECT_NEAR(got[0].Norme(), 4, 1e-4f);
  EXPECT_NEAR(fabsf(got[0].z), 4, 1e-4f);
  EXPECT_NEAR(got[1].Norme(), 1, 1e-4f);
  EXPECT_NEAR(got[2].Norme(), 1, 1e-4f);
  for (int i = 0; i < o->nFaces; ++i) EXPECT_EQ(o->Faces[i].tag, 1);
  o->Free();
  delete o;

  CObject3D bad;
  bad.Init(3, 1);
  bad.Faces[0].Init(0, 1, 7);
  EXPECT_FALSE(OrientedVectors(&bad, &centre, nullptr, nullptr, nullptr));
  EXPECT_FALSE(OrientedVectors(nullptr, &centre, nullptr, nullptr, nullptr));
  bad.Free();
}

// The edge cases of the selection mode: a long box gives a linked tube, a
// short one and a cube one ball; a needle (no thickness) gives none.
TEST_F(MetaballObjects, SelectedObjectsBecomeBallsOrTubes) {
  const struct {
    const char* name;
    CVector half;  // (0, 0, 0): the needle
    int balls;
    float radius;
  } cases[] = {
      {"half sizes (4, 1, 1): tube", {4, 1, 1}, 2, 0.70711f},
      {"half sizes (2, 1.5, 1.5): one ball", {2, 1.5f, 1.5f}, 1, 1.06066f},
      {"cube of half size 1: one ball", {1, 1, 1}, 1, 0.70711f},
      {"needle without thickness: nothing", {0, 0, 0}, 0, 0},
  };
  const CVector C{3, -1, 2};
  for (const auto& c : cases) {
    EmptyScene();
    undoSteps.clear();
    if (c.half.x > 0) {
      Scene.World[0] = FittedBox(c.half, {0, 0, 0}, C);
    } else {
      Scene.World[0] = new CObject3D;
      Build(*Scene.World[0], {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{0, 1, 2}});
      Scene.World[0]->Coo = C;
    }
    Scene.World[1] = MetaBox({0, 0, 0}, {1, 1, 1});  // not selected
    Scene.nbWorld = 2;
    selected[0] = 1;
    EXPECT_EQ(Convert(1), c.balls) << c.name;
    EXPECT_EQ(calc, 1) << c.name;
    ASSERT_EQ(Scene.nbWorld, 2 + c.balls) << c.name;
    EXPECT_EQ((int)undoSteps.size(), c.balls) << c.name;
    for (int k = 2; k < Scene.nbWorld; ++k) {
      EXPECT_NEAR(BallRadius(Scene.World[k]), c.radius, 1e-4f) << c.name;
      EXPECT_EQ(Scene.World[k]->Layer, 3) << c.name;
    }
    if (c.balls == 1) ExpectNear(Scene.World[2]->Coo, C, 1e-4f, c.name);
    if (c.balls == 2) {
      CVector a = Scene.World[2]->Coo, b = Scene.World[3]->Coo;
      if (a.x > b.x) std::swap(a, b);
      ExpectNear(a, C - CVector{4, 0, 0}, 1e-4f, c.name);
      ExpectNear(b, C + CVector{4, 0, 0}, 1e-4f, c.name);
      ASSERT_EQ(Scene.nbLinks, 1);
      EXPECT_EQ(Scene.Links[0].Parent, 2);
      EXPECT_EQ(Scene.Links[0].Children[0], 3);
    }
  }
  selected[0] = 0;
}

TEST_F(MetaballObjects, SelectionReadsTheAddedTableInAddedMode) {
  Scene.Added[0] = MetaBox({-1, -1, -1}, {1, 1, 1}, {0, 5, 0});
  Scene.nbAdded = 1;
  Scene.World[0] = MetaBox({-1, -1, -1}, {1, 1, 1});
  Scene.nbWorld = 1;
  selected[0] = 1;
  EXPECT_EQ(Convert(1, 0, 1), 1);
  ASSERT_EQ(Scene.nbWorld, 2);
  ExpectNear(Scene.World[1]->Coo, CVector{0, 5, 0}, 1e-4f, "ball of the added box");
  selected[0] = 0;
  // Nothing selected: no ball, but the preview is asked again.
  EXPECT_EQ(Convert(1), 0);
  EXPECT_EQ(calc, 1);
}

TEST_F(MetaballObjects, SelectionIntoAFullTableMakesNothing) {
  Scene.World[0] = MetaBox({-4, -1, -1}, {4, 1, 1});
  Scene.nbWorld = SCENE_OBJECTS - 1;
  selected[0] = 1;
  EXPECT_EQ(Convert(1), 0);
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS - 1);
  EXPECT_EQ(Scene.nbLinks, 0);
  EXPECT_TRUE(undoSteps.empty());
  selected[0] = 0;
  Scene.nbWorld = 1;
}

// A 3 x 3 x 3 cube at (5, 2, -1): a 4 x 4 grid of columns 0.75 apart from
// (3.875, -2.125); every column is hit twice, so every column on the border,
// in column i = 2 or in row j = 2 gets one ball at the middle height y = 2.
// Only column (1, 1) gets none. Sizing: s = sy = 3 / 2, N = 15,
// 0.15 * 1.5 * 15 / sqrt(27) = 0.649519 times the radius 0.5.
TEST_F(MetaballObjects, FillOfACubeTakesTheBorderAndTheMiddleColumns) {
  Scene.World[0] = MetaBox({-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}, {5, 2, -1});
  Scene.nbWorld = 1;
  const float x[4] = {3.875f, 4.625f, 5.375f, 6.125f}, z[4] = {-2.125f, -1.375f, -0.625f, 0.125f};
  // i outer, j inner; (1, 1) is missing.
  const int columns[15][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 2}, {1, 3}, {2, 0},
                              {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};
  ASSERT_EQ(Convert(0), 15);
  EXPECT_EQ(calc, 1);
  ASSERT_EQ(Scene.nbWorld, 16);
  EXPECT_EQ(undoSteps.size(), 15u);
  for (int k = 0; k < 15; ++k) {
    const CObject3D* b = Scene.World[1 + k];
    ExpectNear(b->Coo, CVector{x[columns[k][0]], 2, z[columns[k][1]]}, 1e-4f, "ball");
    EXPECT_NEAR(BallRadius(b), 0.5f * 0.649519f, 1e-4f) << k;
    EXPECT_EQ(b->Status, 666);
  }
}

// Columns with three hits or more take a ball at the second-lowest and one at
// the second-highest height; a line through the box builder's diagonal edges
// still counts each crossing once. Each object spans [0, 1] in x and z, so
// the grid is 2 x 2 at 0.25 and 0.75, every column on the border.
TEST_F(MetaballObjects, FillHeightsFromTheHitsOfEachColumn) {
  const struct {
    const char* name;
    std::vector<CObject3D*> parts;
    std::vector<float> heights;  // per column, in order
    float radius;
  } cases[] = {
      // Hits 0, 1, 2, 3; sy = 3 / 2, N = 8: 0.15 * 1.5 * 8 / sqrt(11).
      {"two stacked boxes",
       {MetaBox({0, 0, 0}, {1, 1, 1}), MetaBox({0, 2, 0}, {1, 3, 1})},
       {1, 2},
       0.5f * 0.542720f},
      // Hits 0, 1, 2: both balls at 1; sy = 2 / 1, N = 8: 0.15 * 2 * 8 / sqrt(6).
      {"a box under a square", {MetaBox({0, 0, 0}, {1, 1, 1}), Square(2)}, {1, 1}, 0.5f * 0.979796f},
      // Two hits: the middle height; sy = 3 / 2, N = 4: 0.15 * 1.5 * 4 / sqrt(11).
      {"one tall box", {MetaBox({0, 0, 0}, {1, 3, 1})}, {1.5f}, 0.5f * 0.271360f},
  };
  for (const auto& c : cases) {
    EmptyScene();
    Scene.World[0] = Joined(c.parts);
    Scene.nbWorld = 1;
    const int per = (int)c.heights.size();
    ASSERT_EQ(Convert(0), 4 * per) << c.name;
    int k = 1;
    for (float cx : {0.25f, 0.75f})
      for (float cz : {0.25f, 0.75f})
        for (float y : c.heights) {
          ExpectNear(Scene.World[k]->Coo, CVector{cx, y, cz}, 1e-4f, c.name);
          EXPECT_NEAR(BallRadius(Scene.World[k]), c.radius, 1e-4f) << c.name;
          k++;
        }
  }
}

// A 3 x 0.5 x 3 box, under 1 unit high, keeps a finite step (the level
// divisor counts as 1): s = 0.75, N = 15, 0.15 * 0.75 * 15 / sqrt(18.25). Two
// boxes with a gap: the columns beside the empty one take balls.
TEST_F(MetaballObjects, FillOfThinAndBrokenObjects) {
  Scene.World[0] = MetaBox({-1.5f, 0, -1.5f}, {1.5f, 0.5f, 1.5f});
  Scene.nbWorld = 1;
  ASSERT_EQ(Convert(0), 15);
  for (int k = 1; k <= 15; ++k) {
    EXPECT_NEAR(Scene.World[k]->Coo.y, 0.25f, 1e-5f);
    EXPECT_NEAR(BallRadius(Scene.World[k]), 0.5f * 0.395014f, 1e-4f);
  }

  // x in [0, 1.5] and [2.5, 4] over z in [0, 3]: columns x = 0.4 ... 3.6 with
  // 0.8 steps, z = 0.375 ... 2.625; column 2 (x = 2.0) is empty, so in row
  // j = 1 the columns 1 and 3 take balls beside it.
  EmptyScene();
  Scene.World[0] = Joined({MetaBox({0, 0, 0}, {1.5f, 1, 3}), MetaBox({2.5f, 0, 0}, {4, 1, 3})});
  Scene.nbWorld = 1;
  ASSERT_EQ(Convert(0), 16);
  int k = 1;
  for (float cx : {0.4f, 1.2f, 2.8f, 3.6f})
    for (float cz : {0.375f, 1.125f, 1.875f, 2.625f})
      ExpectNear(Scene.World[k++]->Coo, CVector{cx, 0.5f, cz}, 1e-4f, "gap");
}

// The fill does nothing in the tree-edit mode, outside the table, on an
// empty slot or on a world object with a bone tree; objects without extent
// or without faces make no ball and take no sizing.
TEST_F(MetaballObjects, FillRefusals) {
  static char treeMark;
  CObject3D* point = new CObject3D;
  Build(*point, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}});
  CObject3D* noFaces = new CObject3D;
  Build(*noFaces, {{0, 0, 0}, {2, 2, 2}}, {});
  Scene.World[0] = MetaBox({0, 0, 0}, {1, 1, 1});
  Scene.World[2] = MetaBox({0, 0, 0}, {1, 1, 1});
  Scene.World[3] = point;
  Scene.World[4] = noFaces;
  Scene.nbWorld = 5;
  Scene.WorldTrees[2] = reinterpret_cast<CTree*>(&treeMark);
  const struct {
    const char* name;
    int current, treeEdit, calc;
  } cases[] = {{"tree-edit mode", 0, 1, 0},
               {"index below the table", -1, 0, 0},
               {"index past the table", 5, 0, 0},
               {"empty slot", 1, 0, 0},
               {"object with a bone tree", 2, 0, 0},
               {"all vertices at one point", 3, 0, 1},
               {"no faces", 4, 0, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(Convert(0, c.current, 0, c.treeEdit), 0) << c.name;
    EXPECT_EQ(calc, c.calc) << c.name;
    EXPECT_EQ(Scene.nbWorld, 5) << c.name;
  }
  EXPECT_TRUE(undoSteps.empty());
  Scene.WorldTrees[2] = nullptr;

  // A full table takes no ball and no undo step.
  Scene.nbWorld = SCENE_OBJECTS;
  EXPECT_EQ(Convert(0, 0), 0);
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
  EXPECT_TRUE(undoSteps.empty());
  Scene.nbWorld = 5;
}

TEST_F(MetaballObjects, ScaleObjScalesOnlyTheLocalPositions) {
  ASSERT_EQ(AddMetaBall(&Scene, CVector{4, 5, 6}, 0.5f, 0), 0);
  CObject3D* o = Scene.World[0];
  o->Calculate();
  std::vector<CVector> world, norm;
  for (int i = 0; i < o->nVertices; ++i) world.push_back(o->Vertices[i].Calc), norm.push_back(o->Vertices[i].Norm);
  ScaleObj(o, 2);
  EXPECT_NEAR(BallRadius(o), 1.0f, 1e-5f);
  ExpectNear(o->Coo, CVector{4, 5, 6}, 0, "position");
  for (int i = 0; i < o->nVertices; ++i) {
    ExpectNear(o->Vertices[i].Calc, world[i], 0, "world position");
    ExpectNear(o->Vertices[i].Norm, norm[i], 0, "normal");
  }
  ScaleObj(o, NAN);
  EXPECT_NEAR(BallRadius(o), 1.0f, 1e-5f);
  ScaleObj(nullptr, 2);
}

TEST_F(MetaballObjects, ResetRefTagAClearsTheTags) {
  CObject3D* o = MetaBox({0, 0, 0}, {1, 1, 1});
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 7, o->Vertices[i].tag2 = 8;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag = 9, f.tag2 = 10, f.ref = 11, f.nT = 12;
  }
  ResetRefTagA(o);
  for (int i = 0; i < o->nVertices; ++i) EXPECT_EQ(o->Vertices[i].tag | o->Vertices[i].tag2, 0);
  for (int i = 0; i < o->nFaces; ++i) {
    EXPECT_EQ(o->Faces[i].tag | o->Faces[i].tag2 | o->Faces[i].ref, 0);
    EXPECT_EQ(o->Faces[i].nT, 12);  // the texture stays
  }
  ResetRefTagA(nullptr);
  o->Free();
  delete o;
}

}  // namespace
