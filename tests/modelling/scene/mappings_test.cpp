// Texture use across the scene: world textures, added environment textures
// only with an environment map, empty slots and tables.
#include "modelling/scene/mappings.h"

#include <gtest/gtest.h>

#include "../scene/scene_fixture.h"  // EmptyScene, MakeCube
#include "scene/qel.h"

namespace mappings_test {

// A cube whose first face also carries environment texture env.
CObject3D* MpCube(int texture, int env, bool envMap) {
  CObject3D* o = MakeCube("c", 1, texture);
  o->Faces[0].nT2 = (short)env;
  o->Env = envMap ? 1 : 0;
  return o;
}

class SceneTextureUse : public ::testing::Test {
 protected:
  void TearDown() override { EmptyScene(&Scene); }
};

}  // namespace mappings_test

using namespace mappings_test;

TEST_F(SceneTextureUse, WorldThenAddedTextures) {
  EXPECT_FALSE(isThereAnObjectWithNT(0)) << "empty scene";
  Scene.World[0] = nullptr;
  Scene.World[1] = MpCube(3, 7, true);
  Scene.nbWorld = 2;
  Scene.Added[0] = MpCube(4, 8, false);
  Scene.Added[1] = MpCube(5, 9, true);
  Scene.nbAdded = 2;
  const struct {
    int nt;
    bool used;
  } rows[] = {
      {3, true},   // a world texture
      {7, false},  // a world object's environment texture, even with the map on
      {4, true},   // an added texture
      {8, false},  // an added environment texture without the map
      {9, true},   // with the map
      {6, false},
  };
  for (const auto& row : rows) EXPECT_EQ(isThereAnObjectWithNT(row.nt), row.used) << row.nt;
  Scene.nbAdded = 1;
  EXPECT_FALSE(isThereAnObjectWithNT(9)) << "past the added count";
  Scene.nbAdded = 2;
}
