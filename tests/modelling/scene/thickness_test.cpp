// Surface thickness on the scene's tables: the slot takes the shell with the
// current kind and Status 2, world objects of Status 0 are turned, refusals.
#include "modelling/scene/thickness.h"

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene_tables.h"

namespace scene_thickness_test {

CObject3D* Quad(int status) {
  CObject3D* o = new CObject3D;
  Build(*o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 2, 1}, {1, 2, 3}});
  o->CalculateNormals(-1);
  o->Status = status;
  return o;
}

class SceneThickness : public ::testing::Test {
 protected:
  void TearDown() override {
    TOGGLE_ADDED = 0;
    Scene.CurrentType = 0;
    EmptyScene();
  }
};

}  // namespace scene_thickness_test

using namespace scene_thickness_test;

TEST_F(SceneThickness, SlotTakesTheShell) {
  struct Case {
    int added, status;
    bool turned;
  } cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}};
  for (const Case& c : cases) {
    EmptyScene();
    TOGGLE_ADDED = c.added;
    Scene.CurrentType = 7;
    CObject3D* src = Quad(c.status);
    const CVector before = WindingNormal(*src, src->Faces[0]);
    const int n = c.added ? AddAdded(src) : AddWorld(src);
    ASSERT_TRUE(AddThicknessToObject(n, 0.5f));
    CObject3D* r = c.added ? Scene.Added[n] : Scene.World[n];
    ASSERT_EQ(r->nFaces, 12);
    EXPECT_EQ(r->Layer, 7);
    EXPECT_EQ(r->Status, 2);
    EXPECT_EQ(r->Status2, 2);
    EXPECT_NEAR(WindingNormal(*r, r->Faces[0]).dot(before), c.turned ? -1.0f : 1.0f, 1e-5f);
  }
}

TEST_F(SceneThickness, RefusalsKeepTheTable) {
  EXPECT_FALSE(AddThicknessToObject(0, 1.0f));
  EXPECT_FALSE(AddThicknessToObject(-1, 1.0f));
  Scene.World[0] = nullptr;
  Scene.nbWorld = 1;
  EXPECT_FALSE(AddThicknessToObject(0, 1.0f));
  // A weld that leaves nothing: the object stays in its slot.
  CObject3D* o = new CObject3D;
  Build(*o, {{0, 0, 0}, {0.000001f, 0, 0}, {0, 0, 0.000001f}}, {{0, 2, 1}});
  Scene.World[0] = o;
  EXPECT_FALSE(AddThicknessToObject(0, 1.0f));
  EXPECT_EQ(Scene.World[0], o);
}
