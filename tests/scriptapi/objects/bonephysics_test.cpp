// Physics-driven bone trees through the built-ins: the root switch, and the
// refusals (past the table, no tree, keys outside 0..1023, a tree of 129 bones,
// a missing id), each leaving the tree as it was.
#include "modelling/bones/bonetree.h"
#include "modelling/bones/physictree.h"
#include "objects_fixture.h"
#include "play_harness.h"
#include "play_scene.h"
#include "script/refuse.h"
#include "scriptapi/objects/bonephysics.h"

namespace objects_test {
namespace {

// A chain of n bones down y, every key the identity.
CTree* Chain(int n) {
  CTree* t = new CTree;
  CNode* prev = nullptr;
  for (int i = 0; i < n; ++i) {
    CNode* b = new CNode(prev, i);
    if (prev) prev->Add(b);
    else t->Root = b;
    b->Pivot.Init(0, -float(i), 0);
    for (int k = 0; k < NODE_KEYS; ++k) {
      b->KeyQuaternion[k].Id();
      b->KeyEuler[k].Init(0, 0, 0);
      b->KeyTranslate[k].Init(0, 0, 0);
      b->KeyScale[k].Init(1, 1, 1);
    }
    prev = b;
  }
  return t;
}

class BonePhysics : public ObjectsTest {
 protected:
  void TearDown() override {
    CalculatePhysicBonesTreeRoot = true;
    ObjectsTest::TearDown();
  }
  static Args& Step(Args& a, int wo, int key, int vit) {
    a.I(wo).I(key).I(vit).Vec(0, 0, 1).F(0.1f);
    return a;
  }
};

TEST_F(BonePhysics, TheRootSwitch) {
  for (const auto& r : std::vector<std::pair<int, bool>>{{1, false}, {0, true}, {2, true}, {-1, true}}) {
    EXPECT_EQ(script_tree_root(Args().I(r.first).get()), 0);
    EXPECT_EQ(CalculatePhysicBonesTreeRoot, r.second) << r.first;
  }
  const int wo = AddWorld(Cube());
  Scene.WorldTrees[wo] = Chain(1);
  CNode* root = Scene.WorldTrees[wo]->Root;
  script_tree_root(Args().I(1).get());
  Args a;
  EXPECT_EQ(script_anim_physic_tree(Step(a, wo, 3, 4).get()), 0);
  EXPECT_FLOAT_EQ(root->KeyQuaternion[3].s, 1);  // fixed
  EXPECT_GT(root->KeyQuaternion[4].z, 0.01f);
  script_tree_root(Args().I(0).get());
  Args full;
  full.I(wo).I(3).I(4).Vec(0, 0, 1).F(0.2f).I(0).F(1).F(1).Vec(0, 0.1f, 0);
  EXPECT_EQ(script_anim_physic_treeX(full.get()), 0);
  EXPECT_NEAR(root->KeyQuaternion[3].z, 0.099503719f, 1e-6f);
  EXPECT_EQ(Error(), "");
}

TEST_F(BonePhysics, RefusedTreesStayAsTheyWere) {
  const int chain = AddWorld(Cube()), big = AddWorld(Cube()), gap = AddWorld(Cube()), bare = AddWorld(Cube());
  Scene.WorldTrees[chain] = Chain(3);
  Scene.WorldTrees[big] = Chain(129);
  Scene.WorldTrees[gap] = Chain(3);
  CNode* missing = nullptr;
  Scene.WorldTrees[gap]->GetNodeById(Scene.WorldTrees[gap]->Root, &missing, 1);
  missing->Id = 4;  // ids 0, 4, 2
  const struct {
    int wo, key, vit, result;
    const char* message;
  } rows[] = {{4, 0, 1, 0, kScriptWorldOverpassed}, {-1, 0, 1, 0, kScriptWorldOverpassed},
              {bare, 0, 1, -1, kScriptNotBonesTree}, {gap, 0, 1, -1, kScriptNotBonesTree},
              {big, 0, 1, -1, "Overbounds"},         {chain, 1024, 1, -1, "Overbounds"},
              {chain, 0, -1, -1, "Overbounds"}};
  int (*const calls[])(Variable*) = {script_anim_physic_tree, script_anim_physic_tree2};
  const char* names[] = {"calcPhysicBonesTree", "calcPhysicBaseBonesTree"};
  for (int c = 0; c < 2; ++c)
    for (const auto& r : rows) {
      ClearErrors();
      Args a;
      EXPECT_EQ(calls[c](Step(a, r.wo, r.key, r.vit).get()), r.result) << names[c] << " " << r.wo;
      EXPECT_NE(Error().find(r.message), std::string::npos) << Error();
      EXPECT_EQ(ErrorFn(), names[c]);
    }
  CNode* last = nullptr;
  Scene.WorldTrees[big]->GetNodeById(Scene.WorldTrees[big]->Root, &last, 128);
  ASSERT_NE(last, nullptr);
  EXPECT_FLOAT_EQ(last->KeyTranslate[1].y, 0);
  missing->Id = 1;
}

// The family's play script on the play scene.
TEST(BonePhysicsPlay, TheFamilyScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(PlayScript("bonephysics.qes"), BuildPlayScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[2].error, kScriptNotBonesTree);
  EXPECT_EQ(run.phases[2].error_fn, "calcPhysicBonesTree");
  CalculatePhysicBonesTreeRoot = true;
}

}  // namespace
}  // namespace objects_test
