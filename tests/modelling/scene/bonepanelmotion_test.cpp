// The "Bones and Props" layout and programmed motion commands on the selected
// world object: the layouts' plane, chain axis and links on known boxes, their
// refusal, and the names, walk request, random pose and sine keys through the
// panel's values.
#include "modelling/scene/bonepanelmotion.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "bone_panel_scene.h"
#include "bone_templates.h"
#include "foundation/globals.h"  // Required for: command_act
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/scene/bonepanelcontext.h"

namespace {

// A box [lo, hi]: eight corners (index x + 2y + 4z) and twelve triangles.
CObject3D* MotionBox(CVector lo, CVector hi) {
  CObject3D* o = new CObject3D;
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back(CVector{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  std::vector<Tri> tris;
  for (const auto& q : quads) {
    tris.push_back({q[0], q[1], q[2]});
    tris.push_back({q[0], q[2], q[3]});
  }
  Build(*o, p, tris);
  return o;
}

// A chain 0 -> 1 -> ... -> n - 1, bone k named names[k] when given.
CTree* MotionChain(int n, const std::vector<const char*>& names = {}) {
  CTree* t = new CTree();
  CNode* prev = nullptr;
  for (int id = 0; id < n; ++id) {
    CNode* b = new CNode(prev, id);
    b->Prev = prev;
    if (id < (int)names.size()) snprintf(b->Name, sizeof b->Name, "%s", names[id]);
    if (prev)
      prev->Add(b);
    else
      t->Root = b;
    prev = b;
  }
  t->GrowMatrices(n);
  return t;
}

class BonePanelMotion : public ::testing::Test {
 protected:
  BonePanelEditor editor;
  int walkMode = -7;
  void SetUp() override {
    editor.Install();
    BoneWalkMode = &walkMode;
    command_act = 0;
  }
  void TearDown() override {
    BoneWalkMode = nullptr;
    command_act = 0;
    editor.Remove();
  }
  void Item(int id, int value) { editor.items[{BONES_AND_PROPS_PANEL, id}] = value; }
  CNode* Node(int k) { return Scene.WorldNodes[0][k]; }
  int Count() { return Scene.WorldNodesCount[0]; }
  // Which axes the pivots of nodes 1 .. n - 1 spread along.
  std::string Spread() {
    std::string s;
    const char* names = "xyz";
    for (int a = 0; a < 3; ++a) {
      bool moves = false;
      for (int k = 2; k < Count(); ++k) moves = moves || (&Node(k)->Pivot.x)[a] != (&Node(1)->Pivot.x)[a];
      if (moves) s += names[a];
    }
    return s;
  }
};

// The flat layouts lie in the plane of the two larger extents; the Linic
// chain runs down the longest axis (ties: y).
TEST_F(BonePanelMotion, LayoutPlaneAndChainAxisOfKnownBoxes) {
  struct Row {
    const char* name;
    CVector lo, hi;
    const char* plane;  // axes of "Tree Plus"
    const char* linic;  // axis of the Linic chain
  };
  const Row rows[] = {
      {"10 x 2 x 4", {0, 0, 0}, {10, 2, 4}, "xz", "x"},
      {"cube", {-1, -1, -1}, {1, 1, 1}, "yz", "y"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    editor.Install();
    editor.AddObject(MotionBox(r.lo, r.hi));
    EXPECT_TRUE(LayoutCommand(30466));
    EXPECT_EQ(Count(), 5);
    EXPECT_EQ(Spread(), r.plane);
    EXPECT_TRUE(LayoutCommand(33793));
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(Spread(), r.linic);
    const int a = r.linic[0] - 'x';
    EXPECT_FLOAT_EQ((&Node(0)->Pivot.x)[a], (&r.hi.x)[a]);  // from the upper end
    EXPECT_FLOAT_EQ((&Node(3)->Pivot.x)[a], (&r.lo.x)[a]);
  }
  // "Curtains" on the cube: columns along x, rows along y.
  EXPECT_TRUE(LayoutCommand(30467));
  ASSERT_EQ(Count(), 9);
  EXPECT_EQ(Spread(), "xy");
  EXPECT_EQ(editor.buttons[0], 0);
  EXPECT_EQ(editor.buttons[1], 0);
  EXPECT_EQ(editor.Message(), "");
}

TEST_F(BonePanelMotion, GridRootStaysAtTheOrigin) {
  editor.AddObject(MotionBox({10, 20, 30}, {14, 22, 38}));
  EXPECT_TRUE(LayoutCommand(30210));
  ASSERT_EQ(Count(), 9);
  EXPECT_EQ(Node(0)->Pivot.x, 0.0f);
  EXPECT_EQ(Node(0)->Pivot.y, 0.0f);
  EXPECT_EQ(Node(0)->Pivot.z, 0.0f);
  for (int k = 1; k < 9; ++k) EXPECT_FLOAT_EQ(Node(k)->Pivot.y, 21.0f) << k;  // the centre on the normal y
  EXPECT_EQ(Scene.World[0]->Modified, 1);
}

TEST_F(BonePanelMotion, VerticalChainAndRing) {
  CObject3D* o = MotionBox({0, 0, 0}, {2, 6, 2});
  editor.AddObject(o);
  EXPECT_TRUE(LayoutCommand(33537));
  ASSERT_EQ(Count(), 4);
  for (int v = 0; v < o->nVertices; ++v)
    EXPECT_EQ(BoneIndex(o->Vertices[v], 0), o->Vertices[v].Stok.y == 6 ? 0 : 3) << v;

  EXPECT_TRUE(LayoutCommand(30209));
  ASSERT_EQ(Count(), 8);
  EXPECT_EQ(NodeTableLinks(Scene.WorldNodes[0], 8), "0:1 1:2 2:4 3:0 4:7 5:3 6:5 7:6");
}

// Multiple selection or added mode: the general refusal, nothing changed, the mouse kept.
TEST_F(BonePanelMotion, LayoutRefusals) {
  struct Row {
    const char* name;
    int selection, added;
  };
  const Row rows[] = {{"multiple selection", 1, 0}, {"added objects", 0, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    editor.Install();
    editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}));
    TOGGLE_SELECTION = r.selection;
    editor.added = r.added;
    EXPECT_TRUE(LayoutCommand(30210));
    EXPECT_EQ(editor.Message(), "There is nothing to do with your selection.");
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(editor.buttons[0], 1);
  }
  // No selected world object: nothing, silently.
  editor.Install();
  editor.added = 0;
  EXPECT_TRUE(LayoutCommand(30210));
  EXPECT_EQ(editor.Message(), "");
  EXPECT_EQ(editor.buttons[0], 1);
}

TEST_F(BonePanelMotion, OtherValuesAreNotTheGroups) {
  editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}), MotionChain(3));
  editor.pivot = 0;
  for (unsigned int v : {0u, 22273u, 39169u, 6401u, 30208u, 30212u}) {
    EXPECT_FALSE(LayoutCommand(v)) << v;
    EXPECT_FALSE(ProgrammedCommand(v)) << v;
  }
  EXPECT_FALSE(LayoutCommand(26113));
  EXPECT_FALSE(ProgrammedCommand(30210));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(editor.buttons[0], 1);
}

