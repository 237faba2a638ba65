// The bones panels' texts and sliders, the limb joints of the walk cycle and
// the help text chosen for the editing mode.
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/state/extra_vframe.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "texts_fixture.h"

namespace {

class BonesTexts : public PanelTextsTest {
 protected:
  CObject3D object;
  CTree tree;
  std::vector<std::unique_ptr<CNode>> nodes;

  void TearDown() override {
    tree.Root = nullptr;  // the nodes are the test's
    tree.FreeMatrices();
    PanelTextsTest::TearDown();
  }
  CNode* Node(CNode* parent, int id, const char* name = nullptr) {
    nodes.push_back(std::make_unique<CNode>(parent, id));
    CNode* n = nodes.back().get();
    if (name) snprintf(n->Name, sizeof n->Name, "%s", name);
    if (parent) parent->Add(n);
    return n;
  }
  void SelectWorldObject() {
    Scene.nbWorld = 1;
    Scene.World[0] = &object;
    Scene.Focus = 0;
  }
  // A root (id 0) with three sons, ids 1 to 3.
  void WithTree() {
    SelectWorldObject();
    tree.Root = Node(nullptr, 0, "hip");
    for (int id = 1; id <= 3; id++) Node(tree.Root, id);
    Scene.WorldTrees[0] = &tree;
  }
};

TEST_F(BonesTexts, WithoutWorldObjectTheRestingTextsShow) {
  KEYFRAMER_KEYNUM = 7;
  ManagePanel4();
  EXPECT_STREQ(PANEL4_info, "Act: <none>");
  EXPECT_STREQ(PANEL4_info2, ". . .");
  EXPECT_STREQ(PANEL4_info3, "Mode : <none>");
  EXPECT_STREQ(PANEL4_info4, ". . .");
  EXPECT_STREQ(PANEL4_info5, "Key number: 7");
  EXPECT_STREQ(PANEL4_info5X, "");
  EXPECT_STREQ(PANEL4_info6, "RX:0.000 RY:0.000 RZ:0.000");
  for (const char* s : {PANEL4_info7, PANEL4_info8, PANEL4_info9}) EXPECT_STREQ(s, "...");
  EXPECT_EQ(Item("Bones Edit", 32)->value, 7);
  EXPECT_EQ(Item("Bones and Props", 32)->value, 7);
}

TEST_F(BonesTexts, TheActiveLinkToolIsNamedLaterRulesFirst) {
  const struct {
    int create, del, optimize;
    const char* text;
  } cases[] = {{0, 0, 0, "Act: <none>"},
               {1, 0, 0, "Act: Create Link"},
               {0, 1, 0, "Act: Delete Link"},
               {1, 1, 0, "Act: Delete Link"},
               {0, 1, 1, "Act: Optimize Link"},
               {1, 0, 1, "Act: Create Link"}};
  for (const auto& c : cases) {
    TAG_ACTIVE_CREATELINK = c.create, TAG_ACTIVE_DELETELINK = c.del, TAG_ACTIVE_OPTIMIZE = c.optimize;
    ManagePanel4();
    EXPECT_STREQ(PANEL4_info, c.text);
  }
}

TEST_F(BonesTexts, AMovedKeySliderSetsTheKeyAndBothSlidersFollow) {
  WItem* props = Item("Bones and Props", 32);
  props->value = 12;
  props->changed = true;
  ManagePanel4();
  EXPECT_EQ(KEYFRAMER_KEYNUM, 12);
  EXPECT_FALSE(props->changed);
  EXPECT_EQ(Item("Bones Edit", 32)->value, 12);
}

TEST_F(BonesTexts, TheSelectedTreeNodeIsDescribed) {
  WithTree();
  SELECTED_PIVOT = 0;
  KEYFRAMER_KEYNUM = 4;
  tree.Root->Translate.Init(1, 2, 3);
  ManagePanel4();
  EXPECT_STREQ(PANEL4_info2, "Nodes: 4 Selected: 0 \"hip\"");
  EXPECT_STREQ(PANEL4_info3, "Mode : Tree Nodes");
  EXPECT_STREQ(PANEL4_info4, "Childs: 3 List: 1 2 3");
  EXPECT_STREQ(PANEL4_info5X, "1.000 2.000 3.000");
  EXPECT_STREQ(PANEL1_nodetree, "Tree key: 4, node: 0 of 4");
  EXPECT_STREQ(PANEL4_info9, "TRANS X:1.000 Y:2.000 Z:3.000");
  EXPECT_EQ(Item("Bones Edit", 333)->second, 2);
}

TEST_F(BonesTexts, AVanishedPivotIsDroppedInTheSameFrame) {
  WithTree();
  SELECTED_PIVOT = 9;
  ManagePanel4();
  EXPECT_EQ(SELECTED_PIVOT, -1);
  EXPECT_STREQ(PANEL4_info2, "Nodes: 4 Selected: 9");
  EXPECT_STREQ(PANEL4_info7, "...");
}

TEST_F(BonesTexts, TheSonSliderSelectsThatSonAndReturnsToZero) {
  WithTree();
  SELECTED_PIVOT = 0;
  WItem* son = Item("Bones Edit", 333);
  son->value = 2;
  son->changed = true;
  ManagePanel4();
  EXPECT_EQ(SELECTED_PIVOT, 3);
  EXPECT_EQ(son->value, 0);
  EXPECT_FALSE(son->changed);
  EXPECT_EQ(son->second, 2);  // the range was the old pivot's
  ManagePanel4();
  EXPECT_EQ(son->second, 0);  // the new pivot has no son
}

TEST_F(BonesTexts, TheSonSliderWalksTemporaryNodes) {
  SelectWorldObject();
  CNode* a = Node(nullptr, 10, "a");
  CNode* b = Node(a, 11, "b");
  Scene.WorldNodes[0][0] = a;
  Scene.WorldNodes[0][1] = b;
  Scene.WorldNodesCount[0] = 2;
  SELECTED_TEMP_NODE = 0;
  WItem* son = Item("Bones Edit", 333);
  son->changed = true;
  ManagePanel4();
  EXPECT_EQ(SELECTED_TEMP_NODE, 1);
  EXPECT_STREQ(PANEL4_info3, "Mode : Temporary Nodes");
  EXPECT_STREQ(PANEL4_info2, "Select: 1 [id:11]/ Nodes: 2");
  EXPECT_STREQ(PANEL4_info10, "[b]");
  EXPECT_STREQ(PANEL4_info11, "(0.0000,0.0000,0.0000)");
  // No node chosen; a choice past the count goes back to the first.
  SELECTED_TEMP_NODE = -1;
  ManagePanel4();
  EXPECT_STREQ(PANEL4_info2, "Select: -1 / Nodes: 2");
  SELECTED_TEMP_NODE = 5;
  ManagePanel4();
  EXPECT_STREQ(PANEL4_info2, "Select: 0 [id:10]/ Nodes: 2");
  Scene.WorldNodes[0][1] = nullptr;
}

// 128 sons of ten-digit ids do not fit 512 bytes: the list stops after its last
// whole id and says so.
TEST_F(BonesTexts, ALongSonListIsCutAfterItsLastWholeId) {
  SelectWorldObject();
  CNode* a = Node(nullptr, 0, "a");
  for (int k = 0; k < NODE_MAX_CHILDS; k++) Node(a, 1000000000 + k);
  Scene.WorldNodes[0][0] = a;
  Scene.WorldNodesCount[0] = 1;
  SELECTED_TEMP_NODE = 0;
  ManagePanel4();
  const std::string list = PANEL4_info4;
  ASSERT_LT(list.size(), (size_t)PANEL_TEXT_SIZE);
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(list.substr(list.size() - 4), " ...");
  const std::string head = "Childs: 128 List:";
  ASSERT_EQ(list.compare(0, head.size(), head), 0);
  std::string expected = head;
  int whole = 0;
  while (expected.size() + 11 <= list.size() - 4) expected += " " + std::to_string(1000000000 + whole++);
  EXPECT_EQ(list, expected + " ...");
  EXPECT_GT(list.size() + 11, (size_t)PANEL_TEXT_SIZE - 5);  // no further id would have fitted
  Scene.WorldNodes[0][0] = nullptr;
}

TEST_F(BonesTexts, TheStartAndEndSlidersSetTheMiniplayRange) {
  Item("Bones Edit", 62)->value = 5;
  Item("Bones Edit", 63)->value = 40;
  ManagePanel4();
  EXPECT_EQ(START_KEY_MINIPLAY, 5);
  EXPECT_EQ(END_KEY_MINIPLAY, 40);
}

TEST_F(BonesTexts, JointsTakeTheLastNodeOfTheirNameAndAreStoredPerObject) {
  WithTree();
  snprintf(nodes[1]->Name, sizeof nodes[1]->Name, "L_knee");
  snprintf(nodes[3]->Name, sizeof nodes[3]->Name, "L_knee");
  snprintf(nodes[2]->Name, sizeof nodes[2]->Name, "R_elbow");
  aTree_elbow_L[0] = 77;
  UpdateTreeNamesAndNums();
  EXPECT_EQ(Tree_knee_L, 3);
  EXPECT_EQ(Tree_elbow_R, 2);
  EXPECT_EQ(Tree_elbow_L, 77);  // no node of that name: the stored one stays
  Tree_knee_R = 5;
  StoreTreeNamesAndNums();
  EXPECT_EQ(aTree_knee_L[0], 3);
  EXPECT_EQ(aTree_knee_R[0], 5);
  Scene.WorldTrees[0] = nullptr;
  UpdateTreeNamesAndNums();
  EXPECT_EQ(Tree_knee_L, 0);
  EXPECT_EQ(aTree_knee_L[0], 0);
  aTree_elbow_L[0] = 0;
}

TEST_F(BonesTexts, TheHelpTextFollowsTheFirstModeThatHolds) {
  const struct {
    int* flag;
    int text;
  } modes[] = {{&ANIM, 13},         {&TOGGLE_POZADDED, 12}, {&BRUSH_MANIA, 9},       {&SCULPT_MANIA, 10},
               {&TOGGLE_SELECTION, 8}, {&edscript, 7},        {&SPRAY_MANIA, 5},       {&MAPPEREDIT_MANIA, 4},
               {&Scene.FacesMode, 6}, {&Scene.FaceCreationMode, 3}, {&NB_SELECTED_VERTICES, 2}};
  EXPECT_EQ(HelpTextForMode(), 0);
  WithTree();
  EXPECT_EQ(HelpTextForMode(), 11);
  // Each mode on with every later one: the earliest wins.
  for (int i = (int)(sizeof modes / sizeof *modes) - 1; i >= 0; i--) {
    *modes[i].flag = 1;
    EXPECT_EQ(HelpTextForMode(), modes[i].text) << i;
  }
  ManagePanel3();
  for (int l = 0; l < PANEL3_LINES; l++) EXPECT_STREQ(PANEL3_infos[l], HelpTextLine(13, l));
  EXPECT_STREQ(PANEL3_infos[8], "LCTRL-SPACE: Toggle Parameters");
}

}  // namespace
