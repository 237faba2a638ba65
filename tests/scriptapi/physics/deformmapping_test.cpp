// Bone trees mapped from their deformables' bodies: the rest placement
// reproduced, moved bodies followed through the scene's hook, deleted and
// unmarked trees left alone, bone spheres shown or hidden, and bone counts.
#include <math.h>

#include <string>

#include "deformable_fixture.h"
#include "mesh/object/physicobject.h"
#include "scene/scenehooks.h"
#include "scriptapi/physics/deformmapping.h"

namespace physics_test {
namespace {

class DeformMapping : public DeformableTest {
 protected:
  void SetUp() override {
    DeformableTest::SetUp();
    hook_ = MappingWOTreeHook;
    MappingWOTreeHook = ScriptMappingWOTree;  // as the editor installs it
  }
  void TearDown() override {
    MappingWOTreeHook = hook_;
    DeformableTest::TearDown();
  }
  SceneObjectFunction hook_ = nullptr;
};

TEST_F(DeformMapping, RightAfterABuildEveryVertexGoesWhereTheWorldObjectPutsIt) {
  const CVector t{1, 2, 3}, rot{10, 20, 30};
  const int w = WorldWith(Tree({{0, 0, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}, {0, 2, 0}}, {-1, 0, 1, 1}), t, rot);
  ASSERT_EQ(Build(0, w), 0);
  for (int i = 0; i < 4; ++i) Scene.WorldTrees[w]->Matrices[i].Id();
  MappingWOTree(w);  // the scene's hook, as the view and the rendering call it
  CMatrix R;
  R.Id();
  R.RotationDegre(rot);
  const CVector vs[] = {{0, 0, 0}, {1, 0, 0}, {0.25f, -3, 2}, {-1, 4, 0.5f}};
  for (int id = 0; id < 4; ++id)
    for (const CVector& v : vs)
      Near(v * Scene.WorldTrees[w]->Matrices[id], v * R + t, "bone " + std::to_string(id));
  EXPECT_EQ(script_mappage_woaddtree(Args().I(w).get()), 0);
  Near(CVector{1, 0, 0} * Scene.WorldTrees[w]->Matrices[2], CVector{1, 0, 0} * R + t, "the built-in maps alike");
}

TEST_F(DeformMapping, TheMeshFollowsTheBodiesAndOnlyMarkedTreesAreMapped) {
  const int w = WorldWith(Chain(2));
  ASSERT_EQ(Build(0, w), 0);
  Scene.AddedBodies[1]->position = Scene.AddedBodies[1]->position + CVector{5, 0, 0};
  MappingWOTree(w);
  CTree* tree = Scene.WorldTrees[w];
  Near(CVector{0, 1, 0} * tree->Matrices[1], {5, 1, 0}, "the bone moves with its body");
  Near(CVector{0, 0, 0} * tree->Matrices[0], {0, 0, 0}, "the other stays");
  // A deleted deformable keeps the last matrices.
  tree->Mapping = DEFORMABLE_DELETED;
  Scene.AddedBodies[1]->position = CVector{9, 9, 9};
  EXPECT_EQ(script_mappage_woaddtree(Args().I(w).get()), 0);
  Near(CVector{0, 1, 0} * tree->Matrices[1], {5, 1, 0}, "not mapped");
  // An unmarked tree is not written.
  const int v = WorldWith(Chain(2));
  Scene.WorldTrees[v]->Matrices[1].Id();
  Scene.WorldTrees[v]->Matrices[1].m[0] = 7;
  EXPECT_EQ(script_mappage_woaddtree(Args().I(v).get()), 0);
  EXPECT_EQ(Scene.WorldTrees[v]->Matrices[1].m[0], 7.0f);
  // A body gone (another family released it) leaves its bone alone.
  tree->Mapping = 0;
  Scene.ReleaseAddedBody(1);
  MappingWOTree(w);
  Near(CVector{0, 1, 0} * tree->Matrices[1], {5, 1, 0}, "skipped");
  EXPECT_EQ(script_mappage_woaddtree(Args().I(99).get()), 0);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
}

TEST_F(DeformMapping, TheSpheresAreShownOrHiddenByDeformableOrClone) {
  ASSERT_EQ(Build(0, WorldWith(Chain(3))), 0);
  EXPECT_EQ(script_draw_bones_deformable(Args().I(0).I(0x101).get()), 0);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(Scene.AddedVisible[b], 1) << "the low byte";
  EXPECT_EQ(script_draw_bones_deformable(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(Scene.AddedVisible[2], 0);
  // An empty range changes nothing.
  Table().entries[1] = DeformableEntry{3, 3, 0, 0, 1, 1, {0, 0, 0}};
  Table().count = 2;
  Scene.AddedVisible[3] = 0;
  EXPECT_EQ(script_draw_bones_deformable(Args().I(1).I(1).get()), 0);
  EXPECT_EQ(Scene.AddedVisible[3], 0);
  for (int d : {2, -1}) {
    Clear();
    EXPECT_EQ(script_draw_bones_deformable(Args().I(d).I(1).get()), -1);
    EXPECT_EQ(Error(), "Overbounds (setDrawBonesDeformable in LOOP) " + std::to_string(d) + " of [0..2]");
  }
  // Clones: one without a deformable changes nothing, one outside the records is refused.
  Clear();
  EXPECT_EQ(script_draw_clone_bones_deformable(Args().I(5).I(1).get()), 0);
  EXPECT_EQ(Scene.AddedVisible[0], 0);
  Scene.Clones[5].Deformable = 0;
  EXPECT_EQ(script_draw_clone_bones_deformable(Args().I(5).I(1).get()), 0);
  EXPECT_EQ(Scene.AddedVisible[0], 1);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_draw_clone_bones_deformable(Args().I(16384).I(1).get()), -1);
  EXPECT_EQ(Error(), "Overbounds (setDrawCloneBonesDeformable in LOOP) 16384 of [0..16384]");
}

TEST_F(DeformMapping, TheBoneCountIsTheHighestIdPlusOne) {
  CTree* t = Tree({{0, 0, 0}, {0, 1, 0}}, {-1, 0});
  t->Root->Childs[0]->Id = 6;
  const int w = WorldWith(t);
  const int bare = AddWorld(Cube());
  EXPECT_EQ(script_get_tree_bone_nb(Args().I(w).get()), 7);
  EXPECT_EQ(script_get_tree_bone_nb(Args().I(bare).get()), 0);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_get_tree_bone_nb(Args().I(-1).get()), 0);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(ErrorFn(), "getNbTreeBones");
}

}  // namespace
}  // namespace physics_test
