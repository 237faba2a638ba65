// The clothing animation, stick puppet, mesh replacement and bank pose
// commands of the "Bones and Props" panel, driven through a test editor.
#include "modelling/scene/bonepanelcloth.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/treeseparate.h"  // Required for: nBallsTree
#include "scene/qel.h"
#include "tests/support/bone_panel_scene.h"

namespace {

// A tree of `n` bones in a chain with neutral keys of scale 1 (owned by the scene once added).
CTree* ClothPanelTree(int n) {
  CTree* t = new CTree();
  CNode* prev = nullptr;
  for (int i = 0; i < n; ++i) {
    CNode* b = new CNode(prev, i);
    if (prev) prev->Add(b);
    for (int k = 0; k < NODE_KEYS; ++k) {
      b->KeyScale[k].Init(1, 1, 1);
      b->KeyEuler[k].Init(0, 0, 0);
      b->KeyTranslate[k].Init(0, 0, 0);
      b->KeyQuaternion[k].Id();
    }
    if (!prev) t->Root = b;
    prev = b;
  }
  return t;
}

// A triangle bound to bone 0.
CObject3D* ClothPanelTriangle(float x) {
  CObject3D* o = new CObject3D();
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(x, 0, 0);
  o->Vertices[1].Stok.Init(x + 1, 0, 0);
  o->Vertices[2].Stok.Init(x, 1, 0);
  for (int i = 0; i < 3; ++i) {
    SetBoneIndex(o->Vertices[i], 0, 0);
    SetBoneWeight(o->Vertices[i], 0, 1);
  }
  o->Faces[0].Init(0, 1, 2);
  return o;
}

CObject3D* ClothPanelBox(const char* name) {
  CObject3D* o = new CObject3D();
  o->Cube(1, 1, 1);
  strcpy(o->Name, name);
  return o;
}

class BonePanelClothTest : public ::testing::Test {
 protected:
  BonePanelEditor ed;
  void SetUp() override { ed.Install(); }
  void TearDown() override {
    ed.Remove();
    nBallsTree = 0;
  }

  // World object 0 (selected) with three chained temporary nodes, world
  // object 1 with a tree.
  void PuppetScene() {
    ed.AddObject(ClothPanelTriangle(0));
    ed.AddObject(ClothPanelTriangle(5), ClothPanelTree(2));
    CNode* prev = nullptr;
    for (int i = 0; i < 3; ++i) {
      CNode* n = new CNode();
      n->Id = i;
      n->NbChilds = 0;
      n->Pivot.Init(0, (float)(i * i), 0);
      if (prev) prev->Add(n);
      ed.AddTempNode(0, n);
      prev = n;
    }
    ed.selectedTempNode = 1;
  }

