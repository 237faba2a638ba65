// The inner-group commands on the scene: whole selected objects kept in place,
// the groups of the current object of the active table, refusals, and the
// keeping scale with its level-of-detail copy.
#include "modelling/scene/innergroups.h"

#include <gtest/gtest.h>
#include <string.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "../scene/scene_fixture.h"  // EmptyScene
#include "foundation/random.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/scene/insideobjects.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace innergroups_test {

// Two blades in the x, y plane over x 0 .. 1 and 3 .. 4, y 0 .. 2, mapped v
// along y; with ground, a quad over x -10 .. 10 after them.
CObject3D* Blades(bool ground = false) {
  CObject3D* o = new CObject3D;
  std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}, {3, 0, 0}, {4, 0, 0}, {3, 2, 0}, {4, 2, 0}};
  std::vector<Tri> t = {{0, 2, 1}, {1, 2, 3}, {4, 6, 5}, {5, 6, 7}};
  if (ground) {
    p.insert(p.end(), {{-10, 0, -1}, {10, 0, -1}, {-10, 0, 1}, {10, 0, 1}});
    t.insert(t.end(), {{8, 10, 9}, {9, 10, 11}});
  }
  Build(*o, p, t);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map.Init(0, o->Vertices[i].Stok.y / 2);
  return o;
}

float MinX(const CObject3D* o) {
  float x = 1e9f;
  for (int i = 0; i < o->nVertices; ++i) x = fminf(x, o->Vertices[i].Stok.x);
  return x;
}

class InsideScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start from no selection, whatever an earlier case left.
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    for (int i = 0; i < 2; ++i) {
      Scene.World[i] = Blades();
      Scene.World[i]->Coo.Init(10.0f * i, 0, 0);
      Scene.Added[i] = Blades();
    }
    Scene.nbWorld = Scene.nbAdded = 2;
    Scene.Focus = 0;
  }
  void TearDown() override {
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    WorldObjectSelected[0] = WorldObjectSelected[1] = 0;
    EmptyScene(&Scene);
  }
};

TEST_F(InsideScene, SelectedObjectsScaleWholeAndStayInPlace) {
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  ASSERT_TRUE(BasicScaleInsideObjects(2, 0));
  const CObject3D* w = Scene.World[1];
  // Mean (2, 1, 0) moved into Coo, then the whole object doubled.
  EXPECT_FLOAT_EQ(w->Coo.x, 12);
  EXPECT_FLOAT_EQ(w->Coo.y, 1);
  EXPECT_FLOAT_EQ(MinX(w), -4);
  EXPECT_FLOAT_EQ(w->Vertices[7].Stok.x, 4);
  EXPECT_FLOAT_EQ(w->Vertices[7].Stok.y, 2);
  EXPECT_EQ(Scene.World[0]->Coo.x, 0);
  EXPECT_EQ(MinX(Scene.World[0]), 0) << "not selected";
  WorldObjectSelected[1] = 0;
  EXPECT_FALSE(BasicScaleInsideObjects(2, 0)) << "nothing selected: nothing done";
}

TEST_F(InsideScene, RandomMembersDrawOncePerSelectedObject) {
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  pos_RAND = 40;
  ASSERT_TRUE(BasicScaleInsideObjectsRandom(2, 0));
  EXPECT_EQ(pos_RAND, 42);
  ASSERT_TRUE(BasicRotationInsideObjectsRandom(90, 0));
  EXPECT_EQ(pos_RAND, 44);
  ASSERT_TRUE(BasicScaleInsideObjectsRandomVertical(2, 1));
  EXPECT_EQ(pos_RAND, 46);
}

TEST_F(InsideScene, GroupsOfTheCurrentObjectOfTheActiveTable) {
  for (int added : {0, 1}) {
    SCOPED_TRACE(added);
    TOGGLE_ADDED = added;
    ASSERT_TRUE(BasicScaleInsideObjects(2, 0));
    CObject3D* edited = added ? Scene.Added[0] : Scene.World[0];
    CObject3D* other = added ? Scene.World[0] : Scene.Added[0];
    EXPECT_FLOAT_EQ(MinX(edited), -0.5f) << "each blade about its centre";
    EXPECT_EQ(MinX(other), added ? -0.5f : 0.0f);
    EXPECT_EQ(MinX(Scene.World[1]), 0);
  }
}

TEST_F(InsideScene, OutsideTheTableOrAnEmptySlotNothingHappens) {
  DeleteObject(Scene.World[1]);
  Scene.World[1] = nullptr;
  for (int focus : {-1, 1, 2, (int)SCENE_OBJECTS + 3}) {
    SCOPED_TRACE(focus);
    Scene.Focus = focus;
    EXPECT_FALSE(BasicScaleInsideObjects(2, 0));
    EXPECT_FALSE(BasicScaleInsideObjectsRandomVertical(2, 1));
    EXPECT_FALSE(BasicRotationInsideObjectsRandom(30, 0));
    EXPECT_FALSE(ScaleKeepingInsideObjects(1, 1, 1, 0));
  }
  EXPECT_EQ(MinX(Scene.World[0]), 0);
}

TEST_F(InsideScene, KeepingScaleMovesTheSelectedGroupsOfTheObjectAndItsCopy) {
  CObject3D* o = Blades(true);
  o->child = Blades(true);
  DeleteObject(Scene.World[0]);
  Scene.World[0] = o;
  // Nothing selected: the rest is missing, nothing changes.
  EXPECT_FALSE(ScaleKeepingInsideObjects(10, 0, 0, 0));
  EXPECT_EQ(MinX(o), -10);
  for (CObject3D* x : {o, o->child})
    for (int i = 0; i < 4; ++i) x->Faces[i].tag2 = 1;
  // Zero growth: nothing moves.
  ASSERT_TRUE(ScaleKeepingInsideObjects(0, 0, 0, 1));
  std::vector<float> xs;
  for (int i = 0; i < o->nVertices; ++i) xs.push_back(o->Vertices[i].Stok.x);
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{-10, -10, 0, 0, 1, 1, 3, 3, 4, 4, 10, 10}));
  // Half size 10 grows by 10: x doubles for each blade's foot, the blades keep their width.
  ASSERT_TRUE(ScaleKeepingInsideObjects(10, 0, 0, 1));
  for (CObject3D* x : {o, o->child}) {
    std::vector<float> got;
    for (int i = 0; i < x->nVertices; ++i) got.push_back(x->Vertices[i].Stok.x);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<float>{-10, -10, 0.5f, 0.5f, 1.5f, 1.5f, 6.5f, 6.5f, 7.5f, 7.5f, 10, 10}));
  }
  DeleteObject(o->child);
  o->child = nullptr;
}

}  // namespace innergroups_test