TEST_F(BonePanelMotion, ConvertNames) {
  CTree* t = MotionChain(3, {"Hips", "LeftUpLeg", "RightForeArm"});
  editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}), t);
  EXPECT_TRUE(ProgrammedCommand(42752));
  EXPECT_STREQ(BoneTemplateNode(t, 0)->Name, "basin");  // side 0, one child
  EXPECT_STREQ(BoneTemplateNode(t, 1)->Name, "L_hip");
  EXPECT_STREQ(BoneTemplateNode(t, 2)->Name, "R_elbow");
}

// Each walk button stores its motion mode and asks for the walk dialog; without a tree the message.
TEST_F(BonePanelMotion, WalkButtons) {
  const struct {
    unsigned int value;
    int mode;
  } rows[] = {{19969, 0}, {19970, 3}, {19971, 4}, {20225, 1}, {20226, 2}};
  editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}), MotionChain(3));
  for (const auto& r : rows) {
    walkMode = -7;
    command_act = 0;
    EXPECT_TRUE(ProgrammedCommand(r.value));
    EXPECT_EQ(walkMode, r.mode) << r.value;
    EXPECT_EQ(command_act, BONE_WALK_DIALOG_ACTION) << r.value;
  }
  EXPECT_EQ(editor.buttons[0], 1);

  editor.Install();
  editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}));
  walkMode = -7;
  command_act = 0;
  EXPECT_TRUE(ProgrammedCommand(19970));
  EXPECT_EQ(editor.Message(), "You must select a *Tree* to render the animation pose.");
  EXPECT_EQ(walkMode, -7);
  EXPECT_EQ(command_act, 0);
}

