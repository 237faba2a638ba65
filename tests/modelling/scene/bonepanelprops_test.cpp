// The prop tree, tree merging and pivot prop commands on the editor scene: the
// values handled, the refusal messages, the props replaced by the merged
// object, the previous object removed after a merge, and the one undo step.
#include "modelling/scene/bonepanelprops.h"

#include <gtest/gtest.h>

#include <string>

#include "bone_panel_scene.h"
#include "bone_templates.h"
#include "mesh_helpers.h"
#include "scene/editorhooks.h"  // Required for: UndoRecordId

namespace bonepanelprops_test {

CTree* BppChain(int n) {
  CTree* t = new CTree;
  CNode* last = nullptr;
  for (int i = 0; i < n; ++i) {
    CNode* b = new CNode(last, i);
    b->SetPivot((float)i, 0, 0);
    if (last)
      last->Add(b);
    else
      t->Root = b;
    last = b;
  }
  t->GrowMatrices(n);
  return t;
}

CObject3D* BppTriangle(CVector at) {
  CObject3D* o = new CObject3D;
  Build(*o, {at, at + CVector{1, 0, 0}, at + CVector{0, 0, 1}}, {{0, 2, 1}});
  o->CalculateNormals(-1);
  return o;
}

CObject3D* BppBox(CVector c) {
  const CVector h{0.25f, 0.25f, 0.25f};
  return PlacedBox("prop", c - h, c + h, 0, 0);
}

class BonePanelProps : public ::testing::Test {
 protected:
  BonePanelEditor e;
  CObject3D* pattern = nullptr;
  void SetUp() override {
    e.Install();
    UndoRecordId = 0;
  }
  void TearDown() override {
    if (pattern) DeleteObject(pattern);
    e.Remove();
  }
  bool MouseUp() const { return e.buttons[0] == 0 && e.buttons[1] == 0; }
};

TEST_F(BonePanelProps, ValuesOfTheGroup) {
  for (unsigned v : {25856u, 28417u, 28418u, 33281u, 33282u, 37888u, 38913u, 38914u, 38915u, 19457u, 19458u})
    EXPECT_TRUE(PropTreeCommand(v)) << v;
  for (unsigned v : {0u, 25857u, 28419u, 33283u, 38912u, 19459u, 6401u, 30209u}) EXPECT_FALSE(PropTreeCommand(v)) << v;
}

TEST_F(BonePanelProps, GroupTreesNeedMultipleSelection) {
  e.AddObject(BppBox({0, 0, 0}));
  struct Row {
    unsigned code;
    int added;
    const char* message;
  } rows[] = {
      {25856, 0, "This applies to a group of to be linked props as a tree."},
      {25856, 1, "This applies to a group of to be linked props as a tree."},
      {28417, 0, "This applies to a group of to be linked props as a recursive nodal or vertical."},
      {28418, 0, "This applies to a group of to be linked props as a recursive nodal or vertical."},
  };
  for (const Row& r : rows) {
    TOGGLE_SELECTION = r.added ? 1 : 0;
    e.added = r.added;
    ModellingMessageText[0] = 0;
    EXPECT_TRUE(PropTreeCommand(r.code));
    EXPECT_EQ(e.Message(), r.message);
    EXPECT_EQ(Scene.nbWorld, 1);
  }
}

TEST_F(BonePanelProps, LinearTreeReplacesThePropsByTheMergedObject) {
  CObject3D* keep = BppTriangle({9, 9, 9});
  e.AddObject(BppBox({5, 0, 0}));
  const int k = e.AddObject(keep, BppChain(2));
  e.AddTempNode(k, new CNode(nullptr, 0));
  e.AddObject(BppBox({1, 0, 0}));
  e.AddObject(BppBox({3, 0, 0}));
  WorldObjectSelected[0] = WorldObjectSelected[2] = WorldObjectSelected[3] = 1;
  TOGGLE_SELECTION = 1;
  Scene.CurrentType = 3;
  EXPECT_TRUE(PropTreeCommand(25856));
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[0], keep);
  ASSERT_NE(Scene.WorldTrees[0], nullptr);
  EXPECT_EQ(Scene.WorldTrees[0]->NbEntries(), 2);
  EXPECT_EQ(Scene.WorldNodesCount[0], 1);
  EXPECT_STREQ(Scene.World[1]->Name, "MERGED");
  EXPECT_EQ(Scene.World[1]->Layer, 3);
  EXPECT_EQ(Scene.Focus, 1);
  ASSERT_EQ(Scene.WorldNodesCount[1], 3);
  EXPECT_NEAR(Scene.WorldNodes[1][2]->Pivot.x, 4.0f, 1e-5f);
  EXPECT_EQ(NodeTableLinks(Scene.WorldNodes[1], 3), "0:1 1:2 2:");
  EXPECT_EQ(Scene.WorldTrees[1], nullptr);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(WorldObjectSelected[i], 0);
  EXPECT_TRUE(MouseUp());
  EXPECT_EQ(e.Message(), "");
}

