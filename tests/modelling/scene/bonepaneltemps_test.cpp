// The temporary node commands of the "Bones Edit" panel, the translation and
// mirror step on the selected node, and the "Nodes" buttons of both panels,
// driven through a test editor.
#include "modelling/scene/bonepaneltemps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bone_panel_scene.h"
#include "bone_templates.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/tempnodes.h"

namespace bonepaneltemps_test {

const char* const kTempsNothing = "There is nothing to do with your selection.";

class BonePanelTemps : public ::testing::Test {
 protected:
  BonePanelEditor e;
  void SetUp() override { e.Install(); }
  void TearDown() override { e.Remove(); }

  // A world object of `vertices` vertices (vertex i bound to i in every slot)
  // with nodes linked under parents[i], node i at (i, 0, 0).
  int Object(const std::vector<int>& parents, int vertices = 0, CTree* tree = nullptr) {
    CObject3D* o = new CObject3D;
    o->Init(vertices, 0);
    for (int i = 0; i < vertices; ++i)
      for (int k = 0; k < 4; ++k) SetBoneIndex(o->Vertices[i], k, static_cast<unsigned short>(i));
    const int w = e.AddObject(o, tree);
    for (size_t i = 0; i < parents.size(); ++i) {
      CNode* n = new CNode(nullptr, static_cast<int>(i));
      n->SetPivot(static_cast<float>(i), 0, 0);
      e.AddTempNode(w, n);
    }
    for (size_t i = 0; i < parents.size(); ++i)
      if (parents[i] >= 0) Scene.WorldNodes[w][parents[i]]->Add(Scene.WorldNodes[w][i]);
    return w;
  }
  short Count(int w = 0) const { return Scene.WorldNodesCount[w]; }
  CNode* Node(int slot, int w = 0) const { return Scene.WorldNodes[w][slot]; }
  std::string Links(int w = 0) const { return NodeTableLinks(Scene.WorldNodes[w], Scene.WorldNodesCount[w]); }
};

// Node 0's children 1, 2, 3 with 2, 3 and 3 children.
const std::vector<int> kTempsFork = {-1, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3};

CTree* TempsForkTree() {
  static const BoneTemplateRow rows[12] = {
      {-1, {1, 2, 3}, 0, 0, 0}, {0, {4, 5, -1}, 1, 0, 0}, {0, {6, 7, 8}, 2, 0, 0}, {0, {9, 10, 11}, 3, 0, 0},
      {1, {-1, -1, -1}, 4, 0, 0}, {1, {-1, -1, -1}, 5, 0, 0}, {2, {-1, -1, -1}, 6, 0, 0},
      {2, {-1, -1, -1}, 7, 0, 0}, {2, {-1, -1, -1}, 8, 0, 0}, {3, {-1, -1, -1}, 9, 0, 0},
      {3, {-1, -1, -1}, 10, 0, 0}, {3, {-1, -1, -1}, 11, 0, 0},
  };
  return BoneTemplateBuild(rows, 12, nullptr);
}

TEST_F(BonePanelTemps, ValuesOfTheGroups) {
  Object({-1});
  for (unsigned int v : {2305u, 2306u, 2560u, 2816u, 3073u, 3074u, 3075u, 3584u, 3840u, 4096u, 17664u, 34049u,
                         34050u})
    EXPECT_TRUE(TempNodeCommand(v)) << v;
  for (unsigned int v : {0u, 257u, 14849u, 23809u, 2304u, 4608u, 34051u}) EXPECT_FALSE(TempNodeCommand(v)) << v;
  for (unsigned int v : {257u, 258u, 259u, 513u, 514u, 515u, 14849u, 14850u}) EXPECT_TRUE(TempNodeStepFour(v)) << v;
  for (unsigned int v : {256u, 260u, 512u, 2305u, 14851u}) EXPECT_FALSE(TempNodeStepFour(v)) << v;
  for (unsigned int v : {23809u, 23810u, 33025u, 33026u}) EXPECT_TRUE(NodeStepCommand(v, true)) << v;
  for (unsigned int v : {23808u, 33027u, 2305u}) EXPECT_FALSE(NodeStepCommand(v, false)) << v;
}

TEST_F(BonePanelTemps, NewPivotAtTwoFaceCentroids) {
  Object({-1, 0});
  CObject3D* o = Scene.World[0];
  o->Free();
  o->Init(6, 2);
  const CVector p[6] = {{0, 0, 0}, {3, 0, 0}, {0, 0, 0}, {3, 3, 0}, {6, 3, 0}, {0, 3, 0}};
  for (int i = 0; i < 6; ++i) o->Vertices[i].Stok = p[i];
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(3, 4, 5);
  o->Faces[0].tag2 = o->Faces[1].tag2 = 1;
  Scene.FacesMode = 1;
  EXPECT_TRUE(TempNodeCommand(2305));
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Node(2)->Id, 2);
  EXPECT_NEAR(Node(2)->Pivot.x, 2, 1e-5);
  EXPECT_NEAR(Node(2)->Pivot.y, 1.5f, 1e-5);
  EXPECT_EQ(Links(), "0:1 1: 2:");
  EXPECT_EQ(e.Message(), "");
}

