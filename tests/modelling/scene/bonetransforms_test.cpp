// The placement changes of a world object with temporary nodes.
#include "modelling/scene/bonetransforms.h"

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/scene/boneeditor.h"
#include "tests/support/mesh_helpers.h"
#include "tests/support/scene_tables.h"

namespace {

// Two world objects, the second with two temporary nodes under Rot (0, 90, 0).
class BoneSceneTransforms : public ::testing::Test {
 protected:
  int key = 0;
  void SetUp() override {
    EmptyScene();
    for (int w = 0; w < 2; ++w) {
      CObject3D* o = new CObject3D;
      BuildCubeOutward(*o, -1, 1);
      o->Rot.Init(0, 90, 0);
      AddWorld(o);
    }
    for (int i = 0; i < 2; ++i) {
      CNode* n = new CNode(nullptr, i);
      n->Pivot.Init(1, 0, 0);
      for (int k = 0; k < NODE_KEYS; ++k) {
        n->KeyEuler[k].Init(0, 0, 0.01f * k);
        n->KeyTranslate[k].Init(0, 0.001f * k, 0);
      }
      Scene.WorldNodes[1][i] = n;
    }
    Scene.WorldNodes[1][0]->Add(Scene.WorldNodes[1][1]);
    Scene.WorldNodesCount[1] = 2;
    BoneEditor = {};
    BoneEditor.keyNum = &key;
  }
  void TearDown() override {
    for (int i = 0; i < Scene.WorldNodesCount[1]; ++i) delete Scene.WorldNodes[1][i], Scene.WorldNodes[1][i] = nullptr;
    Scene.WorldNodesCount[1] = 0;
    BoneEditor = {};
    EmptyScene();
  }
};

}  // namespace

// The nodes' current pose is key KEYFRAMER_KEYNUM of the new keys afterwards.
TEST_F(BoneSceneTransforms, RotationMadePermanentReloadsTheCurrentKey) {
  const int keys[] = {0, 37, 1023};
  for (int k : keys) {
    SetUp();
    key = k;
    ASSERT_TRUE(ApplyTransformNoding(1));
    EXPECT_EQ(Scene.World[1]->Rot.y, 0.0f);
    EXPECT_EQ(Scene.World[0]->Rot.y, 90.0f) << "another object is left alone";
    for (int i = 0; i < 2; ++i) {
      const CNode* n = Scene.WorldNodes[1][i];
      EXPECT_NEAR(n->Pivot.z, 1.0f, 1e-6f) << "pivot turned by Rot: (1, 0, 0) R = row 0 of R";
      EXPECT_EQ(n->Quaternion.s, n->KeyQuaternion[k].s) << k;
      EXPECT_EQ(n->Quaternion.x, n->KeyQuaternion[k].x) << k;
      EXPECT_EQ(n->Translate.z, n->KeyTranslate[k].z) << k;
      EXPECT_EQ(n->Euler.z, 0.0f);
    }
    TearDown();
  }
}

TEST_F(BoneSceneTransforms, TranslationMovesTheSelectedObjectsNodes) {
  Scene.Focus = 1;
  ApplyTranslationNoding(0, CVector{0, 2, 0});
  EXPECT_EQ(Scene.WorldNodes[1][1]->Pivot.y, 2.0f) << "the index argument is not used";
  Scene.Focus = 5;
  ApplyTranslationNoding(1, CVector{0, 2, 0});
  EXPECT_EQ(Scene.WorldNodes[1][1]->Pivot.y, 2.0f) << "no selected world object: nothing";
}

TEST_F(BoneSceneTransforms, IndicesOutsideTheTableAreRefused) {
  const int rows[] = {-1, 2, SCENE_OBJECTS};
  for (int i : rows) EXPECT_FALSE(ApplyTransformNoding(i)) << i;
  EXPECT_EQ(Scene.World[1]->Rot.y, 90.0f);
}
