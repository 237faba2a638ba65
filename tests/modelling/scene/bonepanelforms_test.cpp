// The posing, naming, virtual ground and morph compilation commands driven
// through their command functions on the test editor: what each reads from
// the editor, what it shows and how it ends.
#include "modelling/scene/bonepanelforms.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "bone_panel_scene.h"
#include "modelling/scene/bonepanelcontext.h"
#include "modelling/bones/virtualground.h"

namespace bonepanelforms_test {


// One triangle (2, 0, 0), (0, 1, 0), (0, 0, 1) bound wholly to `bone`
// (radius 2).
CObject3D* FormsTriangle(unsigned short bone) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(2, 0, 0);
  o->Vertices[1].Stok.Init(0, 1, 0);
  o->Vertices[2].Stok.Init(0, 0, 1);
  for (int v = 0; v < 3; ++v) {
    SetBoneIndex(o->Vertices[v], 0, bone);
    SetBoneIndex(o->Vertices[v], 1, bone);
    SetBoneWeight(o->Vertices[v], 0, 1);
  }
  o->Faces[0].Init(0, 1, 2);
  o->SetFaces();
  return o;
}

// Every text shown while a test runs, in order.
std::vector<std::string>& FormsShown() {
  static std::vector<std::string> shown;
  return shown;
}

class BonePanelForms : public ::testing::Test {
 protected:
  BonePanelEditor ed;
  ModellingMessageFunction previousHook = nullptr;
  void SetUp() override {
    ed.Install();
    FormsShown().clear();
    previousHook = ModellingMessageHook;
    ModellingMessageHook = [](const char* text) { FormsShown().push_back(text); };
  }
  void TearDown() override {
    ModellingMessageHook = previousHook;
    VirtualGroundRelease(virtualground);
    virtualground = nullptr;
    y_virtual_ground = 0;
    ed.Remove();
  }
};

// ---- Posing

TEST_F(BonePanelForms, PosingValuesOfTheGroupOnly) {
  const unsigned int ours[] = {257, 259, 513, 515, 1025, 1283, 1793, 1794, 29441, 29699,
                               31233, 31491, 40705, 40963, 41217, 41475};
  const unsigned int others[] = {256, 260, 512, 516, 1024, 1795, 29440, 29444, 31492, 41476, 7169, 0};
  for (unsigned int c : ours) EXPECT_TRUE(BonePosingCommand(c)) << c;  // no tree: nothing done
  for (unsigned int c : others) EXPECT_FALSE(BonePosingCommand(c)) << c;
  for (unsigned int c : ours) EXPECT_FALSE(BoneNamingCommand(c) || VirtualGroundCommand(c) || MorphCompileCommand(c));
}