TEST_F(BonePanelProps, MoreThan256PropsChangeNothing) {
  for (int i = 0; i < 257; ++i) WorldObjectSelected[e.AddObject(BppBox({(float)i, 0, 0}))] = 1;
  TOGGLE_SELECTION = 1;
  for (unsigned code : {25856u, 28418u}) {
    ModellingMessageText[0] = 0;
    EXPECT_TRUE(PropTreeCommand(code));
    EXPECT_EQ(e.Message(), "There is nothing to do with your selection.");
    EXPECT_EQ(Scene.nbWorld, 257);
    EXPECT_EQ(TOGGLE_SELECTION, 1);
    EXPECT_NEAR(Scene.World[7]->Coo.x, 7.0f, 1e-6f);
  }
}

TEST_F(BonePanelProps, NodalTreeRootsAtTheSelectedProp) {
  for (int x = 0; x < 3; ++x) e.AddObject(PlacedBox("p", {x - 0.5f, -0.5f, -0.5f}, {x + 0.5f, 0.5f, 0.5f}, 0, 0));
  for (int i = 0; i < 3; ++i) WorldObjectSelected[i] = 1;
  TOGGLE_SELECTION = 1;
  Scene.Focus = 2;
  EXPECT_TRUE(PropTreeCommand(28417));
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_STREQ(Scene.World[0]->Name, "NODALTREE");
  EXPECT_EQ(NodeTableLinks(Scene.WorldNodes[0], Scene.WorldNodesCount[0]), "0: 1:0 2:1");
}

TEST_F(BonePanelProps, MergeRemovesThePreviousObject) {
  CObject3D* prev = BppTriangle({0, 0, 0});
  SetBoneIndex(prev->Vertices[0], 0, 1);
  CObject3D* sel = BppTriangle({0, 0, 0});
  e.AddObject(prev, BppChain(2));
  e.AddObject(sel, BppChain(3));
  Scene.Focus = 1;
  Scene.FocusOld = 0;
  e.pivot = 1;
  EXPECT_TRUE(PropTreeCommand(37888));
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0], sel);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(Scene.FocusOld, 0);
  ASSERT_NE(Scene.WorldTrees[0], nullptr);
  EXPECT_EQ(Scene.WorldTrees[0]->NbEntries(), 5);
  EXPECT_EQ(Scene.WorldTrees[1], nullptr);
  EXPECT_EQ(sel->nVertices, 6);
  EXPECT_EQ(BoneIndex(sel->Vertices[3], 0), 4);
}

TEST_F(BonePanelProps, MergeRefusals) {
  struct Row {
    bool prevTree;
    int focusOld;
    int pivot;
    int multiple;
    const char* message;
  } rows[] = {
      {true, 0, -1, 0, "You must select a pivot to apply."},
      {false, 0, 1, 0, "This applies to two bones tree."},
      {true, 1, 1, 0, "This applies to two bones tree."},
      {true, 0, 1, 1, "This applies to two bones tree."},
  };
  for (const Row& r : rows) {
    e.Install();
    e.AddObject(BppTriangle({0, 0, 0}), r.prevTree ? BppChain(2) : nullptr);
    e.AddObject(BppTriangle({0, 0, 0}), BppChain(3));
    Scene.Focus = 1;
    Scene.FocusOld = r.focusOld;
    e.pivot = r.pivot;
    TOGGLE_SELECTION = r.multiple;
    EXPECT_TRUE(PropTreeCommand(37888));
    EXPECT_EQ(e.Message(), r.message);
    EXPECT_EQ(Scene.nbWorld, 2);
    EXPECT_EQ(Scene.WorldTrees[1]->NbEntries(), 3);
  }
}

TEST_F(BonePanelProps, TreePropMessagesAndResult) {
  struct Row {
    int multiple, focusOld, prevPivot;
    bool prevTree;
    const char* message;
    bool made;
  } rows[] = {
      {1, 0, 1, true, "This applies to bones tree.", false},
      {0, 1, 1, true, "This affect a world object with a bones tree.", false},
      {0, 0, 1, false, "This applies to bones tree with world object.", false},
      {0, 0, -1, true, "No node in selection with bones tree.", false},
      {0, 0, 9, true, "", false},
      {0, 0, 1, true, "", true},
  };
  for (const Row& r : rows) {
    e.Install();
    e.AddObject(BppTriangle({0, 0, 0}), r.prevTree ? BppChain(2) : nullptr);
    CObject3D* sel = BppTriangle({0, 0, 0});
    sel->Coo.Init(0, 3, 0);
    e.AddObject(sel);
    Scene.Focus = 1;
    Scene.FocusOld = r.focusOld;
    e.prevPivot = r.prevPivot;
    TOGGLE_SELECTION = r.multiple;
    EXPECT_TRUE(PropTreeCommand(38913));
    EXPECT_EQ(e.Message(), r.message);
    EXPECT_EQ(Scene.WorldTrees[1] != nullptr, r.made);
    if (r.made) {
      EXPECT_NEAR(sel->Coo.x, 1.0f, 1e-6f);
      EXPECT_NEAR(sel->Vertices[0].Stok.x + sel->Coo.x, 0.0f, 1e-6f);
      EXPECT_NEAR(sel->Vertices[0].Stok.y + sel->Coo.y, 3.0f, 1e-6f);
    }
  }
}

