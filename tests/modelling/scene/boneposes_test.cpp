// World-object forms of the pose tools: key reversal on a world object's tree
// by index, and the winds in the scene's vertex selection mode.
#include "modelling/scene/boneposes.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/poses.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace {

class BonePosesScene : public ::testing::Test {
 protected:
  void TearDown() override {
    Scene.VertexTagsMode = 0;
    EmptyScene();
  }
};

// A world object (a triangle) with a one-bone tree whose key k holds k.
int BonePosesWorldWithTree() {
  CObject3D* o = new CObject3D;
  Build(*o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  const int index = AddWorld(o);
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  for (int k = 0; k < NODE_KEYS; ++k) t->Root->KeyEuler[k].Init((float)k, 0, 0);
  Scene.WorldTrees[index] = t;
  return index;
}

}  // namespace

TEST_F(BonePosesScene, InvertAnimBonesOnAWorldObject) {
  AddWorld(new CObject3D);  // index 0 without a tree
  const int index = BonePosesWorldWithTree();
  InvertAnimBones(0, 0, 1024);
  InvertAnimBones(index, 0, 2);
  CNode* root = Scene.WorldTrees[index]->Root;
  EXPECT_EQ(root->KeyEuler[0].x, 1);
  EXPECT_EQ(root->KeyEuler[1].x, 0);
  InvertAnimBones(index, -10, 5000);  // clamped to 0..1024: the whole track
  EXPECT_EQ(root->KeyEuler[0].x, 1023);
  EXPECT_EQ(root->KeyEuler[1022].x, 0);
  EXPECT_EQ(root->KeyEuler[1023].x, 1);
  // Indices naming no world object do nothing.
  InvertAnimBones(-1, 0, 1024);
  InvertAnimBones(Scene.nbWorld, 0, 1024);
  InvertAnimBones(SCENE_OBJECTS + 5, 0, 1024);
  EXPECT_EQ(root->KeyEuler[0].x, 1023);
}

// In vertex selection mode only the selected vertices move.
TEST_F(BonePosesScene, WindsFollowTheVertexSelectionMode) {
  for (int mode = 0; mode < 2; ++mode)
    for (int second = 0; second < 2; ++second) {
      Scene.VertexTagsMode = mode;
      Obj o;
      Build(o, {{2, 0, 0}, {3, 0, 0}, {2, 2, 0}, {3, 3, 0}}, {{0, 1, 2}, {1, 3, 2}});
      o.CalculateNormals(-1);
      o.Vertices[3].tag2 = 1;
      o.Vertices[2].tag2 = 1;
      CMatrix m[1];
      m[0].Id();
      m[0].RotationDegre(0, 30, 0);
      if (second)
        CalculatePosesWind2(&o, m, 1);
      else
        CalculatePosesWind(&o, m, 1);
      ASSERT_EQ(o.nKeys, 1);
      const bool moved0 = o.Keys[0][0].Stok.x != o.Vertices[0].Stok.x || o.Keys[0][0].Stok.z != o.Vertices[0].Stok.z;
      // Vertex 0 is the lowest of all (weight 1), unselected in selection mode.
      EXPECT_EQ(moved0, mode == 0) << mode << " " << second;
    }
}
