// The warp commands on the scene's current world object.
#include "modelling/scene/warp.h"

#include <gtest/gtest.h>
#include <string.h>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "foundation/list.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/deform/warp.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace scene_warp_test {

CObject3D* Strip() {
  CObject3D* o = new CObject3D;
  Build(*o, {{0, 0, 0}, {1, 2, 0}, {0, 3, 1}, {2, 5, 1}}, {{0, 1, 2}, {1, 3, 2}});
  o->Modified = 0;
  return o;
}

class SceneWarpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const CVector& p : {CVector{0, 0, 0}, CVector{3, 0, 0}, CVector{3, 4, 0}}) path.Add(p);
    points[0] = {0, 0, 0}, points[1] = {3, 0, 0}, points[2] = {3, 4, 0};
  }
  void TearDown() override {
    TOGGLE_ADDED = 0;
    EmptyScene(&Scene);
  }
  CList<CVector> path;
  CVector points[3];
};

TEST_F(SceneWarpTest, EachAxisWarpsTheCurrentWorldObjectWhateverTheToggle) {
  void (*warps[3])(QEL*, CList<CVector>*) = {TransformWarpObjectX, TransformWarpObjectY, TransformWarpObjectZ};
  for (int axis = 0; axis < 3; ++axis) {
    EmptyScene(&Scene);
    Scene.World[Scene.nbWorld++] = Strip();
    Scene.World[Scene.nbWorld++] = Strip();
    Scene.Focus = 1;
    TOGGLE_ADDED = 1;
    warps[axis](&Scene, &path);
    Obj ref;
    Build(ref, {{0, 0, 0}, {1, 2, 0}, {0, 3, 1}, {2, 5, 1}}, {{0, 1, 2}, {1, 3, 2}});
    ASSERT_EQ(TransformWarpObject(&ref, points, 3, axis), 1);
    const CObject3D* o = Scene.World[1];
    for (int i = 0; i < 4; ++i) EXPECT_EQ(memcmp(&o->Vertices[i].Stok, &ref.Vertices[i].Stok, sizeof(CVector)), 0) << axis;
    EXPECT_EQ(o->Modified, 1);
    EXPECT_EQ(Scene.World[0]->Modified, 0) << "other objects stay";
  }
}

TEST_F(SceneWarpTest, NoCurrentObjectOrNoPathChangesNothing) {
  Scene.World[Scene.nbWorld++] = Strip();
  struct Case {
    const char* name;
    int focus;
    bool withPath;
  } cases[] = {{"focus past the table", 1, true}, {"negative focus", -1, true}, {"null path", 0, false}};
  for (const Case& c : cases) {
    Scene.Focus = c.focus;
    TransformWarpObjectY(&Scene, c.withPath ? &path : nullptr);
    EXPECT_EQ(Scene.World[0]->Modified, 0) << c.name;
  }
  CList<CVector> one;
  one.Add({1, 1, 1});
  Scene.Focus = 0;
  TransformWarpObjectY(&Scene, &one);
  EXPECT_EQ(Scene.World[0]->Modified, 0) << "one point";
  TransformWarpObjectY(nullptr, &path);
}

}  // namespace scene_warp_test