TEST_F(BonePanelProps, PlacedWithShiftKeepsTheGarmentsBinding) {
  e.AddObject(BppTriangle({0, 0, 0}), BppChain(2));
  CObject3D* garment = BppTriangle({0, 0, 0.1f});
  for (int i = 0; i < 3; ++i) SetBoneIndex(garment->Vertices[i], 0, 7);
  e.AddObject(garment);
  Scene.Focus = 1;
  Scene.FocusOld = 0;
  e.Hold(BONE_KEY_LSHIFT);
  EXPECT_TRUE(PropTreeCommand(38915));
  ASSERT_NE(Scene.WorldTrees[1], nullptr);
  EXPECT_EQ(Scene.WorldTrees[1]->NbEntries(), 2);
  EXPECT_EQ(BoneIndex(garment->Vertices[0], 0), 7);
  // A second click: the garment has a tree now.
  EXPECT_TRUE(PropTreeCommand(38914));
  EXPECT_EQ(e.Message(), "This applies to bones tree with basic world object.");
}

TEST_F(BonePanelProps, AddLocalAtPivotRecordsOneUndoStep) {
  CObject3D* prev = new CObject3D;
  Build(*prev, {{1, 0, 0}, {2, 0, 0}, {1, 0, 1}}, {{0, 1, 2}});
  e.AddObject(prev);
  const int s = e.AddObject(BppTriangle({0, 0, 0}));
  for (int i = 0; i < 3; ++i) {
    CNode* n = new CNode(nullptr, i);
    n->SetPivot(0, 5.0f * (i == 2), 0);
    e.AddTempNode(s, n);
  }
  Scene.Focus = 1;
  Scene.FocusOld = 0;
  e.selectedTempNode = 2;
  EXPECT_TRUE(PropTreeCommand(19458));
  EXPECT_EQ(UndoRecordId, 40119);
  CObject3D* r = Scene.World[1];
  ASSERT_EQ(r->nVertices, 6);
  EXPECT_NEAR(r->Vertices[3].Stok.y, 5.0f, 1e-6f);
  EXPECT_NEAR(r->Vertices[3].Stok.x, 1.0f, 1e-6f);
  EXPECT_EQ(BoneIndex(r->Vertices[3], 0), 2);
  EXPECT_EQ(BoneWeight(r->Vertices[3], 0), 1.0f);
  EXPECT_EQ(Scene.WorldNodesCount[1], 3);
  EXPECT_TRUE(MouseUp());
}

TEST_F(BonePanelProps, AddAtPivotRefusals) {
  struct Row {
    int nodes, selected, focusOld;
    const char* message;
  } rows[] = {
      {0, 0, 0, "You must select a pivot."},
      {2, -1, 0, "You must select a pivot."},
      {2, 5, 0, "You must select a pivot."},
      {2, 1, 1, "You must select two objects."},
  };
  for (const Row& r : rows) {
    e.Install();
    UndoRecordId = 0;
    e.AddObject(BppTriangle({0, 0, 0}));
    CObject3D* sel = BppTriangle({0, 0, 0});
    const int s = e.AddObject(sel);
    for (int i = 0; i < r.nodes; ++i) e.AddTempNode(s, new CNode(nullptr, i));
    Scene.Focus = 1;
    Scene.FocusOld = r.focusOld;
    e.selectedTempNode = r.selected;
    EXPECT_TRUE(PropTreeCommand(19457));
    EXPECT_EQ(e.Message(), r.message);
    EXPECT_EQ(UndoRecordId, 0);
    EXPECT_EQ(Scene.World[1], sel);
  }
}

TEST_F(BonePanelProps, ReplicateNeedsThePattern) {
  CObject3D* obj = BppTriangle({0, 0, 0});
  e.AddObject(obj);
  EXPECT_TRUE(PropTreeCommand(33282));
  EXPECT_EQ(e.Message(), "There is nothing to do with your selection.");
  EXPECT_EQ(Scene.WorldNodesCount[0], 0);
  pattern = new CObject3D;
  Build(*pattern, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 2, 1}, {0, 3, 2}});
  pattern->CalculateNormals(-1);
  BoneEditor.replicate = &pattern;
  ModellingMessageText[0] = 0;
  EXPECT_TRUE(PropTreeCommand(33282));
  EXPECT_EQ(e.Message(), "");
  EXPECT_EQ(Scene.WorldNodesCount[0], 4);
  EXPECT_EQ(obj->Modified, 1);
  EXPECT_TRUE(MouseUp());
}

}  // namespace bonepanelprops_test
