// Coplanar separation of the scene's selected objects, broken-face erasing in
// the scene's tables and the repair of placements holding non-numbers.
#include "modelling/scene/overlaps.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace scene_overlaps_cases {

// A flat diamond of radius 1 about its origin in y = 0, two faces facing up
// (down when flipped), placed at coo.
CObject3D* Plate(CVector coo, bool flipped = false) {
  CObject3D* o = new CObject3D;
  const std::vector<CVector> p = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
  if (flipped)
    Build(*o, p, {{0, 2, 1}, {0, 3, 2}});
  else
    Build(*o, p, {{0, 1, 2}, {0, 2, 3}});
  o->Coo = coo;
  return o;
}

// Released with everything it owns when the test ends.
struct Owned {
  CObject3D* o;
  ~Owned() { DeleteObject(o); }
  CObject3D* operator->() { return o; }
};

class SceneOverlapsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    EmptyScene(&Scene);
  }
  static void Reset() {
    TOGGLE_SELECTION = 0;
    TOGGLE_ADDED = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    Scene.Focus = 0;
  }
};

struct PlateRow {
  CVector coo;
  bool flipped, selected;
  float y;  // expected after the separation
};

TEST_F(SceneOverlapsTest, LaterObjectsMoveBackAlongTheEarlierNormal) {
  const float step = 0.088f;
  struct Case {
    const char* name;
    std::vector<PlateRow> plates;
  } cases[] = {
      // The third moves from the first and again from the second, in one pass;
      // after that no pair lies within a third of the step.
      {"three stacked",
       {{{0, 0, 0}, false, true, 0},
        {{0.3f, 0, 0.2f}, false, true, -step},
        {{-0.2f, 0, 0.1f}, false, true, -2 * step}}},
      {"unselected never moves nor pushes",
       {{{0, 0, 0}, false, true, 0}, {{0.3f, 0, 0}, false, false, 0}, {{-0.2f, 0, 0}, false, true, -step}}},
      {"spheres just touching", {{{0, 0, 0}, false, true, 0}, {{2, 0, 0}, false, true, 0}}},
      {"spheres overlapping", {{{0, 0, 0}, false, true, 0}, {{1.9f, 0, 0}, false, true, -step}}},
      {"opposite faces", {{{0, 0, 0}, false, true, 0}, {{0, 0, 0}, true, true, 0}}},
      {"flipped pair pushes down its own way", {{{0, 0, 0}, true, true, 0}, {{0, 0, 0}, true, true, step}}},
      {"apart by more than a third of the step", {{{0, 0, 0}, false, true, 0}, {{0, 0.03f, 0}, false, true, 0.03f}}},
  };
  for (bool added : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(added ? "added" : "world");
      EmptyScene(&Scene);
      Reset();
      CObject3D** table = added ? Scene.Added : Scene.World;
      for (size_t i = 0; i < c.plates.size(); ++i) {
        table[i] = Plate(c.plates[i].coo, c.plates[i].flipped);
        WorldObjectSelected[i] = c.plates[i].selected;
      }
      (added ? Scene.nbAdded : Scene.nbWorld) = (int)c.plates.size();
      // An object of the other table in the same place is never touched.
      CObject3D* other = Plate({0, 0, 0});
      (added ? Scene.World : Scene.Added)[0] = other;
      (added ? Scene.nbWorld : Scene.nbAdded) = 1;
      if (added)
        DissociateCoplanarsAdded();
      else
        DissociateCoplanarsWorld();
      for (size_t i = 0; i < c.plates.size(); ++i) {
        EXPECT_NEAR(table[i]->Coo.y, c.plates[i].y, 1e-6) << i;
        EXPECT_EQ(table[i]->Coo.x, c.plates[i].coo.x) << i;
        EXPECT_EQ(table[i]->Coo.z, c.plates[i].coo.z) << i;
        EXPECT_NEAR(table[i]->Radius, 1.0f, 1e-6) << i;
        // The world positions follow the move.
        EXPECT_NEAR(table[i]->Vertices[0].Calc.y, c.plates[i].y, 1e-6) << i;
      }
      ExpectEq(other->Coo, {0, 0, 0}, "other table");
    }
  }
}

// A plate with the first face repeated, turned: three faces, one to erase.
CObject3D* Buggy() {
  CObject3D* o = Plate({0, 0, 0});
  CObject3D* extra = new CObject3D;
  Build(*extra, {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}}, {{1, 2, 0}});
  o->Add(extra);
  DeleteObject(extra);
  CObject3D* w = ConvertLinear(o, 0.001f, -1);
  DeleteObject(o);
  return w;
}