TEST_F(BonePanelTemps, PivotRefusals) {
  const struct {
    const char* name;
    unsigned int code;
    int nodes, selected;
    bool tree, tagged;
    const char* message;
    int count;
  } cases[] = {
      {"new: no selection", 2305, 2, 0, false, false,
       "You must select faces or vertices to local position for new Pivot.", 2},
      {"new: a full row", 2305, 256, 0, false, true, kTempsNothing, 256},
      {"new: with a tree nothing", 2305, 2, 0, true, true, "", 2},
      {"replace: no node", 2306, 2, -1, false, true, "You must select a Pivot to replace it.", 2},
      {"replace: no selection", 2306, 2, 1, false, false,
       "You must select faces or vertices to new local position for Pivot.", 2},
      {"replace: with a tree nothing", 2306, 2, 1, true, true, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e.Remove();
    e.Install();
    Object(std::vector<int>(c.nodes, -1), 3, c.tree ? BoneTemplateBiped() : nullptr);
    Scene.VertexTagsMode = 1;
    Scene.World[0]->Vertices[2].tag2 = c.tagged ? 1 : 0;
    Scene.World[0]->Vertices[2].Stok.Init(7, 8, 9);
    e.selectedTempNode = c.selected;
    EXPECT_TRUE(TempNodeCommand(c.code));
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_EQ(Count(), c.count);
    if (c.selected >= 0) {
      EXPECT_EQ(Node(c.selected)->Pivot.x, c.selected);
    }
  }
}

TEST_F(BonePanelTemps, DeletePivotClearsSelections) {
  Object({-1, 0, 1}, 3);
  e.selectedTempNode = 1;
  e.pivot = 4;
  EXPECT_TRUE(TempNodeCommand(2560));
  EXPECT_EQ(Links(), "0:1 1:");
  EXPECT_EQ(e.selectedTempNode, -1);
  EXPECT_EQ(e.pivot, -1);
  EXPECT_EQ(Scene.World[0]->Modified, 1);
  EXPECT_EQ(BoneIndex(Scene.World[0]->Vertices[1], 0), 0);
  EXPECT_EQ(BoneIndex(Scene.World[0]->Vertices[2], 0), 1);
}

TEST_F(BonePanelTemps, LinkArming) {
  const struct {
    unsigned int code;
    int nodes, selected;
    int create, remove, optimize;
    const char* message;
  } cases[] = {
      {2816, 3, 1, 1, 5, 5, ""}, {3073, 3, 1, 5, 1, 0, ""}, {3074, 3, 1, 5, 1, 1, ""},
      {3075, 3, 1, 5, 1, 2, ""}, {2816, 3, -1, 5, 5, 5, ""}, {3075, 3, 3, 5, 5, 5, ""},
      {2816, 256, 1, 5, 5, 5, kTempsNothing}, {3074, 256, 1, 5, 5, 5, kTempsNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.nodes << " " << c.selected);
    e.Remove();
    e.Install();
    Object(std::vector<int>(c.nodes, -1));
    e.createLink = e.deleteLink = e.optimize = 5;
    e.selectedTempNode = c.selected;
    EXPECT_TRUE(TempNodeCommand(c.code));
    EXPECT_EQ(e.createLink, c.create);
    EXPECT_EQ(e.deleteLink, c.remove);
    EXPECT_EQ(e.optimize, c.optimize);
    EXPECT_EQ(e.Message(), c.message);
  }
}

TEST_F(BonePanelTemps, DeleteTemporaryNodesKeepsBinding) {
  Object({-1, 0, 1}, 3);
  e.selectedTempNode = 2;
  EXPECT_TRUE(TempNodeCommand(3584));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Node(0), nullptr);
  EXPECT_EQ(e.selectedTempNode, -1);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(BoneIndex(Scene.World[0]->Vertices[i], k), i);
}