TEST_F(BonePanelForms, MoveOnTheRootEndsThePose) {
  CTree* t = BonePanelChain(3);
  CObject3D* o = FormsTriangle(0);  // radius 2
  ed.AddObject(o, t);
  ed.pivot = 0;
  o->Modified = 0;
  EXPECT_TRUE(BonePosingCommand(257));
  EXPECT_FLOAT_EQ(t->Root->Translate.x, 2.0f / 200);
  EXPECT_EQ(ed.actSpace, 1);
  EXPECT_EQ(ed.buttons[0] + ed.buttons[1], 0);
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(BonePanelForms, TurnsFollowTheKeysHeld) {
  struct Case {
    int key;  // 0: none
    float selected, previous;
  } cases[] = {{0, 2, 0}, {BONE_KEY_SPACE, 10, 0}, {BONE_KEY_LSHIFT, 2, 2}, {BONE_KEY_RSHIFT, 2, -2}};
  for (const Case& c : cases) {
    ed.Remove();
    ed.Install();
    for (int& k : ed.keys) k = 0;
    CTree* t = BonePanelChain(3);
    ed.AddObject(FormsTriangle(0), t);
    ed.pivot = 2;
    ed.prevPivot = 1;
    if (c.key) ed.Hold(c.key);
    EXPECT_TRUE(BonePosingCommand(1026));  // "RY+"
    EXPECT_FLOAT_EQ(BonePanelBone(t, 2)->Euler.y, c.selected) << c.key;
    EXPECT_FLOAT_EQ(BonePanelBone(t, 1)->Euler.y, c.previous) << c.key;
  }
}

TEST_F(BonePanelForms, AllFramesScalingFromTheCurrentKey) {
  CTree* t = BonePanelChain(3);
  ed.AddObject(FormsTriangle(0), t);
  CNode* b = BonePanelBone(t, 1);
  for (CVector& v : b->KeyTranslate) v.Init(1, 4, 1);
  b->Translate.Init(1, 4, 1);
  ed.pivot = 1;
  ed.key = 1000;
  ed.Hold(BONE_KEY_LOPTION);
  EXPECT_TRUE(BonePosingCommand(31490));  // "All Frames Scaling" "Y-"
  EXPECT_FLOAT_EQ(b->KeyTranslate[999].y, 4);
  EXPECT_FLOAT_EQ(b->KeyTranslate[1000].y, 2);
  EXPECT_FLOAT_EQ(b->KeyTranslate[1023].y, 2);
  EXPECT_FLOAT_EQ(b->KeyTranslate[1023].x, 1);
  EXPECT_FLOAT_EQ(b->Translate.y, 2);
}

TEST_F(BonePanelForms, LengthLeavesTheMouseAndTheBuffers) {
  CTree* t = BonePanelChain(3);
  CObject3D* o = FormsTriangle(0);
  ed.AddObject(o, t);
  ed.pivot = 1;
  o->Modified = 0;
  EXPECT_TRUE(BonePosingCommand(1793));  // "SCALE+"
  EXPECT_NEAR(BonePanelBone(t, 2)->Pivot.y, 2.05f, 1e-6);
  EXPECT_EQ(ed.actSpace, 0);
  EXPECT_EQ(ed.buttons[0], 1);
  EXPECT_EQ(o->Modified, 0);
}

TEST_F(BonePanelForms, PosingWithoutItsBoneDoesNothing) {
  CTree* t = BonePanelChain(3);
  CObject3D* o = FormsTriangle(0);
  ed.AddObject(o, t);
  o->Modified = 0;
  for (int pivot : {-1, 7}) {
    ed.pivot = pivot;
    EXPECT_TRUE(BonePosingCommand(257));
    EXPECT_TRUE(BonePosingCommand(40705));
  }
  EXPECT_FLOAT_EQ(t->Root->Translate.x, 0);
  EXPECT_EQ(ed.actSpace, 0);
  EXPECT_EQ(o->Modified, 0);
}

// ---- Naming

// A figure whose vertices span y 0 to 10 (y grows downward): basin 0, spine
// 1, torso 2, neck 3, head 4, two three-bone arms at y 2.8, two three-bone
// legs; the basin hangs under an extra root beside a tail.
CTree* FormsFigure() {
  struct Row {
    int parent;
    float x, y, z;
  };
  std::vector<Row> r = {{-1, 0, 5, 0}, {0, 0, 4, 0}, {1, 0, 3, 0}, {2, 0, 2, 0}, {3, 0, 1, 0}};
  for (float side : {1.0f, -1.0f})
    for (int k = 0; k < 3; ++k) r.push_back({k ? (int)r.size() - 1 : 2, side * (0.5f + k), 2.8f, 0});
  for (float side : {0.5f, -0.5f})
    for (int k = 0; k < 3; ++k) r.push_back({k ? (int)r.size() - 1 : 0, side, 5.5f + 2 * k, 0});
  r[0].parent = (int)r.size();
  r.push_back({-1, 0, 6, 0});
  r.push_back({(int)r.size() - 1, 0, 7, 0});
  std::vector<CNode*> b;
  for (size_t i = 0; i < r.size(); ++i) {
    b.push_back(new CNode(nullptr, (int)i));
    b[i]->SetPivot(r[i].x, r[i].y, r[i].z);
  }
  CTree* t = new CTree();
  for (size_t i = 0; i < r.size(); ++i)
    if (r[i].parent >= 0) {
      b[(size_t)r[i].parent]->Add(b[i]);
      b[i]->Prev = b[(size_t)r[i].parent];
    } else {
      t->Root = b[i];
    }
  t->GrowMatrices((int)r.size());
  return t;
}

CObject3D* FormsFigureMesh() {
  CObject3D* o = new CObject3D;
  o->Init(3, 0);
  const float ys[3] = {0, 10, 4};
  for (int i = 0; i < 3; ++i) o->Vertices[i].Stok.Init(0, ys[i], 0);
  return o;
}

TEST_F(BonePanelForms, NamingReRootsAtTheBasinAndSaysSo) {
  CTree* t = FormsFigure();
  CObject3D* o = FormsFigureMesh();
  ed.AddObject(o, t);
  o->Modified = 0;
  EXPECT_TRUE(BoneNamingCommand(32001));
  EXPECT_STREQ(t->Root->Name, "basin");
  EXPECT_EQ(t->Applied, 1);
  EXPECT_EQ(o->Modified, 1);
  EXPECT_EQ(FormsShown(), std::vector<std::string>{"'Basin' node has been replaced as 'root'."});
}

TEST_F(BonePanelForms, NamingWithoutBranchesShowsBothMessages) {
  CTree* t = BonePanelChain(4);
  ed.AddObject(FormsFigureMesh(), t);
  EXPECT_TRUE(BoneNamingCommand(32002));
  const std::vector<std::string> expected = {"Can not find 'torso', check Tree Object RXYZ and Apply.",
                                             "Can not find 'basin', check Tree Object RXYZ and Apply."};
  EXPECT_EQ(FormsShown(), expected);
  for (int id = 0; id < 4; ++id) EXPECT_EQ(std::string(BonePanelBone(t, id)->Name), "node" + std::to_string(id));
}

TEST_F(BonePanelForms, ResetGivesPlainNamesAndNoTreeNothing) {
  CTree* t = BonePanelChain(3);
  for (int id = 0; id < 3; ++id) strcpy(BonePanelBone(t, id)->Name, "named");
  ed.AddObject(FormsTriangle(0), t);
  EXPECT_TRUE(BoneNamingCommand(32003));
  for (int id = 0; id < 3; ++id) EXPECT_EQ(std::string(BonePanelBone(t, id)->Name), "node" + std::to_string(id));
  ed.Remove();
  ed.Install();
  ed.AddObject(FormsFigureMesh());
  for (unsigned int c : {32001u, 32002u, 32003u}) EXPECT_TRUE(BoneNamingCommand(c));
  EXPECT_TRUE(FormsShown().empty());
}

// ---- Virtual ground

// Two faces: face 0 (selection tag `a`) at y -1, face 1 (tag `b`) at y -3.
CObject3D* FormsFloor(int a, int b) {
  CObject3D* o = new CObject3D;
  o->Init(6, 2);
  const float y[2] = {-1, -3};
  for (int f = 0; f < 2; ++f) {
    o->Vertices[3 * f].Stok.Init(-5, y[f], -5);
    o->Vertices[3 * f + 1].Stok.Init(5, y[f], -5);
    o->Vertices[3 * f + 2].Stok.Init(0, y[f], 5);
    o->Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
  }
  o->Faces[0].tag2 = (short)a;
  o->Faces[1].tag2 = (short)b;
  o->SetFaces();
  return o;
}

TEST_F(BonePanelForms, GroundPickCountsEveryGroupCopiesTheFirst) {
  CObject3D* o = FormsFloor(1, 2);
  ed.AddObject(o);
  Scene.FacesMode = 1;
  EXPECT_TRUE(VirtualGroundCommand(29185));
  EXPECT_FLOAT_EQ(y_virtual_ground, -3);
  ASSERT_NE(virtualground, nullptr);
  EXPECT_EQ(virtualground->nFaces, 1);
  // A second pick replaces the copy.
  o->Faces[1].tag2 = 1;
  EXPECT_TRUE(VirtualGroundCommand(29185));
  ASSERT_NE(virtualground, nullptr);
  EXPECT_EQ(virtualground->nFaces, 2);
}

TEST_F(BonePanelForms, GroundPickNeedsFaceModeAndAnObject) {
  ed.AddObject(FormsFloor(1, 1));
  y_virtual_ground = 7;
  EXPECT_TRUE(VirtualGroundCommand(29185));  // not in face selection mode
  Scene.FacesMode = 1;
  Scene.Focus = 3;
  EXPECT_TRUE(VirtualGroundCommand(29185));  // no object
  ed.added = 1;
  Scene.Focus = 0;
  EXPECT_TRUE(VirtualGroundCommand(29185));  // added-object mode without added objects
  EXPECT_EQ(virtualground, nullptr);
  EXPECT_FLOAT_EQ(y_virtual_ground, 7);
  // In added-object mode the pick is on the added object of that index.
  AddAdded(FormsFloor(0, 1));
  EXPECT_TRUE(VirtualGroundCommand(29185));
  ASSERT_NE(virtualground, nullptr);
  EXPECT_EQ(virtualground->nFaces, 1);
  EXPECT_FLOAT_EQ(y_virtual_ground, -3);
}

// Root 0 and bone 1; vertices at y 1 and 3 bound to bone 1.
CObject3D* FormsLimb() {
  CObject3D* o = new CObject3D;
  o->Init(2, 0);
  o->Vertices[0].Stok.Init(1, 1, 0);
  o->Vertices[1].Stok.Init(-1, 3, 2);
  for (int v = 0; v < 2; ++v) {
    SetBoneIndex(o->Vertices[v], 0, 1);
    SetBoneWeight(o->Vertices[v], 0, 1);
  }
  return o;
}

TEST_F(BonePanelForms, FitUsesTheLastHeightAndNeverTheRoot) {
  CTree* t = BonePanelChain(2);
  CObject3D* o = FormsLimb();
  ed.AddObject(o, t);
  y_virtual_ground = -2;
  o->Modified = 0;
  ed.pivot = 0;
  EXPECT_TRUE(VirtualGroundCommand(29187));
  EXPECT_FLOAT_EQ(t->Root->Translate.y, 0);
  EXPECT_EQ(o->Modified, 0);
  ed.pivot = 1;
  EXPECT_TRUE(VirtualGroundCommand(29187));
  EXPECT_NEAR(t->Root->Translate.y, -5, 1e-5);  // the highest vertex, y 3, lands on -2
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(BonePanelForms, SetWithTheGroundBelowMovesNothing) {
  CTree* t = BonePanelChain(2);
  CObject3D* o = FormsLimb();
  ed.AddObject(o, t);
  y_virtual_ground = -2;
  ed.pivot = 1;
  EXPECT_TRUE(VirtualGroundCommand(29186));
  EXPECT_NEAR(node_virtual_ground.y, 2, 1e-5);  // the mean of the bone's vertices
  EXPECT_NEAR(node_virtual_ground.z, 1, 1e-5);
  for (int id = 0; id < 2; ++id) {
    EXPECT_FLOAT_EQ(BonePanelBone(t, id)->Translate.y, 0);
    EXPECT_FLOAT_EQ(BonePanelBone(t, id)->Quaternion.s, 1);
    EXPECT_FLOAT_EQ(BonePanelBone(t, id)->Euler.x, 0);
  }
}

// ---- Morph compilation

TEST_F(BonePanelForms, MorphsReplaceTheSourceSideBySide) {
  struct Case {
    unsigned int code;
    int K;
  } cases[] = {{8706, 3}, {8705, 0}, {8705, 2}};
  for (const Case& c : cases) {
    ed.Remove();
    ed.Install();
    CObject3D* o = FormsTriangle(0);  // radius 2
    o->Coo.Init(5, 1, -1);
    ed.AddObject(o, BonePanelChain(1));
    ed.key = c.K;
    Scene.CurrentType = 3;
    EXPECT_TRUE(MorphCompileCommand(c.code));
    ASSERT_EQ(Scene.nbWorld, c.K + 1) << c.code;
    EXPECT_EQ(Scene.WorldTrees[0], nullptr);
    EXPECT_EQ(Scene.Focus, 0);
    for (int i = 0; i <= c.K; ++i) {
      const CObject3D* m = Scene.World[i];
      EXPECT_EQ(std::string(m->Name), "Morph" + std::to_string(i));
      EXPECT_FLOAT_EQ(m->Coo.x, 5 + 2.0f * i);
      EXPECT_FLOAT_EQ(m->Coo.y, 1);
      EXPECT_EQ(m->Layer, 3);
      float top = -100000;
      for (int v = 0; v < m->nVertices; ++v) top = fmaxf(top, m->Vertices[v].Stok.y);
      EXPECT_FLOAT_EQ(top, c.code == 8705 ? 0.0f : 1.0f);
    }
  }
}

TEST_F(BonePanelForms, MorphsOfTwoObjectsAreRefused) {
  CTree* t = BonePanelChain(1);
  CObject3D* o = FormsTriangle(0);
  ed.AddObject(o, t);
  ed.AddObject(FormsTriangle(0));
  EXPECT_TRUE(MorphCompileCommand(8706));
  EXPECT_EQ(FormsShown(), std::vector<std::string>{"Generating poses must be single."});
  EXPECT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[0], o);
  EXPECT_EQ(Scene.WorldTrees[0], t);
}

TEST_F(BonePanelForms, MorphsNeedAWorldObjectWithATree) {
  CObject3D* o = FormsTriangle(0);
  ed.AddObject(o, BonePanelChain(1));
  ed.added = 1;
  EXPECT_TRUE(MorphCompileCommand(8705));
  ed.added = 0;
  Scene.Focus = 1;
  EXPECT_TRUE(MorphCompileCommand(8705));
  EXPECT_EQ(Scene.World[0], o);
  ed.Remove();
  ed.Install();
  CObject3D* bare = FormsTriangle(0);
  ed.AddObject(bare);
  EXPECT_TRUE(MorphCompileCommand(8706));
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0], bare);
  EXPECT_TRUE(FormsShown().empty());
}

}  // namespace bonepanelforms_test
