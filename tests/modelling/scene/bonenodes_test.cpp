// The click on a temporary node of the selected world object: each armed link
// action, the selection rules, and the world-object forms' refusal of an index
// that names no world object.
#include "modelling/scene/bonenodes.h"

#include <gtest/gtest.h>

#include <string>

#include "mesh/object/object3d.h"
#include "modelling/bones/tempnodes.h"
#include "modelling/hooks.h"
#include "modelling/scene/boneeditor.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace bonenodes_test {

struct BnEditor {
  int selected = 0, under = 2, create = 0, remove = 0, optimize = 0, paint = 0, still = 0, added = 0;
  int buttons[2] = {1, 0};
  int keys[512] = {};
  int mx = 0, my = 0;
};

class BoneNodesClick : public ::testing::Test {
 protected:
  BnEditor e;
  void SetUp() override {
    EmptyScene();
    ModellingMessageText[0] = 0;
    BoneEditor = {};
    BoneEditor.selectedTempNode = &e.selected;
    BoneEditor.selectionNodeTemp = &e.under;
    BoneEditor.createLink = &e.create;
    BoneEditor.deleteLink = &e.remove;
    BoneEditor.optimize = &e.optimize;
    BoneEditor.paintWeights = &e.paint;
    BoneEditor.doNotAffectTempNode = &e.still;
    BoneEditor.mouseButtons = e.buttons;
    BoneEditor.tabKeys = e.keys;
    BoneEditor.tabKeysCount = 512;
    BoneEditor.mouseX = &e.mx;
    BoneEditor.mouseY = &e.my;
    BoneEditor.addedMode = &e.added;
    // World object 0: nodes 0 -> 1 -> 2 at x = 0, 1, 2, one vertex on each.
    CObject3D* o = new CObject3D;
    o->Init(3, 0);
    AddWorld(o);
    for (int i = 0; i < 3; ++i) {
      CNode* n = new CNode(nullptr, i);
      n->SetPivot(static_cast<float>(i), 0, 0);
      Scene.WorldNodes[0][i] = n;
      SetBoneIndex(o->Vertices[i], 0, static_cast<unsigned short>(i));
    }
    Scene.WorldNodes[0][0]->Add(Scene.WorldNodes[0][1]);
    Scene.WorldNodes[0][1]->Add(Scene.WorldNodes[0][2]);
    Scene.WorldNodesCount[0] = 3;
    Scene.Focus = 0;
  }
  void TearDown() override {
    BoneEditor = {};
    EmptyScene();
  }
  static std::string Links() {
    std::string s;
    for (int i = 0; i < Scene.WorldNodesCount[0]; ++i) {
      const CNode* n = Scene.WorldNodes[0][i];
      s += (i ? " " : "") + std::to_string(n->Id) + ":";
      for (int k = 0; k < n->NbChilds; ++k) s += (k ? "," : "") + std::to_string(n->Childs[k]->Id);
    }
    return s;
  }
};

TEST_F(BoneNodesClick, LinkActionsAndSelection) {
  const struct {
    const char* name;
    int button, under, selected, create, remove, optimize, paint, still;
    int result, selectedAfter;
    const char* links;
    const char* message;
  } cases[] = {
      {"button up: nothing", 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, "0:1 1:2 2:", ""},
      {"no node under the mouse", 1, -1, 0, 1, 0, 0, 0, 0, 0, 0, "0:1 1:2 2:", ""},
      {"a plain click selects", 1, 2, 0, 0, 0, 0, 0, 0, 1, 2, "0:1 1:2 2:", ""},
      {"link", 1, 2, 0, 1, 0, 0, 0, 0, 1, 2, "0:1,2 1:2 2:", ""},
      {"link twice", 1, 2, 1, 1, 0, 0, 0, 0, 1, 2, "0:1 1:2 2:", "You can not link this bone twice."},
      {"painting: links without selecting", 1, 2, 0, 1, 0, 0, 1, 0, 1, 0, "0:1,2 1:2 2:", ""},
      {"view turning: no selection", 1, 2, 0, 0, 0, 0, 0, 1, 1, 0, "0:1 1:2 2:", ""},
      {"unlink", 1, 2, 1, 0, 1, 0, 0, 0, 1, 2, "0:1 1: 2:", ""},
      {"unlink on the selected node only selects", 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, "0:1 1:2 2:", ""},
      {"straighten", 1, 2, 0, 0, 1, 1, 0, 0, 1, 2, "0:1 1:", ""},
      {"merge", 1, 2, 1, 0, 1, 2, 0, 0, 1, 2, "0:1 1:", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    e.buttons[0] = c.button;
    e.under = c.under;
    e.selected = c.selected;
    e.create = c.create, e.remove = c.remove, e.optimize = c.optimize, e.paint = c.paint, e.still = c.still;
    EXPECT_EQ(SelectionTempNode(), c.result);
    EXPECT_EQ(e.selected, c.selectedAfter);
    EXPECT_EQ(Links(), c.links);
    EXPECT_STREQ(ModellingMessageText, c.message);
    if (c.result) EXPECT_EQ(e.create + e.remove, 0);
  }
}

TEST_F(BoneNodesClick, StraightenAndMergeMoveTheVertices) {
  e.under = 2, e.selected = 0, e.remove = 1, e.optimize = 1;
  SelectionTempNode();
  CObject3D* o = Scene.World[0];
  EXPECT_EQ(BoneIndex(o->Vertices[1], 0), 0);  // node 1's vertex on the upper node
  EXPECT_EQ(BoneIndex(o->Vertices[2], 0), 1);  // node 2 moved into slot 1
  EXPECT_EQ(e.optimize, 0);
}

TEST_F(BoneNodesClick, WorldFormsRefuseAnIndexWithoutObject) {
  for (int i : {-1, 1, static_cast<int>(SCENE_OBJECTS)}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DeleteNode(i, 2), 0);
    EXPECT_EQ(IsNode(i, 0), 0);
    DeleteWOPivotsAfter(i, 0);
    ReduceTreeEnding(i, 0, 0);
    EXPECT_EQ(SUBDIVISEBONES(i), 0);
    EXPECT_EQ(Scene.WorldNodesCount[0], 3);
  }
  EXPECT_EQ(IsNode(0, 2), 1);
  EXPECT_EQ(DeleteNode(0, 2), 0);
  EXPECT_EQ(Scene.WorldNodesCount[0], 2);
}