  // The body (selected, with a one-bone tree) and the cloth (previous) with
  // one fixed vertex.
  void ClothScene() {
    CObject3D* body = ClothPanelTriangle(0);
    ed.AddObject(body, ClothPanelTree(1));
    CObject3D* cloth = ClothPanelTriangle(0);
    cloth->Vertices[0].tag2 = 1;
    ed.AddObject(cloth);
    Scene.Focus = 0;
    Scene.FocusOld = 1;
    ed.pivot = 0;
  }
};

TEST_F(BonePanelClothTest, OnlyTheGroupsValues) {
  EXPECT_FALSE(ClothCommand(8960));
  EXPECT_FALSE(StickCommand(18176));
  EXPECT_FALSE(GetBankCommand(11009));
  for (unsigned c : {18176u, 18432u, 18688u, 18944u}) EXPECT_TRUE(ClothCommand(c)) << c;
  for (unsigned c : {8960u, 9217u, 9218u, 9473u, 9474u, 11009u, 11010u, 11265u, 11266u})
    EXPECT_TRUE(StickCommand(c)) << c;
  for (unsigned c : {22273u, 22274u, 22529u, 22530u}) EXPECT_TRUE(GetBankCommand(c)) << c;
  EXPECT_EQ(Scene.nbWorld, 0);
}

TEST_F(BonePanelClothTest, GeneratedPuppetReplacesEveryWorldObject) {
  PuppetScene();
  ASSERT_TRUE(StickCommand(8960));
  ASSERT_EQ(Scene.nbWorld, 2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(Scene.World[i], nullptr);
    EXPECT_EQ(Scene.World[i]->Status, 0);
    EXPECT_EQ(Scene.WorldTrees[i], nullptr);
    EXPECT_EQ(Scene.WorldNodesCount[i], 0);
  }
  // The second link, from (0, 1, 0) to (0, 4, 0), is centred at y 2.5.
  EXPECT_FLOAT_EQ(Scene.World[1]->Coo.y, 2.5f);
  EXPECT_EQ(ed.selectedTempNode, -1);
}

TEST_F(BonePanelClothTest, BankPuppetButtonsUseTheirSlot) {
  struct Case {
    unsigned code;
    int slot;
  } cases[] = {{9217, 0}, {9218, 1}, {9473, 2}, {9474, 3}};
  for (const Case& c : cases) {
    ed.Remove();
    ed.Install();
    PuppetScene();
    CObject3D* const before = Scene.World[0];
    // An empty slot keeps the scene.
    ASSERT_TRUE(StickCommand(c.code));
    EXPECT_EQ(Scene.nbWorld, 2) << c.code;
    EXPECT_EQ(Scene.World[0], before) << c.code;
    EXPECT_EQ(Scene.WorldNodesCount[0], 3) << c.code;
    ed.banks[c.slot] = ClothPanelBox("BOX");
    ASSERT_TRUE(StickCommand(c.code));
    EXPECT_EQ(Scene.nbWorld, 2) << c.code;
    EXPECT_EQ(Scene.World[0]->Status, 2) << c.code;
    EXPECT_STREQ(ed.banks[c.slot]->Name, "PUPPET") << c.code;
  }
}

TEST_F(BonePanelClothTest, TooManySticksAreRefusedBeforeAnythingIsReleased) {
  ed.AddObject(ClothPanelTriangle(0));
  CNode* child = new CNode();
  child->Id = 33;
  child->NbChilds = 0;
  child->Pivot.Init(0, 1, 0);
  for (int i = 0; i < 33; ++i) {
    CNode* n = new CNode();
    n->Id = i;
    n->Pivot.Init(0, 0, 0);
    for (int c = 0; c < NODE_CHILD_SLOTS; ++c) n->Childs[c] = child;
    n->NbChilds = NODE_CHILD_SLOTS;
    ed.AddTempNode(0, n);
  }
  ed.AddTempNode(0, child);
  CObject3D* const before = Scene.World[0];
  ASSERT_TRUE(StickCommand(8960));
  EXPECT_EQ(ed.Message(), "There is nothing to do with your selection.");
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0], before);
  EXPECT_EQ(Scene.WorldNodesCount[0], 34);
}

TEST_F(BonePanelClothTest, ReplaceObjectTakesTheBankCopyInPlace) {
  struct Case {
    unsigned code;
    int slot;
  } cases[] = {{11009, 0}, {11010, 1}, {11265, 2}, {11266, 3}};
  for (const Case& c : cases) {
    ed.Remove();
    ed.Install();
    PuppetScene();
    CObject3D* const before = Scene.World[0];
    CTree* const tree = Scene.WorldTrees[1];
    // An empty slot: only the changed flag.
    before->Modified = 0;
    ASSERT_TRUE(StickCommand(c.code));
    EXPECT_EQ(Scene.World[0], before) << c.code;
    EXPECT_EQ(before->Modified, 1) << c.code;
    ed.banks[c.slot] = ClothPanelBox("BOX");
    ASSERT_TRUE(StickCommand(c.code));
    ASSERT_NE(Scene.World[0], nullptr);
    EXPECT_STREQ(Scene.World[0]->Name, "PUPPET") << c.code;
    EXPECT_EQ(Scene.World[0]->Status, 0) << c.code;
    EXPECT_EQ(Scene.WorldNodesCount[0], 3) << c.code;
    EXPECT_EQ(Scene.WorldTrees[1], tree) << c.code;
    EXPECT_STREQ(ed.banks[c.slot]->Name, "BOX") << c.code;
  }
}

TEST_F(BonePanelClothTest, ReplaceObjectWithoutNodesOrVerticesKeepsTheObject) {
  ed.banks[0] = ClothPanelBox("BOX");
  CObject3D* plain = ClothPanelTriangle(0);
  ed.AddObject(plain);
  plain->Modified = 0;
  ASSERT_TRUE(StickCommand(11009));
  EXPECT_EQ(Scene.World[0], plain);
  EXPECT_EQ(plain->Modified, 1);

  CObject3D* empty = new CObject3D();
  Scene.World[0] = empty;
  DeleteObject(plain);
  CNode* n = new CNode();
  n->NbChilds = 0;
  ed.AddTempNode(0, n);
  ASSERT_TRUE(StickCommand(11009));
  EXPECT_EQ(Scene.World[0], empty);
}