TEST_F(BonePanelTemps, TreeToNodesAndBack) {
  CTree* tree = BoneTemplateBiped();
  for (int id = 0; id < 17; ++id) BoneTemplateNode(tree, id)->KeyEuler[3].Init(0, id, 0);
  Object({}, 17, tree);
  Scene.World[0]->Coo.Init(1, 2, 3);
  e.pivot = 12;
  EXPECT_TRUE(TempNodeCommand(3840));
  EXPECT_EQ(Scene.WorldTrees[0], nullptr);
  ASSERT_EQ(Count(), 17);
  EXPECT_EQ(e.selectedTempNode, 12);
  EXPECT_STREQ(Node(4)->Name, "L_hand");
  EXPECT_EQ(Scene.World[0]->Modified, 1);
  Scene.World[0]->Modified = 0;

  EXPECT_TRUE(TempNodeCommand(4096));
  CTree* back = Scene.WorldTrees[0];
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(e.selectedTempNode, -1);
  EXPECT_EQ(back->Applied, 1);
  EXPECT_EQ(back->Position.y, 2);
  EXPECT_EQ(Scene.BonesBuffer[0], nullptr);
  EXPECT_EQ(Scene.World[0]->Modified, 1);
  CTree* ref = BoneTemplateBiped();
  ASSERT_EQ(back->NbEntries(), 17);
  for (int id = 0; id < 17; ++id) {
    SCOPED_TRACE(id);
    CNode* a = BoneTemplateNode(back, id);
    CNode* r = BoneTemplateNode(ref, id);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->Name, r->Name);
    EXPECT_EQ(a->Pivot.z, r->Pivot.z);
    EXPECT_EQ(a->NbChilds, r->NbChilds);
    EXPECT_EQ(a->KeyEuler[3].y, id);
  }
  BoneTemplateRelease(ref);

  EXPECT_TRUE(TempNodeCommand(4096));  // a tree already: nothing
  EXPECT_EQ(Scene.WorldTrees[0], back);
}

TEST_F(BonePanelTemps, TreeTooLargeForTheRow) {
  CTree* tree = new CTree();
  tree->Root = new CNode(nullptr, 0);
  tree->Root->Add(new CNode(nullptr, 260));
  Object({}, 0, tree);
  EXPECT_TRUE(TempNodeCommand(3840));
  EXPECT_EQ(e.Message(), kTempsNothing);
  EXPECT_EQ(Scene.WorldTrees[0], tree);
  EXPECT_EQ(Count(), 0);
}