// Identity view, projection and screen matrices with focal 1: a view point
// (x, y, z) shows at pixel (x, y) and a size r covers r / z pixels.
class BoneNodesPickTest : public BoneNodesClick {
 protected:
  C3DAPIBASE* api = nullptr;
  void SetUp() override {
    BoneNodesClick::SetUp();
    api = new C3DAPIBASE;
    api->view.Id();
    api->world.Id();
    api->proj.Id();
    api->screen.Id();
    api->focal = 1;
    Scene.Renderer = api;
    CObject3D* o = Scene.World[0];
    o->Coo.Init(0, 0, 10);
    o->Rot.Init(0, 0, 0);
    o->Radius = 20;  // node size 1
    Scene.WorldNodes[0][1]->SetPivot(0, 0, 5);
    Scene.WorldNodes[0][2]->SetPivot(3, 0, 0);
  }
  void TearDown() override {
    Scene.Renderer = nullptr;
    delete api;
    BoneNodesClick::TearDown();
  }
};

TEST_F(BoneNodesPickTest, TheNearestNodeUnderTheMouse) {
  const struct {
    const char* name;
    int mx, my, key;
    bool added, tree;
    int want;
  } cases[] = {
      {"two hits: the nearer", 0, 0, -1, false, false, 0},
      {"a node off the axis", 3, 0, -1, false, false, 2},
      {"between them: none", 1, 0, -1, false, false, -1},
      {"Shift held", 0, 0, 329, false, false, -1},
      {"Space held", 0, 0, 32, false, false, -1},
      {"added-object mode", 0, 0, -1, true, false, -1},
      {"an object with a tree", 0, 0, -1, false, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e.mx = c.mx, e.my = c.my;
    if (c.key >= 0) e.keys[c.key] = 1;
    e.added = c.added;
    CTree tree;
    if (c.tree) Scene.WorldTrees[0] = &tree;
    EXPECT_EQ(TestSelectionTempNode(), c.want);
    Scene.WorldTrees[0] = nullptr;
    if (c.key >= 0) e.keys[c.key] = 0;
  }
  Scene.Renderer = nullptr;
  EXPECT_EQ(TestSelectionTempNode(), -1);
}

TEST_F(BoneNodesPickTest, CloseNodeUsesTheProjectedRadius) {
  const struct {
    CVector point;
    float radius;
    int mx;
    int want;
  } cases[] = {
      {{0, 0, 10}, 1, 0, 1},   // 0.1 pixel around (0, 0)
      {{0, 0, 10}, 1, 1, 0},   // one pixel off
      {{0, 0, 10}, 20, 1, 1},  // 2 pixels around
      {{0, 0, -5}, 100, 0, 0}, // behind the camera
  };
  for (const auto& c : cases) {
    e.mx = c.mx, e.my = 0;
    EXPECT_EQ(closeNode(c.point, c.radius), c.want) << c.point.z << " " << c.radius << " " << c.mx;
  }
}

}  // namespace bonenodes_test