TEST_F(BonePanelClothTest, GetBankReplacesTheSlotWithThePoseAtTheKey) {
  ed.AddObject(ClothPanelTriangle(0), ClothPanelTree(1));
  ed.banks[1] = ClothPanelBox("OLD");
  ed.key = 12;
  ASSERT_TRUE(GetBankCommand(22274));
  ASSERT_NE(ed.banks[1], nullptr);
  EXPECT_STREQ(ed.banks[1]->Name, "Morph12");
  EXPECT_EQ(ed.bankNumber, 1);
  // The highest vertex stands at y 0.
  EXPECT_FLOAT_EQ(ed.banks[1]->Vertices[2].Stok.y, 0.0f);
  ASSERT_TRUE(GetBankCommand(22530));
  EXPECT_EQ(ed.bankNumber, 3);
  ASSERT_NE(ed.banks[3], nullptr);

  // Added objects edited, or no tree: nothing.
  ed.added = 1;
  ASSERT_TRUE(GetBankCommand(22273));
  EXPECT_EQ(ed.banks[0], nullptr);
  ed.added = 0;
  Scene.Focus = ed.AddObject(ClothPanelTriangle(0));
  ASSERT_TRUE(GetBankCommand(22273));
  EXPECT_EQ(ed.banks[0], nullptr);
}

TEST_F(BonePanelClothTest, ClothRunsOrRefusesWithItsMessage) {
  struct Case {
    const char* name;
    unsigned code;
    int key, pivot, focusOld;
    bool fixed;
    const char* message;  // null: the result is appended
  } cases[] = {
      {"plain at key 200", 18176, 200, 0, 1, true, nullptr},
      {"double at key 127", 18432, 127, 0, 1, true, nullptr},
      {"double at key 128", 18432, 128, 0, 1, true, "You must select an interval of keyframes inferior to 128 (x2)."},
      {"double sinus at key 128", 18944, 128, 0, 1, true,
       "You must select an interval of keyframes inferior to 128 (x2)."},
      {"key 0", 18688, 0, 0, 1, true, "You must select an interval of keyframes."},
      {"previous is the body", 18176, 4, 0, 0, true, "You must select a Tree and another *World* object to convert."},
      {"no previous", 18176, 4, 0, -1, true, "You must select a Tree and another *World* object to convert."},
      {"no fixed vertex", 18176, 4, 0, 1, false, "You must select fixed vertices on second object."},
      {"no selected bone", 18176, 4, -1, 1, true, "You must select a node in Tree object."},
  };
  for (const Case& c : cases) {
    ed.Remove();
    ed.Install();
    ClothScene();
    ed.key = c.key;
    ed.pivot = c.pivot;
    Scene.FocusOld = c.focusOld;
    if (!c.fixed) Scene.World[1]->Vertices[0].tag2 = 0;
    ASSERT_TRUE(ClothCommand(c.code)) << c.name;
    if (c.message) {
      EXPECT_EQ(ed.Message(), c.message) << c.name;
      EXPECT_EQ(Scene.nbWorld, 2) << c.name;
      continue;
    }
    ASSERT_EQ(Scene.nbWorld, 3) << c.name;
    EXPECT_STREQ(Scene.World[2]->Name, "MORPH") << c.name;
    EXPECT_EQ(Scene.World[2]->nKeys, c.code == 18432 ? 2 * c.key : c.key) << c.name;
  }

  // The selected object without a tree.
  ed.Remove();
  ed.Install();
  ClothScene();
  ed.key = 4;
  Scene.Focus = 1;
  Scene.FocusOld = 0;
  ASSERT_TRUE(ClothCommand(18176));
  EXPECT_EQ(ed.Message(), "You must select a *Tree* and another World object to convert.");
}

TEST_F(BonePanelClothTest, ClothIsRefusedOnAFullWorldTable) {
  ClothScene();
  ed.key = 4;
  Scene.nbWorld = SCENE_OBJECTS;
  ASSERT_TRUE(ClothCommand(18176));
  EXPECT_EQ(ed.Message(), "There is nothing to do with your selection.");
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
  Scene.nbWorld = 2;
}

}  // namespace