TEST_F(BonePanelTemps, BasePivotAndSons) {
  Object({-1, 0, 1, 2, 3, 4, 5, 6}, 8);
  e.selectedTempNode = 5;
  EXPECT_TRUE(TempNodeCommand(34049));
  EXPECT_EQ(e.selectedTempNode, 0);
  EXPECT_EQ(Node(0)->Pivot.x, 5);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(BoneIndex(Scene.World[0]->Vertices[0], k), 5);
    EXPECT_EQ(BoneIndex(Scene.World[0]->Vertices[5], k), 0);
  }

  e.Remove();
  e.Install();
  Object({-1, 0, 1, 2}, 4);
  e.selectedTempNode = 1;
  EXPECT_TRUE(TempNodeCommand(17664));
  EXPECT_EQ(Links(), "0:1 1:");
  EXPECT_EQ(BoneIndex(Scene.World[0]->Vertices[3], 0), 1);
  e.selectedTempNode = 5;
  EXPECT_TRUE(TempNodeCommand(17664));
  EXPECT_EQ(Count(), 2);
}

TEST_F(BonePanelTemps, BaseUnderBelowTheObject) {
  Object({-1, 0, 1});
  Node(1)->SetPivot(0, 6, 0);
  Scene.World[0]->Coo.Init(4, 1, 2);
  e.selectedTempNode = 2;
  EXPECT_TRUE(TempNodeCommand(34050));
  EXPECT_NEAR(Node(2)->Pivot.x, 0, 1e-5);
  EXPECT_NEAR(Node(2)->Pivot.y, 6, 1e-5);
  EXPECT_NEAR(Node(2)->Pivot.z, 0, 1e-5);
}