TEST_F(BonePanelMotion, PoseRandom) {
  CTree* t = MotionChain(4);
  editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}), t);
  editor.pivot = 1;
  EXPECT_TRUE(ProgrammedCommand(35329));
  const CVector e0 = BoneTemplateNode(t, 0)->Euler;
  EXPECT_EQ(e0.x, 0.0f);  // below the selected id: untouched
  for (int id = 1; id < 4; ++id) {
    const CVector e = BoneTemplateNode(t, id)->Euler;
    for (float c : {e.x, e.y, e.z}) {
      EXPECT_GE(c, -25.0f);
      EXPECT_LE(c, 24.0f);
      EXPECT_EQ(c, (float)(int)c);
    }
  }
  editor.Install();
  editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}));
  EXPECT_TRUE(ProgrammedCommand(35331));
  EXPECT_EQ(editor.Message(), "You must select a *Tree* to render the pose.");
}

// Frms 24, Ang 90, a chain of 3: at K + 6 (sin = 1) the z values (i + 1) x 90 / 3
// and (3 - i) x 90 / 1.
TEST_F(BonePanelMotion, SineKeysFromThePanelValues) {
  struct Row {
    const char* name;
    unsigned int value;
    float want[3];
  };
  const Row rows[] = {
      {"Sinusoid /z", 26115, {30, 60, 90}},
      {"Sinusoid Wing /z", 26371, {270, 180, 90}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    editor.Install();
    CTree* t = MotionChain(3);
    editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}), t);
    Item(104, 90);
    Item(107, 24);
    editor.pivot = 0;
    editor.key = 100;
    EXPECT_TRUE(ProgrammedCommand(r.value));
    for (int i = 0; i < 3; ++i) {
      CNode* b = BoneTemplateNode(t, i);
      EXPECT_NEAR(b->KeyEuler[106].z, r.want[i], 1e-3) << "bone " << i;
      EXPECT_EQ(b->KeyEuler[106].x, 0.0f);
    }
    EXPECT_EQ(editor.buttons[0], 0);
    EXPECT_EQ(editor.Message(), "");
  }
}

TEST_F(BonePanelMotion, SineTranslateAndCutAtTheLastKey) {
  CTree* t = MotionChain(2);
  editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}), t);
  Item(107, 24);
  Item(109, 10);
  editor.pivot = 0;
  editor.key = 12;
  EXPECT_TRUE(ProgrammedCommand(27650));
  CNode* b = BoneTemplateNode(t, 0);
  EXPECT_EQ(b->KeyTranslate[12].y, 0.0f);
  EXPECT_NEAR(b->KeyTranslate[18].y, 1.0f, 1e-5);
  EXPECT_NEAR(b->KeyTranslate[30].y, -1.0f, 1e-5);
  EXPECT_EQ(BoneTemplateNode(t, 1)->KeyTranslate[18].y, 0.0f);  // base bone only

  // K 1000, Frms 48: slots 1000 to 1023 only.
  Item(104, 90);
  Item(107, 48);
  editor.key = 1000;
  EXPECT_TRUE(ProgrammedCommand(26113));
  EXPECT_EQ(b->KeyEuler[999].x, 0.0f);
  EXPECT_NEAR(b->KeyEuler[1012].x, 45.0f * sinf(2.0f * 3.1415927f * 12 / 48), 1e-3);
  EXPECT_NE(b->KeyEuler[1023].x, 0.0f);
}

TEST_F(BonePanelMotion, SineWithoutABaseBone) {
  CTree* t = MotionChain(2);
  editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}), t);
  Item(107, 24);
  editor.pivot = 5;
  EXPECT_TRUE(ProgrammedCommand(26881));
  EXPECT_EQ(editor.Message(), "You must select a base pivot.");
  EXPECT_EQ(editor.buttons[0], 0);
  // No selected bone: nothing at all, the mouse kept.
  editor.Install();
  editor.AddObject(MotionBox({0, 0, 0}, {1, 1, 1}), MotionChain(2));
  editor.pivot = -1;
  editor.buttons[0] = editor.buttons[1] = 1;
  EXPECT_TRUE(ProgrammedCommand(26881));
  EXPECT_EQ(editor.Message(), "");
  EXPECT_EQ(editor.buttons[0], 1);
}

}  // namespace
