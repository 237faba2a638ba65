// The biped and bone commands through the command entry: the tree templates,
// the skin weights and the drawing buffers they drop, the poke and walk
// dialogs, the deletion of the tree and the pivot-name dialog's refusals.
#include <functional>

#include "animation_fixture.h"
#include "editor/dialogs/textentry.h"  // Required for: PokeVertex()
#include "editor/state/modes.h"        // Required for: SELECTED_PIVOT
#include "modelling/bones/bonetree.h"
#include "render/vertexbuffer.h"

namespace {

class BipedCommands : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    SELECTED_PIVOT = -1;
  }
  void TearDown() override {
    SELECTED_PIVOT = -1;
    AnimationTest::TearDown();
  }
  static int Bones(CTree* t) {
    CNode* table[TREE_MAX_IDS] = {};
    const int n = t->Bones(table);
    int count = 0;
    for (int i = 0; i < n; ++i) count += table[i] != nullptr;
    return count;
  }
  // A sphere of many vertices at (1, 0, 2), current.
  static CObject3D* Body() {
    CObject3D* o = new CObject3D;
    o->Sphere(1, 8);
    snprintf(o->Name, OBJECT_NAME_SIZE, "%s", "body");
    o->Coo.Init(1, 0, 2);
    Scene.Focus = AddWorld(o);
    return o;
  }
};

TEST_F(BipedCommands, NewBipedMakesSeventeenBonesOnceEvenFromTheAddedTable) {
  Body();
  AddAdded(Box("added"));
  TOGGLE_ADDED = 1;
  Run(40148);
  CTree* t = Scene.WorldTrees[0];
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Bones(t), 17);
  EXPECT_EQ(t->Position.x, 1);
  EXPECT_EQ(t->Position.z, 2);
  Run(550);  // a quadruped on an object with a tree: nothing
  EXPECT_EQ(Scene.WorldTrees[0], t);
  Scene.Focus = 1;  // past the world table
  Run(550);
  EXPECT_EQ(Scene.WorldTrees[1], nullptr);
}

TEST_F(BipedCommands, TreeWeightsBindEveryVertexAndDropTheTreeBuffers) {
  CObject3D* o = Body();
  Run(40137);  // no tree: nothing
  EXPECT_EQ(BoneIndex(o->Vertices[0], 0), 0);
  Run(40148);
  for (int shared = 0; shared < 2; ++shared) {
    SCOPED_TRACE(shared);
    Scene.WorldVB[0] = new CVertexBuffer;
    Scene.WorldEdgesVB[0] = shared ? Scene.WorldVB[0] : new CVertexBuffer;
    Scene.UseSavedPalette = 1;
    Run(40137);
    EXPECT_EQ(Scene.WorldVB[0], nullptr);
    EXPECT_EQ(Scene.WorldEdgesVB[0], nullptr);
    EXPECT_EQ(Scene.UseSavedPalette, 0);
  }
  // Three bones of the tree for each vertex, the weights summing to one.
  CNode* table[TREE_MAX_IDS] = {};
  const int ids = Scene.WorldTrees[0]->Bones(table);
  for (int v = 0; v < o->nVertices; ++v) {
    float sum = 0;
    for (int k = 0; k < 3; ++k) {
      const int id = BoneIndex(o->Vertices[v], k);
      ASSERT_LT(id, ids);
      EXPECT_NE(table[id], nullptr);
      sum += BoneWeight(o->Vertices[v], k);
    }
    EXPECT_NEAR(sum, 1, 1e-4f) << v;
  }
}

TEST_F(BipedCommands, DeleteThenWeightsDoNothingTheSecondTime) {
  CObject3D* o = Body();
  Run(40148);
  Run(338);
  EXPECT_EQ(Scene.WorldTrees[0], nullptr);
  Run(338);
  Run(40137);
  EXPECT_EQ(BoneIndex(o->Vertices[0], 0), 0);
  EXPECT_EQ(Message(), "");
}

TEST_F(BipedCommands, PokeOpensItsDialogWhoseOkSetsTheFirstBoneWord) {
  CObject3D* o = Body();
  Run(284);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"PokeVerticeC"});
  ASSERT_GT(o->nVertices, 10);
  PokeVertex(10, 3);
  EXPECT_EQ(BoneIndex(o->Vertices[10], 0), 12);
  PokeVertex(o->nVertices, 3);  // past the vertices: nothing
}

TEST_F(BipedCommands, WalkAndPivotNameDialogs) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
    std::vector<std::string> dialogs;
    const char* message;
  };
  const char kTree[] = "You must select a *Tree* to render the animation pose.";
  const auto tree = [] { Body(), Run(40148), DialogCallsClear(); };
  const Case cases[] = {
      {"walk without a tree", 15642, [] { Body(); }, {}, kTree},
      {"walk", 15642, tree, {"WalkPosesC"}, ""},
      {"pivot name without a world object", 15686, [] {}, {}, kNothing},
      {"pivot name with added objects active", 15686, [&] { tree(), SELECTED_PIVOT = 4, TOGGLE_ADDED = 1; }, {},
       kNothing},
      {"pivot name without a tree", 15686, [] { Body(), SELECTED_PIVOT = 4; }, {}, kNothing},
      {"pivot name without a selected pivot", 15686, tree, {}, kNothing},
      {"pivot name of a node the tree lacks", 15686, [&] { tree(), SELECTED_PIVOT = 40; }, {}, kNothing},
      {"pivot name", 15686, [&] { tree(), SELECTED_PIVOT = 4; }, {"SetPivotNameC"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    SELECTED_PIVOT = -1;
    c.state();
    Run(c.id);
    EXPECT_EQ(Dialogs(), c.dialogs);
    EXPECT_EQ(Message(), c.message);
  }
}

}  // namespace