TEST_F(BonePanelTemps, TranslationOfTheSelectedNode) {
  const struct {
    unsigned int code;
    int key;
    CVector pivot;
  } cases[] = {
      {257, 0, {1.0125f, 0, 0}}, {514, BONE_KEY_SPACE, {1, -0.25f, 0}}, {259, BONE_KEY_LOPTION, {1, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    e.Remove();
    e.Install();
    Object({-1, 0});
    if (c.key) e.Hold(c.key);
    e.selectedTempNode = 1;
    EXPECT_TRUE(TempNodeStepFour(c.code));
    EXPECT_FLOAT_EQ(Node(1)->Pivot.x, c.pivot.x);
    EXPECT_FLOAT_EQ(Node(1)->Pivot.y, c.pivot.y);
    EXPECT_FLOAT_EQ(Node(1)->Pivot.z, c.pivot.z);
    EXPECT_EQ(e.actSpace, 1);
    EXPECT_EQ(e.buttons[0], 0);
    EXPECT_EQ(Scene.World[0]->Modified, 1);
  }
  e.selectedTempNode = 4;  // outside the row: nothing
  EXPECT_TRUE(TempNodeStepFour(257));
  EXPECT_FLOAT_EQ(Node(1)->Pivot.z, 1);
}

TEST_F(BonePanelTemps, Symmetry) {
  const struct {
    const char* name;
    unsigned int code;
    int nodes;
    bool tree;
    int count;
    const char* message;
  } cases[] = {
      {"/X", 14849, 2, false, 3, ""},
      {"/Z", 14850, 2, false, 3, ""},
      {"with a tree: nothing", 14849, 2, true, 2, ""},
      {"a full row", 14850, 256, false, 256, kTempsNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e.Remove();
    e.Install();
    Object(std::vector<int>(c.nodes, -1), 0, c.tree ? BoneTemplateBiped() : nullptr);
    Node(1)->SetPivot(2, 1, 3);
    e.selectedTempNode = 1;
    EXPECT_TRUE(TempNodeStepFour(c.code));
    EXPECT_EQ(Count(), c.count);
    EXPECT_EQ(e.Message(), c.message);
    if (c.count == 3) {
      EXPECT_EQ(Node(2)->Pivot.x, c.code == 14849 ? -2 : 2);
      EXPECT_EQ(Node(2)->Pivot.y, 1);
      EXPECT_EQ(Node(2)->Pivot.z, c.code == 14849 ? 3 : -3);
    }
  }
}

TEST_F(BonePanelTemps, NodesStepsOnNodes) {
  const struct {
    const char* name;
    unsigned int code;
    bool bonesEdit;
    int selected, after;
    const char* message;
  } cases[] = {
      {"+ on the last", 23809, false, 11, 0, ""},
      {"- on 0", 23810, true, 0, 11, ""},
      {"next single: the second of 2, 3, 3", 33025, true, 0, 2, ""},
      {"next single on a leaf", 33025, false, 4, 4, "No single next."},
      {"prev", 33026, false, 7, 2, ""},
      {"prev on the root", 33026, true, 0, 0, "Root node."},
      {"next single without a node (Bones Edit)", 33025, true, -1, -1, "No selected node."},
      {"prev without a node (Bones Edit)", 33026, true, 12, 12, "No selected node."},
      {"next single without a node (Bones and Props)", 33025, false, -1, -1, ""},
      {"prev without a node (Bones and Props)", 33026, false, 40, 40, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e.Remove();
    e.Install();
    Object(kTempsFork);
    e.selectedTempNode = c.selected;
    e.pivot = 3;
    EXPECT_TRUE(NodeStepCommand(c.code, c.bonesEdit));
    EXPECT_EQ(e.selectedTempNode, c.after);
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_EQ(e.pivot, 3);  // no tree
  }
}

TEST_F(BonePanelTemps, NodesStepsOnTree) {
  const struct {
    const char* name;
    unsigned int code;
    bool bonesEdit;
    int pivot, after;
    const char* message;
  } cases[] = {
      {"+ on the last", 23809, false, 11, 0, ""},
      {"- on 0", 23810, true, 0, 11, ""},
      {"next single: the second of 2, 3, 3", 33025, false, 0, 2, ""},
      {"next single on a leaf", 33025, true, 6, 6, "No single next."},
      {"prev", 33026, true, 10, 3, ""},
      {"prev on the root", 33026, false, 0, 0, "Root node."},
      {"no bone (Bones Edit)", 33026, true, -1, -1, "No selected node."},
      {"no bone of that id (Bones Edit)", 33025, true, 30, 30, "No selected node."},
      {"no bone (Bones and Props)", 33025, false, -1, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e.Remove();
    e.Install();
    Object({}, 0, TempsForkTree());
    e.pivot = c.pivot;
    e.selectedTempNode = 5;
    EXPECT_TRUE(NodeStepCommand(c.code, c.bonesEdit));
    EXPECT_EQ(e.pivot, c.after);
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_EQ(e.selectedTempNode, 5);  // no temporary nodes
  }
}

TEST_F(BonePanelTemps, NodesStepsOnBoth) {
  Object({-1, 0, 1}, 0, TempsForkTree());
  e.selectedTempNode = 2;
  e.pivot = 11;
  EXPECT_TRUE(NodeStepCommand(23809, false));
  EXPECT_EQ(e.selectedTempNode, 0);
  EXPECT_EQ(e.pivot, 0);
}

TEST_F(BonePanelTemps, NoObjectDoesNothing) {
  Object({-1, 0});
  Scene.Focus = 3;
  e.selectedTempNode = 1;
  for (unsigned int v : {2305u, 2560u, 3584u, 4096u, 34049u}) EXPECT_TRUE(TempNodeCommand(v));
  EXPECT_TRUE(TempNodeStepFour(257));
  EXPECT_TRUE(NodeStepCommand(33026, true));
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Node(1)->Pivot.x, 1);
  EXPECT_EQ(e.selectedTempNode, 1);
  EXPECT_EQ(e.Message(), "");
}

}  // namespace bonepaneltemps_test