TEST_F(SceneOverlapsTest, BuggyFacesErasedInTheChosenObjects) {
  struct Case {
    const char* name;
    bool selection, added;
    int focus;
    std::vector<int> selected;
    std::vector<int> faces;  // per slot 0..3 afterwards; -1 empty
  } cases[] = {
      {"selected objects", true, false, 0, {0, 2, 3}, {2, 3, -1, 3}},
      {"current object", false, false, 1, {0}, {3, 2, -1, 3}},
      {"current slot empty", false, false, 2, {}, {3, 3, -1, 3}},
      {"current past the table", false, false, 4, {}, {3, 3, -1, 3}},
      {"negative current", false, false, -1, {}, {3, 3, -1, 3}},
      {"current object refused", false, false, 3, {}, {3, 3, -1, 3}},
      {"added table", false, true, 0, {}, {2, 3, -1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyScene(&Scene);
    Reset();
    TOGGLE_SELECTION = c.selection;
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    CObject3D** table = c.added ? Scene.Added : Scene.World;
    CObject3D* before[4];
    for (int i = 0; i < 4; ++i) {
      table[i] = i == 2 ? nullptr : Buggy();
      if (table[i]) table[i]->Modified = 0;
      before[i] = table[i];
    }
    // The object in slot 3 has a corner outside its vertex array: refused, kept.
    table[3]->Faces[2].v1 = 99;
    (c.added ? Scene.nbAdded : Scene.nbWorld) = 4;
    for (int i : c.selected) WorldObjectSelected[i] = 1;
    EraseBuggyFaces();
    for (int i = 0; i < 4; ++i) {
      if (c.faces[i] < 0) {
        EXPECT_EQ(table[i], nullptr);
        continue;
      }
      ASSERT_TRUE(table[i]) << i;
      EXPECT_EQ(table[i]->nFaces, c.faces[i]) << i;
      const bool replaced = c.faces[i] == 2;
      EXPECT_EQ(table[i] != before[i], replaced) << i;
      EXPECT_EQ(table[i]->Modified, replaced ? 1 : 0) << i;
    }
  }
}

TEST_F(SceneOverlapsTest, PlacementNonNumbersRepaired) {
  EXPECT_EQ(CleanNaNCoo(nullptr), 0);
  struct Case {
    const char* name;
    int component;  // 0-2 Coo, 3-5 Rot
    float value;
    int result;
  } cases[] = {
      {"Coo.x", 0, NAN, 1},          {"Coo.y", 1, NAN, 1},       {"Coo.z", 2, NAN, 1},
      {"Rot.x", 3, NAN, 1},          {"Rot.y", 4, NAN, 1},       {"Rot.z", 5, -NAN, 1},
      {"infinite", 0, INFINITY, 0},  {"minus infinite", 5, -INFINITY, 0}, {"sound", 2, 7.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned o{Plate({1, 2, 3})};
    o->Rot.Init(4, 5, 6);
    o->Vertices[1].Map.x = NAN;
    o->Modified = 0;
    float* f[6] = {&o->Coo.x, &o->Coo.y, &o->Coo.z, &o->Rot.x, &o->Rot.y, &o->Rot.z};
    *f[c.component] = c.value;
    EXPECT_EQ(CleanNaNCoo(o.o), c.result);
    for (int k = 0; k < 6; ++k) {
      const float want = k != c.component ? (float)(k + 1) : c.result ? 0.0f : c.value;
      EXPECT_EQ(*f[k], want) << k;
    }
    // The vertex data are repaired only with the placement.
    EXPECT_EQ(isnan(o->Vertices[1].Map.x), c.result == 0);
    EXPECT_EQ(o->Modified, c.result);
  }
}

TEST_F(SceneOverlapsTest, RepairDropsTheFacesOfNonNumberVertices) {
  Owned o{Plate({0, 0, 0})};
  o->Vertices[1].Stok.y = NAN;  // only the first face uses it
  o->Coo.x = NAN;
  EXPECT_EQ(CleanNaNCoo(o.o), 1);
  EXPECT_EQ(o->nFaces, 1);
  EXPECT_EQ(o->nVertices, 3);
  for (int i = 0; i < o->nVertices; ++i) EXPECT_FALSE(isnan(o->Vertices[i].Stok.y)) << i;
}

}  // namespace scene_overlaps_cases
