// The biped and quadruped commands on the selected world object: a fitted tree
// stored for it, nothing for an object that has one, has no vertices, or a
// selection that names no world object.
#include "modelling/scene/bonetemplates.h"

#include <gtest/gtest.h>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/scene/boneeditor.h"

namespace {

CObject3D* BoneTemplatesBox(float lo, float hi) {
  CObject3D* o = new CObject3D;
  o->Init(8, 1);
  for (int i = 0; i < 8; ++i) o->Vertices[i].Stok.Init(i & 1 ? hi : lo, i & 2 ? hi : lo, i & 4 ? hi : lo);
  o->Faces[0].Init(0, 1, 2);
  o->Coo.Init(4, 5, 6);
  return o;
}

// The commands work on the global scene.
class BoneTemplatesScene : public ::testing::Test {
 protected:
  QEL* q = &Scene;
  int added = 0;
  void SetUp() override {
    EmptyScene(q);
    BoneEditor = BoneEditorState{};
    BoneEditor.addedMode = &added;
  }
  void TearDown() override {
    BoneEditor = BoneEditorState{};
    EmptyScene(q);
  }
  int AddWorld(CObject3D* o) {
    q->World[q->nbWorld] = o;
    return q->nbWorld++;
  }
};

}  // namespace

TEST_F(BoneTemplatesScene, BothCommandsStoreAFittedTree) {
  for (int form = 0; form < 2; ++form) {
    const int i = AddWorld(BoneTemplatesBox(-10, 10));
    q->Focus = i;
    if (form == 0)
      NewBiped();
    else
      NewQuadriped();
    CTree* t = q->WorldTrees[i];
    ASSERT_NE(t, nullptr) << form;
    EXPECT_EQ(t->NbEntries(), 17);
    EXPECT_STREQ(t->Root->Name, form == 0 ? "basin" : "node0");
    EXPECT_EQ(t->Position.x, 4);
    EXPECT_EQ(t->Position.z, 6);
    // Feet at 0.95 x the largest y (biped); the quadruped's feet at
    // 0.95 x 20 x 30 / 25.5 - 40 / 3 x 2.
    CNode* foot = nullptr;
    t->GetNodeById(t->Root, &foot, form == 0 ? 11 : 4);
    ASSERT_NE(foot, nullptr);
    EXPECT_NEAR(foot->Pivot.y, form == 0 ? 9.5f : 0.95f * 20 * 30 / 25.5f - 0.6666667f * 20, 1e-4f);
  }
}

TEST_F(BoneTemplatesScene, NothingHappensWithoutAFittingSelection) {
  const int box = AddWorld(BoneTemplatesBox(-1, 1));
  const int bare = AddWorld(new CObject3D);
  struct Row {
    const char* what;
    int focus;
    int addedMode;
  } rows[] = {
      {"negative selection", -1, 0},
      {"selection past the world table", 2, 0},
      {"selection far past it", SCENE_OBJECTS + 5, 0},
      {"added-object mode", box, 1},
      {"object without vertices", bare, 0},
  };
  for (const Row& r : rows) {
    q->Focus = r.focus;
    added = r.addedMode;
    NewBiped();
    NewQuadriped();
    EXPECT_EQ(q->WorldTrees[box], nullptr) << r.what;
    EXPECT_EQ(q->WorldTrees[bare], nullptr) << r.what;
    EXPECT_EQ(q->WorldTrees[2], nullptr) << r.what;
  }
}

TEST_F(BoneTemplatesScene, AnObjectWithATreeKeepsIt) {
  const int i = AddWorld(BoneTemplatesBox(-1, 1));
  CTree* own = new CTree;
  own->Root = new CNode(nullptr, 0);
  own->Root->Pivot.Init(7, 7, 7);
  q->WorldTrees[i] = own;
  q->Focus = i;
  NewBiped();
  NewQuadriped();
  EXPECT_EQ(q->WorldTrees[i], own);
  EXPECT_EQ(own->NbEntries(), 1);
  EXPECT_EQ(own->Root->Pivot.x, 7);
  EXPECT_EQ(own->Position.x, 0);
}
